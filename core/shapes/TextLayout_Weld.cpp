#include "core/base/GlobalFlags.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <cmath>
#include <memory>

void TextShape::WeldOutline()
{
    if (!weld || font.IsShx() || FastTextPreview || std::fabs(outline->SignedArea()) <= 0.01f)
        return;
    OffsetBuilder builder(0.0f, Offset_Mitered, QVector<Shape *>{outline});
    builder.quiet = true;
    // Glyphs unite with their neighbours only: a text's union is local, cluster by cluster.
    builder.RunLocalUnion(true);
    std::unique_ptr<Shape> result = std::move(builder.result);
    if (!result)
        return;
    const Rect2 before = outline->Bounds();
    const Rect2 after = result->Bounds();
    if (after.width < 0.75f * before.width || after.height < 0.75f * before.height)
        return; // a union that lost the text's extent is not trusted
    PathShape *merged = nullptr;
    if (result->IsGroup()) {
        auto *group = static_cast<GroupShape *>(result.get());
        auto *first = static_cast<Shape *>(group->children.head);
        if (!first || first->Type() != Type_Path)
            return;
        group->RemoveChild(first, false);
        merged = static_cast<PathShape *>(first);
        // The others are copied in one after another and go with the group.
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child)) {
            if (child->Type() == Type_Path)
                merged->AppendFrom(*static_cast<PathShape *>(child));
        }
        result.reset();
    } else if (result->Type() == Type_Path) {
        merged = static_cast<PathShape *>(result.release());
    } else {
        return;
    }
    delete outline;
    outline = merged;
    outline->cutSetting = cutSetting;
}
