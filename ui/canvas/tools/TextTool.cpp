/*
 * Runs one text edit at a time; a non-null text pointer means an edit is open. A press ends the
 * previous edit, and the release opens the text under the pointer or adds a new one to the
 * project. KeyPress and TextInput build the new string and pass it to SetString, which pushes a
 * command for an existing text but changes a new one directly. EndEdit turns a new text into one
 * undo group or discards it if blank. Since undo can remove the edited text at any time,
 * DropVanishedText runs before the pointer is used for typing or ending.
 */
#include "ui/canvas/tools/TextTool.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/geometry/DebugFlag.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoText.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QClipboard>
#include <QDebug>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

bool IsText(const Shape *s)
{
    return s && s->Type() == Shape::Type_Text;
}

// The first text (document order) whose bounds grown by margin hold the point.
TextShape *TextNear(const Point2 &point, float margin)
{
    std::vector<Shape *> near;
    DocumentShapesNear(Rect2(point.x - margin, point.y - margin, 2 * margin, 2 * margin), near);
    for (Shape *s : near) {
        if (!IsText(s) || s->IsLayerHidden())
            continue;
        // A copy, so growing it leaves the shape's own bounds alone.
        Rect2 b = s->Bounds();
        Rect2::Inflate(b, margin);
        if (Rect2::ContainsPoint(b, point))
            return static_cast<TextShape *>(s);
    }
    return nullptr;
}

} // namespace

// One shared instance, made on the first call and kept until the program ends. MouseRelease clones
// it, so typing never alters the settings themselves.
TextShape &TextTool::NewTextSettings()
{
    static const std::unique_ptr<TextShape> settings = [] {
        auto t = std::make_unique<TextShape>();
        t->height = 10.0f;
        t->alignH = ALIGN_H_LEFT;
        t->alignV = ALIGN_V_BOTTOM;
        ++Shape::residentCount;
        return t;
    }();
    return *settings;
}

TextTool::TextTool(EditWindow *c) : UIToolWithGuides(c)
{
    SetArrowCursor();
}

// Calls into the canvas to release the keyboard, so the canvas must outlive the tool.
TextTool::~TextTool()
{
    EndEdit();
}

void TextTool::MouseMove(const Point2 &point)
{
    // The snapped position is discarded here; MouseRelease snaps again to place a new text.
    Point2 p = point;
    SnapResult none;
    SnapToGuides(ToolModifiers() & Qt::AltModifier, false, none, p);
    if (pressed)
        return;
    if (TextNear(point, CanvasPrefs().ClickSelTolerance()))
        canvas->setCursor(Qt::IBeamCursor);
    else
        canvas->setCursor(Qt::ArrowCursor);
}

void TextTool::MousePress(const Point2 &)
{
    // Must come before the release looks for a text: a new text left blank is gone by then and
    // cannot be hit.
    EndEdit();
    pressed = true;
}

// Shapes hit according to the project come first; the looser test on grown bounds runs only if
// none of them is a text.
TextShape *TextTool::TextAt(const Point2 &point) const
{
    Project *project = CurrentProject();
    if (!project)
        return nullptr;
    std::vector<Shape *> hits;
    project->CollectShapesAt(point, CanvasPrefs().ClickSelTolerance() * MmPerPixel, hits, false,
                             false);
    for (Shape *s : hits)
        if (IsText(s))
            return static_cast<TextShape *>(s);
    return TextNear(point, CanvasPrefs().ClickSelTolerance());
}

void TextTool::MouseRelease(const Point2 &point)
{
    pressed = false;
    anchor = point;
    Project *project = CurrentProject();
    if (!project)
        return;
    if (TextShape *found = TextAt(point)) {
        // Locked texts, and texts with a missing font that are shown by a backup path, do not
        // open. The press already ended the earlier edit, so no edit is open afterwards.
        if (found->IsLocked() || (found->fontMissing && found->backupPath))
            return;
        text = found;
        existing = true;
        // A negative index puts the caret at the start.
        caret = qMax(0, text->CharIndexAt(point));
    } else {
        Point2 p = point;
        SnapResult none;
        SnapToGuides(ToolModifiers() & Qt::AltModifier, false, none, p);
        anchor = p;
        text = static_cast<TextShape *>(NewTextSettings().Clone());
        text->SetText(QString());
        text->cutSetting = CurrentCutSetting(false);
        text->Translate(p);
        // Added without an undo step so the text is in the document while it is typed; EndEdit
        // replaces this with an undoable import.
        project->AddShape(text, true);
        existing = false;
        caret = 0;
        SendLaserEvent(LE_ShapesChanged);
    }
    canvas->SetKeyCapture(true);
    InteractiveEditFlag = true;
    guideActive = false;
}

void TextTool::EndEdit()
{
    // Must come first, so that a text already removed by an undo is not deleted or changed again.
    // The resets below also run when no edit is open.
    DropVanishedText();
    InteractiveEditFlag = false;
    canvas->SetKeyCapture(false);
    if (!text)
        return;
    // Cleared before any command is pushed, so code called back from the push finds no open edit.
    TextShape *t = text;
    text = nullptr;
    Project *project = CurrentProject();
    // Text of spaces or line breaks alone counts as empty. An existing text is deleted by a
    // command and can be restored; a new one is in no undo step, so it is freed here.
    if (t->text.trimmed().isEmpty()) {
        if (existing) {
            busy = true;
            PushCommand(new UndoDeleteShapes(t));
            busy = false;
        } else if (project) {
            project->RemoveShape(t, true);
            delete t;
        }
    } else {
        t->editFlags |= Shape::Edit_Changed;
        t->NotifyOwner();
        if (!existing && project) {
            // Takes out the provisional copy so the import command can add the same object.
            // Grouping import and selection makes one undo revert both.
            project->RemoveShape(t, true);
            busy = true;
            UndoStack &stack = ToolUndoStack();
            const QString name = QCoreApplication::translate("TextTool", "Create Text");
            stack.BeginGroup();
            stack.SetGroupText(name);
            stack.Push(new UndoImportShape(t, name, nullptr));
            stack.Push(new UndoChangeSelection(t));
            stack.EndGroup();
            busy = false;
            CanvasPrefs().AddRecentFont(t->font);
        }
    }
    existing = false;
}

// While one of the tool's own commands is being pushed, busy makes this report the cancel as
// handled without ending the edit. With no open edit it returns false, leaving the cancel to the
// caller.
bool TextTool::Cancel()
{
    if (busy)
        return true;
    if (!text)
        return false;
    QElapsedTimer clock;
    clock.start();
    EndEdit();
    const qint64 ending = clock.nsecsElapsed() / 1000;
    clock.restart();
    SendLaserEvent(LE_Redraw);
    qCDebug(lcKerfXpert).noquote() << "RCS:" << ending << "UTI:" << 0 << "UV:" << clock.nsecsElapsed() / 1000;
    return true;
}

// Needs an open edit: text is used without a check. A new text has no command behind it, so its
// outline is marked and its owner notified here.
void TextTool::SetString(const QString &value)
{
    if (existing) {
        busy = true;
        PushCommand(new UndoChangeTextString(text, value));
        busy = false;
    } else {
        text->SetText(value);
        text->MarkOutlineDirty();
        text->editFlags |= Shape::Edit_Changed;
        text->NotifyOwner();
    }
    SendLaserEvent(LE_Redraw);
}

bool TextTool::TextInput(const QString &s)
{
    DropVanishedText();
    if (!text)
        return false;
    QString value = text->text;
    // The string can shrink without the tool moving the caret, for example when a keystroke is
    // undone: with "abc" back to "ab", caret 3 becomes 2.
    caret = qBound(0, caret, value.size());
    value.insert(caret, s);
    caret += s.size();
    SetString(value);
    return true;
}

// Forgets the text without deleting it and releases the keyboard. A new text is not checked, since
// no undo step put it in the document.
void TextTool::DropVanishedText()
{
    // An undo took the text being edited out of the document.
    if (text && existing && !InDocument(text)) {
        text = nullptr;
        existing = false;
        InteractiveEditFlag = false;
        canvas->SetKeyCapture(false);
    }
}

bool TextTool::KeyPress(QKeyEvent *event)
{
    DropVanishedText();
    if (!text)
        return false;
    const QString typed = event->text();
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+V is not a paste.
    const bool paste =
        event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier;
    if (paste)
        return TextInput(QGuiApplication::clipboard()->text());
    // Backspace, Return and similar keys also deliver text, but as control characters; they fail
    // this test and reach the switch.
    if (!typed.isEmpty() && typed.at(0).isPrint())
        return TextInput(typed);
    QString value = text->text;
    const int length = value.size();
    caret = qBound(0, caret, length);
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (caret > 0) {
            // Steps back first, then removes the character now at the caret: "abc" with caret 2
            // becomes "ac" with caret 1.
            --caret;
            value.remove(caret, 1);
            SetString(value);
        }
        break;
    case Qt::Key_Delete:
        if (caret < length) {
            value.remove(caret, 1);
            SetString(value);
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: TextInput(QString(QChar(10))); break;
    // Swallowed: reported as handled, but nothing is inserted.
    case Qt::Key_Tab: break;
    case Qt::Key_Home: caret = 0; break;
    case Qt::Key_End: caret = length; break;
    case Qt::Key_Left:
        // The caret is an index in string order, so in right-to-left text a step left on screen
        // raises it.
        caret = text->rightToLeft ? qMin(caret + 1, length) : qMax(caret - 1, 0);
        break;
    case Qt::Key_Right:
        caret = text->rightToLeft ? qMax(caret - 1, 0) : qMin(caret + 1, length);
        break;
    case Qt::Key_Up: caret = text->CharIndexOnLine(caret, -1); break;
    case Qt::Key_Down: caret = text->CharIndexOnLine(caret, 1); break;
    default: return false;
    }
    SendLaserEvent(LE_Redraw);
    return true;
}

void TextTool::Paint(QPainter &painter)
{
    if (!text) {
        DrawGuides(painter);
        return;
    }
    Point2 a, b;
    const QVector<std::pair<Point2, Point2>> &glyphs = text->caretSegments;
    if (text->FollowsPath() && !glyphs.isEmpty()) {
        // Between the laid-out glyphs: midway between two, half a step beyond the ends.
        const int n = glyphs.size();
        // Counts gaps in the order of the glyph segments: five right-to-left characters with caret
        // 1 give gap 4. The clamp covers a segment count that differs from the string length.
        const int h = qBound(0, text->rightToLeft ? text->text.size() - caret : caret, n);
        auto lerp = [](const std::pair<Point2, Point2> &p, const std::pair<Point2, Point2> &q,
                       float t) {
            return std::make_pair(p.first + (q.first - p.first) * t,
                                  p.second + (q.second - p.second) * t);
        };
        std::pair<Point2, Point2> at;
        // With a single glyph there is no neighbour to measure a step from, so the caret lies on
        // the glyph itself.
        if (n == 1)
            at = glyphs[0];
        else if (h == 0)
            at = lerp(glyphs[0], glyphs[1], -0.5f);
        else if (h == n)
            at = lerp(glyphs[n - 2], glyphs[n - 1], 1.5f);
        else
            at = lerp(glyphs[h - 1], glyphs[h], 0.5f);
        a = at.first;
        b = at.second;
    } else {
        // A line one text height long, centred on the caret point in the text's own coordinates.
        // Mapping both ends afterwards makes the caret follow the text's rotation and scale.
        const Point2 mid = text->CaretPoint(caret, false);
        const float half = text->height * 0.5f;
        a = text->xform.Map(Point2(mid.x, mid.y - half));
        b = text->xform.Map(Point2(mid.x, mid.y + half));
    }
    const QTransform &view = canvas->ViewTransform();
    const QPointF pa = view.map(QPointF(a.x, a.y)), pb = view.map(QPointF(b.x, b.y));
    painter.save();
    painter.setPen(QPen(QColor(255, 0, 255), 0));
    painter.drawLine(pa, pb);
    // Cross bars through both ends.
    QPointF d = pb - pa;
    const double len = std::hypot(d.x(), d.y());
    // A transform that collapses the caret to a point would otherwise cause a division by zero.
    // The bars are perpendicular to the caret; height 10 gives 0.8 mm to each side.
    if (len > 0) {
        const double bar = text->height / 12.5 * PixelsPerMm;
        const QPointF n(-d.y() / len * bar, d.x() / len * bar);
        painter.drawLine(pa - n, pa + n);
        painter.drawLine(pb - n, pb + n);
    }
    painter.restore();
}
