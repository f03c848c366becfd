#pragma once

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

// A plain decimal (an optional minus, at most fifteen digits and one point, nothing else)
// read into out, false for anything else. Its digits and the power of ten are whole doubles,
// so the one division rounds the value as from_chars rounds it.
inline bool PdfPlainDecimal(const char *begin, const char *end, double &out)
{
    static const double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = begin != end && *begin == '-';
    if (negative)
        ++begin;
    if (begin == end || end - begin > 16)
        return false;
    std::uint64_t digits = 0;
    auto take = [&](const char *p) {
        for (unsigned d; p != end && (d = unsigned(uchar(*p)) - unsigned('0')) < 10; ++p)
            digits = digits * 10 + d;
        return p;
    };
    const char *p = take(begin);
    const char *point = p;
    int after = 0; // digits after the point
    if (p != end && *p == '.') {
        p = take(p + 1);
        after = int(p - point - 1);
    }
    const int count = int(p - begin) - (point != p ? 1 : 0);
    if (p != end || count == 0 || count > 15)
        return false;
    const double v = double(digits) / kTens[after];
    out = negative ? -v : v;
    return true;
}

// A PDF number token as QByteArray::toFloat reads it (an optional sign, digits, a point,
// an exponent; nothing else in the token), 0 when it is no number or not finite in single
// precision.
inline float PdfTokenFloat(std::string_view token)
{
    const char *begin = token.data(), *end = begin + token.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-'))
            return 0.0f;
    }
    double d = 0.0;
    if (!PdfPlainDecimal(begin, end, d)) {
        const auto r = std::from_chars(begin, end, d);
        if (r.ec != std::errc() || r.ptr != end)
            return 0.0f;
    }
    const float f = float(d);
    return std::isfinite(f) ? f : 0.0f;
}

// The operand stack of the content interpreter: views into the line being read, which are
// copied into the stack's own storage (Keep) when they have to outlive it.
class PdfOperandStack
{
public:
    int size() const { return int(items.size()); }
    bool isEmpty() const { return items.empty(); }
    void clear()
    {
        items.clear();
        // Mostly nothing was kept: an empty deque's clear still walks its nodes.
        if (!store.empty())
            store.clear();
    }
    // The bytes stay where they are until Keep or clear.
    void append(std::string_view view) { items.emplace_back(view, false); }
    void append(const QByteArray &bytes)
    {
        store.push_back(bytes);
        items.emplace_back(std::string_view(store.back().constData(), size_t(store.back().size())),
                           true);
    }
    std::string_view View(int i) const { return items[size_t(i)].text; }
    QByteArray operator[](int i) const
    {
        const std::string_view v = View(i);
        return QByteArray(v.data(), int(v.size()));
    }
    QByteArray takeLast()
    {
        const QByteArray last = (*this)[size() - 1];
        items.pop_back();
        return last;
    }
    float Number(int i) const { return PdfTokenFloat(View(i)); }
    // Copies the operands that still view the line into own storage.
    void Keep()
    {
        for (Item &item : items)
            if (!item.owned) {
                store.emplace_back(item.text.data(), int(item.text.size()));
                item.text = std::string_view(store.back().constData(), size_t(store.back().size()));
                item.owned = true;
            }
    }

private:
    struct Item
    {
        // Made in place: a brace-built copy goes through the stack in two halves.
        Item(std::string_view t, bool o) : text(t), owned(o) {}
        std::string_view text;
        bool owned;
    };
    std::vector<Item> items;
    std::deque<QByteArray> store; // QByteArray data does not move with its holder
};
