// libFuzzer target for the expression evaluator of the number fields: any bytes as the typed
// text, with the four unit names bound. A compiled text evaluates to a finite number or
// fails; a refused text says where, within the text.
#include "core/base/ExprEval.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    double m = 1, c = 10, i = 25.4, f = 304.8;
    const ExprVariable vars[] = {{"m", &m}, {"c", &c}, {"i", &i}, {"f", &f}};
    int position = -1;
    ExprError error = ExprError::None;
    ExprNode *root = ExprCompile(text.c_str(), vars, 4, &position, &error);
    const size_t length = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
    if (!root) {
        if (position < 1 || error == ExprError::None
            || (error != ExprError::TooLong && size_t(position) > length + 1)) {
            std::fprintf(stderr, "bad error report: position %d\n", position);
            std::abort();
        }
        return 0;
    }
    if (position != 0 || length > size_t(ExprMaxLength))
        std::abort();
    double value = 0;
    if (ExprEvaluateFinite(root, &value) && !std::isfinite(value))
        std::abort();
    ExprFree(root);
    return 0;
}
