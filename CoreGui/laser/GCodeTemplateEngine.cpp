/*
 * Turns G-code templates into bytes for the machine. ParseBlock cuts a text into tokens with
 * AddToken and makes each one a part with ParseToken; SetBlocks does this for a whole set and
 * swaps the result in; Render and RenderBlock then walk the parts and fill in values. Parsing
 * depends on the bracket pairs and variable names set up by InitTables, so a change of comment
 * characters reaches stored blocks only when SetBlocks runs again. Rendering also writes to the
 * caller's variable set, which remembers the values last sent so that repeated words can be left
 * out. One read-write lock guards the tables and blocks, and the helpers below the public calls
 * expect it to be held already.
 */
#include "CoreGui/laser/GCodeTemplateEngine.h"

#include "core/base/DisplayUnits.h"
#include "core/prefs/ConstantTables.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>

namespace {

struct CatalogueRow
{
    const char *name;
    const char *title;
    const char *description;
    // Rows with false here never enter the catalogue or the block order, but blocks of that name
    // still parse and render like others.
    bool listed;
};

const CatalogueRow kCatalogue[] = {
    {"home", QT_TRANSLATE_NOOP("GCodeTemplate", "Home"), QT_TRANSLATE_NOOP("GCodeTemplate", "Machine homing routine"), true},
    {"on_connect", QT_TRANSLATE_NOOP("GCodeTemplate", "On Connect"), QT_TRANSLATE_NOOP("GCodeTemplate", "Commands to run when the connection to the machine is established"), false},
    {"focus_z", QT_TRANSLATE_NOOP("GCodeTemplate", "Focus Z"), QT_TRANSLATE_NOOP("GCodeTemplate", "Z axis laser focus (if applicable)."), true},
    {"start_user", QT_TRANSLATE_NOOP("GCodeTemplate", "User Start Script"), QT_TRANSLATE_NOOP("GCodeTemplate", "This will be inserted at the start of the job"), true},
    {"end_user", QT_TRANSLATE_NOOP("GCodeTemplate", "User End Script"), QT_TRANSLATE_NOOP("GCodeTemplate", "This will be inserted at the end of the job"), true},
    {"tool_on", QT_TRANSLATE_NOOP("GCodeTemplate", "Tool On"), QT_TRANSLATE_NOOP("GCodeTemplate", "Enable the tool"), true},
    {"tool_off", QT_TRANSLATE_NOOP("GCodeTemplate", "Tool Off"), QT_TRANSLATE_NOOP("GCodeTemplate", "Disable the tool"), true},
    {"tool_change", QT_TRANSLATE_NOOP("GCodeTemplate", "Tool Change"), QT_TRANSLATE_NOOP("GCodeTemplate", "Change current tool"), false},
    {"fire_on", QT_TRANSLATE_NOOP("GCodeTemplate", "Fire On"), QT_TRANSLATE_NOOP("GCodeTemplate", "Fire laser in place or while jogging"), true},
    {"fire_off", QT_TRANSLATE_NOOP("GCodeTemplate", "Fire Off"), QT_TRANSLATE_NOOP("GCodeTemplate", "Stop firing laser in place or after jogging"), true},
    {"pierce", QT_TRANSLATE_NOOP("GCodeTemplate", "Pierce"), QT_TRANSLATE_NOOP("GCodeTemplate", "Fire the laser initially without moving"), true},
    {"dwell", QT_TRANSLATE_NOOP("GCodeTemplate", "Dwell"), QT_TRANSLATE_NOOP("GCodeTemplate", "Command to pause movement for given time"), true},
    {"air_on", QT_TRANSLATE_NOOP("GCodeTemplate", "Air On"), QT_TRANSLATE_NOOP("GCodeTemplate", "Turn on air assist"), true},
    {"air_off", QT_TRANSLATE_NOOP("GCodeTemplate", "Air Off"), QT_TRANSLATE_NOOP("GCodeTemplate", "Turn off air assist"), true},
    {"op_start", QT_TRANSLATE_NOOP("GCodeTemplate", "Layer Start"), QT_TRANSLATE_NOOP("GCodeTemplate", "Commands to run before each layer"), true},
    {"op_end", QT_TRANSLATE_NOOP("GCodeTemplate", "Operation End"), QT_TRANSLATE_NOOP("GCodeTemplate", "Commands to run after each operation"), false},
    {"move_cut", QT_TRANSLATE_NOOP("GCodeTemplate", "Cut Move"), QT_TRANSLATE_NOOP("GCodeTemplate", "Move while cutting (typically G1)"), true},
    {"raster", QT_TRANSLATE_NOOP("GCodeTemplate", "Raster Move"), QT_TRANSLATE_NOOP("GCodeTemplate", "Move while engraving a raster image"), true},
    {"move_rapid", QT_TRANSLATE_NOOP("GCodeTemplate", "Rapid Move"), QT_TRANSLATE_NOOP("GCodeTemplate", "Move without cutting (typically G0)"), true},
    {"safe_rapid", QT_TRANSLATE_NOOP("GCodeTemplate", "Safe Rapid"), QT_TRANSLATE_NOOP("GCodeTemplate", "Rapid move at a safe height"), true},
    {"abort", QT_TRANSLATE_NOOP("GCodeTemplate", "Abort"), QT_TRANSLATE_NOOP("GCodeTemplate", "Immediate abort command"), true},
    {"pause", QT_TRANSLATE_NOOP("GCodeTemplate", "Pause"), QT_TRANSLATE_NOOP("GCodeTemplate", "Immediate pause command"), true},
    {"resume", QT_TRANSLATE_NOOP("GCodeTemplate", "Resume"), QT_TRANSLATE_NOOP("GCodeTemplate", "Resume after pause command"), true},
    {"end_cmd", QT_TRANSLATE_NOOP("GCodeTemplate", "Job End"), QT_TRANSLATE_NOOP("GCodeTemplate", "Job completion command, such as M2"), true},
    {"get_pos", QT_TRANSLATE_NOOP("GCodeTemplate", "Get Position"), QT_TRANSLATE_NOOP("GCodeTemplate", "Get position command"), true},
    {"probe_z", QT_TRANSLATE_NOOP("GCodeTemplate", "Probe Z Axis"), QT_TRANSLATE_NOOP("GCodeTemplate", "Probe Z axis with touchoff plate"), false},
    {"zero_all", QT_TRANSLATE_NOOP("GCodeTemplate", "Zero All Axis"), QT_TRANSLATE_NOOP("GCodeTemplate", "Zero out all axis"), false},
    {"zero_x", QT_TRANSLATE_NOOP("GCodeTemplate", "Zero X Axis"), QT_TRANSLATE_NOOP("GCodeTemplate", "Zero out the X axis"), false},
    {"zero_y", QT_TRANSLATE_NOOP("GCodeTemplate", "Zero Y Axis"), QT_TRANSLATE_NOOP("GCodeTemplate", "Zero out the Y axis"), false},
    {"zero_z", QT_TRANSLATE_NOOP("GCodeTemplate", "Zero Z Axis"), QT_TRANSLATE_NOOP("GCodeTemplate", "Zero out the Z axis"), false},
};

// Several names may share one id and thus one value and one remembered last value: {r}, {a}, {u},
// {rot} and {rotation} are all 3. The ids index TemplateVarSet, and rendering treats those below 7
// as positions, so a new name must respect that split.
const struct
{
    const char *name;
    int id;
} kVariableNames[] = {
    {"x", 0}, {"y", 1}, {"z", 2}, {"r", 3}, {"a", 3}, {"u", 3}, {"rot", 3}, {"rotation", 3},
    {"x_probe", 4}, {"y_probe", 5}, {"z_probe", 6}, {"s", 7}, {"speed", 7}, {"feed", 7},
    {"feedrate", 7}, {"p", 8}, {"power", 8}, {"rpms", 8}, {"spindlespeed", 8}, {"dwell", 9},
    {"tool", 10}, {"freq", 12}, {"qpulse", 13},
};

bool IsCommandLetter(QChar c)
{
    return TemplateLetters().contains(c);
}

// These characters end the current token and begin a new one, unless they stand inside a bracket
// pair or a comment.
bool IsWordStart(QChar c)
{
    return TemplatePatternPrefix().contains(c);
}

bool IsNameChar(QChar c)
{
    return TemplateNameChars().contains(c);
}

bool IsBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// "@ Line l, Column c" of a character of the template, both from 1.
QString At(const char *message, const QString &text, int index)
{
    const int lineStart = text.lastIndexOf(QLatin1Char('\n'), index - 1) + 1;
    const int line = text.left(index).count(QLatin1Char('\n')) + 1;
    return QCoreApplication::translate("GCodeTemplate", message).arg(line).arg(index - lineStart + 1);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double v)
{
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// Stops after one replacement, so a part gets a single %1 slot, and leaves the text alone when
// nothing matches.
void ReplaceFirst(QString &text, const QString &what, const QString &with)
{
    const int at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

} // namespace

// Drops the remembered last values and pending forced values along with the current ones.
void ResetTemplateVars(TemplateVarSet &set)
{
    for (TemplateVar &v : set.vars)
        v = TemplateVar();
}

GCodeTemplateEngine::GCodeTemplateEngine()
{
    InitTables();
}

// Takes the write lock itself, so the caller must not hold it. Besides the tables it puts the
// number formats and the incremental flag back to their defaults, so those must be set again after
// each call; blocks already stored are left as they are.
void GCodeTemplateEngine::InitTables()
{
    QWriteLocker locker(&lock);
    distanceDecimals = 3;
    powerDecimals = 1;
    incrementalPositions = false;
    allValid = false;
    customPairRegistered = false;
    variableNames.clear();
    for (const auto &v : kVariableNames)
        variableNames.insert(QLatin1String(v.name), v.id);
    bracketPairs = {{QLatin1Char('('), QLatin1Char(')')}, {QLatin1Char('['), QLatin1Char(']')},
                    {QLatin1Char('{'), QLatin1Char('}')}, {QLatin1Char('*'), QLatin1Char('*')},
                    // keeps a "|REL|" mode word together as one token
                    {QLatin1Char('|'), QLatin1Char('|')}};
    // An opening character without a closing one gets no pair; ParseBlock then lets that comment
    // run to the end of the line.
    if (!commentOpen.isNull() && !commentClose.isNull()) {
        bracketPairs.insert(commentOpen, commentClose);
        customPairRegistered = true;
    }
    catalogue.clear();
    blockOrder.clear();
    for (const CatalogueRow &row : kCatalogue) {
        if (!row.listed)
            continue;
        catalogue.insert(QLatin1String(row.name), {QCoreApplication::translate("GCodeTemplate", row.title), QCoreApplication::translate("GCodeTemplate", row.description)});
        blockOrder << QLatin1String(row.name);
    }
    // An empty raster block renders as the cut move; see Render.
    fallbacks = {{QStringLiteral("raster"), QStringLiteral("move_cut")}};
}

void GCodeTemplateEngine::SetCommentChars(QChar open, QChar close, bool suppress)
{
    {
        QWriteLocker locker(&lock);
        commentOpen = open;
        commentClose = close;
        suppressComments = suppress;
    }
    InitTables();
}

// Splits a token at its line breaks, so a break always becomes a token of its own and takes the
// spaces and tabs after it along. "S5\n  G1" gives "S5", the break with two spaces, and "G1", each
// with its position in the template for error messages.
void GCodeTemplateEngine::AddToken(QVector<QPair<QString, int>> &tokens, const QString &token,
                                   bool glue, int position) const
{
    if (token.isEmpty())
        return;
    QVector<QPair<QString, int>> segments;
    int start = 0;
    for (int i = 0; i <= token.size();) {
        if (i == token.size()) {
            segments.append({token.mid(start), position + start});
            break;
        }
        if (IsBreak(token[i])) {
            if (i > start)
                segments.append({token.mid(start, i - start), position + start});
            start = i;
            ++i;
            while (i < token.size() && (token[i] == QLatin1Char(' ') || token[i] == QLatin1Char('\t')))
                ++i;
            segments.append({token.mid(start, i - start), position + start});
            start = i;
            continue;
        }
        ++i;
    }
    for (int s = 0; s < segments.size(); ++s) {
        if (segments[s].first.isEmpty())
            continue;
        // Only the first piece may join the token before it: "{x}\n" after "X" gives "X{x}" and a
        // separate break.
        if (s == 0 && glue && !tokens.isEmpty())
            tokens.last().first += segments[s].first;
        else
            tokens.append(segments[s]);
    }
}

// Classifies one token by its first characters: comment, line break, raw byte, mode word, and
// otherwise a plain word that may hold an optional letter and a variable. The token must not be
// empty, which AddToken ensures. On failure it fills error and the part is not to be used.
bool GCodeTemplateEngine::ParseToken(const QString &token, int position, const QString &text,
                                     TemplatePart &part, QString &error) const
{
    part = TemplatePart();
    const QChar first = token[0];
    // Tested before anything else, so braces and brackets inside a comment stay plain text.
    if (first == QLatin1Char(';') || first == QLatin1Char('(') || (!commentOpen.isNull() && first == commentOpen)) {
        part.comment = true;
        part.outputText = token;
        return true;
    }
    if (IsBreak(first)) {
        part.lineBreak = true;
        part.outputText = token;
        return true;
    }
    if (token.startsWith(QLatin1String("\\x"))) {
        const QString t = token.trimmed();
        // ParseBlock takes two characters after "\x" whatever they are, and AddToken then cuts at
        // a break, so "\x1" at the end of a line arrives with three characters and is refused
        // here.
        if (t.size() != 4) {
            error = At("Malformed hex code entry @ Line %1, Column %2", text, position);
            return false;
        }
        bool ok = false;
        const int code = t.mid(2, 2).toInt(&ok, 16);
        if (!ok) {
            error = At("Invalid hex value @ Line %1, Column %2", text, position);
            return false;
        }
        // A value of 0 or more marks a raw byte for the renderer, so "\x00" works as a byte too.
        part.rawByte = code;
        return true;
    }
    if (first == QLatin1Char('|')) {
        // A mode word without its closing bar leaves the name empty and is refused as an invalid
        // mode.
        const int close = token.indexOf(QLatin1Char('|'), 1);
        const QString name = close > 0 ? token.mid(1, close - 1) : QString();
        if (name == QLatin1String("REL"))
            part.modeKind = 0;
        else if (name == QLatin1String("ABS"))
            part.modeKind = 1;
        else if (name == QLatin1String("RESTORE"))
            part.modeKind = 2;
        else {
            error = At("Invalid mode specified @ Line %1, Column %2", text, position);
            return false;
        }
        part.mode = true;
        part.outputText = token;
        ReplaceFirst(part.outputText, QLatin1Char('|') + name + QLatin1Char('|'), QStringLiteral("%1"));
        return true;
    }
    // Scans the word with two states that exclude each other, so "[" and "{" cannot nest. The
    // output keeps the braces for now but drops the square brackets: "[X]{x}" gives the output
    // "X{x}", the name "x" and the optional mark.
    bool inOptional = false, inVariable = false;
    QString letter, name, output;
    for (int i = 0; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            if (inOptional || inVariable) {
                error = At(inOptional ? "Failed to close optional command @ Line %1, Column %2"
                                      : "Failed to close variable @ Line %1, Column %2",
                           text, position + i);
                return false;
            }
            if (c == QLatin1Char('[')) {
                part.optional = true;
                inOptional = true;
            } else {
                inVariable = true;
                output += c;
            }
        } else if (inOptional) {
            if (c == QLatin1Char(']')) {
                // Exactly one command letter fits between the brackets; a second one has its own
                // message.
                inOptional = false;
            } else if (IsCommandLetter(c) && letter.isEmpty()) {
                letter += c;
                output += c;
            } else {
                error = At(IsCommandLetter(c) ? "Commands may only be 1 character @ Line %1, Column %2"
                                              : "Invalid command character @ Line %1, Column %2",
                           text, position + i);
                return false;
            }
        } else if (inVariable) {
            if (c == QLatin1Char('}')) {
                inVariable = false;
                output += c;
            } else if (IsNameChar(c)) {
                name += c;
                output += c;
            } else if (c == QLatin1Char('*') && name.isEmpty()) {
                part.lineFilter = true;
            } else {
                error = At("Invalid variable character @ Line %1, Column %2", text, position + i);
                return false;
            }
        } else {
            output += c;
        }
    }
    // The name builds up over the whole token, so two variables in one token run together into a
    // single name, which must then be a known one.
    if (!name.isEmpty() && !variableNames.contains(name)) {
        error = QCoreApplication::translate("GCodeTemplate", "Unknown variable provided: {%1}\nPlease see the documentation for valid variables.").arg(name);
        return false;
    }
    if (inOptional) {
        error = QCoreApplication::translate("GCodeTemplate", "Failed to escape command: %1\nMust be end with a ]").arg(letter);
        return false;
    }
    if (inVariable) {
        error = QCoreApplication::translate("GCodeTemplate", "Failed to close variable: {%1\nMust be end with a }").arg(name);
        return false;
    }
    part.variable = !name.isEmpty();
    part.variableName = name;
    part.variableId = part.variable ? variableNames.value(name) : 15;
    part.outputText = output;
    // "X{x} " becomes "X%1 ", which ParseBlock splits into the bytes before and after the value.
    if (part.variable)
        ReplaceFirst(part.outputText, QLatin1Char('{') + name + QLatin1Char('}'), QStringLiteral("%1"));
    return true;
}

// An error clears the parts and returns before the valid flag is set, so a block is either
// complete or unusable. An empty text is a valid block without parts, which Render may replace by
// its fallback.
GCodeBlock GCodeTemplateEngine::ParseBlock(const QString &text) const
{
    QReadLocker locker(&lock);
    GCodeBlock block;
    block.text = text;
    block.defaultText = text;

    // Cut the text into tokens (see the class comment for the rules).
    QVector<QPair<QString, int>> tokens;
    QString token;
    int tokenStart = 0;
    // The glue flag belongs to the token being built: when set, that token joins the one before
    // it. Only a token opened by "{" sets it, which keeps "X{x}" in one part so that letter and
    // value are written or left out together.
    bool glue = false, comment = false, escape = false;
    int hexDigits = 0;
    QChar open;
    auto flush = [&](bool useGlue, int next) {
        AddToken(tokens, token, useGlue && glue, tokenStart);
        token.clear();
        tokenStart = next;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // After a backslash, "x" and the next two characters belong to the token regardless of
        // their meaning elsewhere. Whatever follows starts a new token and is then handled as
        // usual in this same pass.
        if (escape) {
            if (token == QLatin1String("\\") && c == QLatin1Char('x')) {
                token += c;
                hexDigits = 2;
                continue;
            }
            if (hexDigits > 0) {
                token += c;
                --hexDigits;
                continue;
            }
            flush(false, i);
            escape = false;
        }
        if (token.isEmpty())
            tokenStart = i;
        if (comment) {
            token += c;
            // The break still goes into the comment's token; AddToken separates it afterwards.
            if (IsBreak(c))
                comment = false;
        } else if (c == QLatin1Char(';') || (!commentOpen.isNull() && c == commentOpen && commentClose.isNull())) {
            flush(true, i);
            token = c;
            comment = true;
            glue = false;
        } else if (open.isNull()) {
            if (bracketPairs.contains(c)) {
                open = c;
                flush(true, i);
                token = c;
                glue = c == QLatin1Char('{');
            } else if (IsWordStart(c)) {
                flush(true, i);
                token = c;
                glue = false;
                escape = c == QLatin1Char('\\');
            } else {
                token += c;
            }
        } else {
            token += c;
        }
        // With "*" and "|" the closing character equals the opening one, so the character that has
        // just opened the group must not close it at once.
        if (!open.isNull() && c == bracketPairs.value(open)
            && !(open == c && token.size() == 1 && token[0] == c))
            open = QChar();
    }
    if (!token.isEmpty())
        AddToken(tokens, token, glue && !escape, tokenStart);

    for (const auto &t : tokens) {
        TemplatePart part;
        QString error;
        if (!ParseToken(t.first, t.second, text, part, error)) {
            block.parts.clear();
            block.error = error;
            return block;
        }
        block.parts.append(part);
    }
    // A break carries the number of the line it ends, so leaving out a line while rendering
    // removes its break too.
    int line = 0;
    bool hasSwitch = false, hasRestore = false;
    for (TemplatePart &p : block.parts) {
        // Splitting and encoding happen once here, so rendering only appends bytes. A part without
        // a slot keeps its whole text in the head.
        const int slot = p.outputText.indexOf(QLatin1String("%1"));
        p.head = (slot < 0 ? p.outputText : p.outputText.left(slot)).toUtf8();
        p.tail = slot < 0 ? QByteArray() : p.outputText.mid(slot + 2).toUtf8();
        p.line = line;
        if (p.lineBreak)
            ++line;
        if (p.mode)
            (p.modeKind == 2 ? hasRestore : hasSwitch) = true;
    }
    // A block that switches the distance mode without any |RESTORE| gets one at its end, on a line
    // of its own. Line -1 keeps it out of the line filter, so it is written even when other lines
    // are dropped. Only the presence of a |RESTORE| is looked at, not its place.
    if (hasSwitch && !hasRestore) {
        TemplatePart restore;
        restore.mode = true;
        restore.modeKind = 2;
        restore.line = -1;
        restore.outputText = QStringLiteral("\n%1\n");
        restore.head = restore.tail = QByteArrayLiteral("\n");
        block.parts.append(restore);
    }
    block.valid = true;
    return block;
}

// Parses everything before taking the write lock, since ParseBlock takes the read lock itself.
// Only names in the defaults are considered. A text that fails to parse goes to the errors and its
// block is absent, with no return to the default text.
void GCodeTemplateEngine::SetBlocks(const QMap<QString, QString> &defaults,
                                    const QMap<QString, QString> &overrides)
{
    QMap<QString, GCodeBlock> parsed;
    QMap<QString, QString> failed;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        GCodeBlock block = ParseBlock(overrides.value(it.key(), it.value()));
        if (block.valid) {
            // ParseBlock has put the override's text here as well; the real default is restored.
            block.defaultText = it.value();
            parsed.insert(it.key(), block);
        } else {
            failed.insert(it.key(), block.error);
        }
    }
    QWriteLocker locker(&lock);
    blocks = parsed;
    errors = failed;
    allValid = failed.isEmpty();
}

bool GCodeTemplateEngine::FindBlock(const QString &name, GCodeBlock &block) const
{
    QReadLocker locker(&lock);
    auto it = blocks.constFind(name);
    if (it == blocks.cend())
        return false;
    block = it.value();
    return true;
}

// An empty block counts as missing here although FindBlock returns it, and although an empty
// raster block can still render through its fallback.
bool GCodeTemplateEngine::HasBlock(const QString &name) const
{
    QReadLocker locker(&lock);
    auto it = blocks.constFind(name);
    return it != blocks.cend() && !it->text.isEmpty();
}

QMap<QString, QString> GCodeTemplateEngine::BlockErrors() const
{
    QReadLocker locker(&lock);
    return errors;
}

bool GCodeTemplateEngine::AllValid() const
{
    QReadLocker locker(&lock);
    return allValid;
}

// False means an unknown name or an invalid block, and nothing is added to the output then. An
// empty block without a stored fallback succeeds and adds nothing.
bool GCodeTemplateEngine::Render(const QString &name, QByteArray &out, TemplateVarSet &vars,
                                 bool forceAll) const
{
    QReadLocker locker(&lock);
    auto it = blocks.constFind(name);
    if (it == blocks.cend())
        return false;
    if (it->parts.isEmpty()) {
        auto fallback = blocks.constFind(fallbacks.value(name));
        if (fallback != blocks.cend())
            return RenderUnlocked(*fallback, out, vars, forceAll);
    }
    return RenderUnlocked(*it, out, vars, forceAll);
}

bool GCodeTemplateEngine::RenderBlock(const GCodeBlock &block, QByteArray &out,
                                      TemplateVarSet &vars, bool forceAll) const
{
    QReadLocker locker(&lock);
    return RenderUnlocked(block, out, vars, forceAll);
}

// The caller must hold the lock. Changes the variable set as it goes: forced values are used up
// and the values written become the last ones, so rendering the same block twice can give
// different bytes.
bool GCodeTemplateEngine::RenderUnlocked(const GCodeBlock &block, QByteArray &out,
                                         TemplateVarSet &vars, bool forceAll) const
{
    if (!block.valid) {
        qCDebug(lcKerfXpert).noquote() << block.error;
        return false;
    }
    const bool incremental = incrementalPositions;
    // With incremental positions a position never counts as changed and is sent as 0, unless a
    // forced value replaces it.
    auto suppressed = [&](int id) { return incremental && id < 7; };
    auto changed = [&](int id) {
        const TemplateVar &v = vars.vars[id];
        return v.forced
            || (v.set && !suppressed(id) && (!v.lastValid || v.value != v.lastValue));
    };

    // Lines whose filtered variables are all unchanged are left out: 0 no filter on the
    // line, 1 a filter with a change, 2 filters without one.
    QVarLengthArray<char, 16> keep;
    // Decided before anything is written, because writing clears the forced flags and updates the
    // last values this test compares with. With forceAll the list stays empty and no line is
    // dropped.
    if (!forceAll) {
        for (const TemplatePart &p : block.parts) {
            if (!p.variable || !p.lineFilter || p.variableId >= TemplateVarSet::Count)
                continue;
            while (keep.size() <= p.line)
                keep.append(0);
            // One changed variable is enough to keep a line: in "G1 X{*x} Y{*y}" an unchanged x
            // marks it 2 and a changed y then turns it to 1. Only when both are unchanged does the
            // line disappear.
            keep[p.line] = keep[p.line] == 1 || changed(p.variableId) ? 1 : 2;
        }
    }

    QByteArray buffer;
    for (const TemplatePart &p : block.parts) {
        if (p.line >= 0 && p.line < keep.size() && keep[p.line] == 2)
            continue;
        if (p.comment && suppressComments)
            continue;
        if (p.rawByte >= 0) {
            buffer += char(p.rawByte);
        } else if (p.variable && p.variableId < TemplateVarSet::Count) {
            TemplateVar &v = vars.vars[p.variableId];
            float value = v.set && !suppressed(p.variableId) ? v.value : 0.0f;
            bool write;
            // A forced value is good for one write. It passes over the optional mark and the
            // incremental rule, and is remembered as the last value, so a differing normal value
            // is written again next time.
            if (v.forced) {
                value = v.forcedValue;
                v.forced = false;
                v.forcedValue = 0.0f;
                write = true;
            } else if (forceAll) {
                write = true;
            } else if (suppressed(p.variableId) || !v.set) {
                write = false;
            } else {
                // The comparison is exact, so two values that print alike still count as a change;
                // RoundValue gives a value rounded to the format's decimals for use beforehand.
                write = !p.optional || !v.lastValid || value != v.lastValue;
            }
            // Skips head and tail together with the value, so an omitted word leaves no lone
            // letter behind. A variable that was never set is omitted even when it is not
            // optional, unless forced.
            if (!write)
                continue;
            buffer += p.head;
            AppendValue(buffer, p.variableId, value);
            buffer += p.tail;
            v.lastValue = value;
            v.lastValid = true;
        } else if (p.mode) {
            // A Mode value other than 0 stands for absolute; 0 or unset counts as relative. With
            // Mode 1, |REL| writes G91, |ABS| writes nothing and |RESTORE| writes G90; with Mode 0
            // they give nothing, G90 and G91. With forceAll the first two are always written. The
            // Mode variable itself is not changed.
            const TemplateVar &m = vars.vars[TemplateVarSet::Mode];
            const char *word = "";
            if (p.modeKind == 0 && (forceAll || (m.set && m.value != 0.0f)))
                word = "G91";
            else if (p.modeKind == 1 && !(!forceAll && m.set && m.value == 1.0f))
                word = "G90";
            else if (p.modeKind == 2)
                word = m.set && m.value != 0.0f ? "G90" : "G91";
            buffer += p.head;
            buffer += word;
            buffer += p.tail;
        } else {
            buffer += p.head;
        }
    }
    // Collecting in a separate buffer lets this test look at the block alone: one that writes
    // something ends with a line break, and one that writes nothing adds no empty line.
    if (!buffer.isEmpty() && !buffer.endsWith('\n'))
        buffer += '\n';
    out += buffer;
    return true;
}

void GCodeTemplateEngine::AppendValue(QByteArray &out, int id, float value) const
{
    const int distance = distanceDecimals;
    if (id == TemplateVarSet::Power) {
        FormatNumber(out, value, powerDecimals);
    } else if (id == TemplateVarSet::Speed) {
        // Speed is multiplied by 60, then converted by unit, with one decimal fewer than
        // distances. A speed of 10 with unit index 4 and 3 distance decimals gives 600 / 25.4,
        // written as 23.62.
        double v = double(value) * 60.0;
        v = DisplayUnitIndex == 4 || DisplayUnitIndex == 5 ? v / 25.4 : v * double(DistanceUnitScale);
        FormatNumber(out, v, distance - 1);
    } else if (id <= TemplateVarSet::ZProbe) {
        FormatNumber(out, double(value) * double(DistanceUnitScale), distance);
    } else {
        FormatNumber(out, value, distance);
    }
}

// Rounds in the value's own unit, before any display scaling: with 3 decimals 1.23456 becomes
// 1.235.
float GCodeTemplateEngine::RoundValue(float value, bool power) const
{
    const double p = std::pow(10.0, power ? powerDecimals : distanceDecimals);
    return float(RoundHalfAway(double(value) * p) / p);
}

// Writes the shortest plain form, with a point, no exponent and no trailing zeros, independent of
// the locale.
void GCodeTemplateEngine::FormatNumber(QByteArray &out, double value, int decimals)
{
    // Keeps the index inside the table of powers and the digits inside their buffer, also when the
    // speed format asks for one decimal less than 0.
    const int n = std::max(0, std::min(decimals, 9));
    static const qint64 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                     100000000, 1000000000};
    const qint64 p = kPowers[n];
    double whole = std::trunc(value);
    qint64 f = qint64(RoundHalfAway(double(p) * std::fabs(value - whole)));
    // Rounding can fill up the fraction: 1.9996 with 3 decimals gives 1000 thousandths, which must
    // carry over, so the result is 2.
    if (f >= p) {
        f = 0;
        whole += value < 0 ? -1.0 : 1.0;
    }
    // The sign comes from the value because the whole part loses it between -1 and 0: -0.5 has
    // whole part 0 and still needs its minus.
    if (value < 0)
        out += '-';
    out += QByteArray::number(std::fabs(whole), 'f', 0);
    if (n > 0 && f > 0) {
        char digits[10];
        // Filling from the right keeps leading zeros: 5.04 with 3 decimals has f = 40, giving
        // "040", and cutting the last zero leaves 5.04.
        for (int i = n - 1; i >= 0; --i, f /= 10)
            digits[i] = char('0' + f % 10);
        int used = n;
        while (used > 0 && digits[used - 1] == '0')
            --used;
        out += '.';
        out.append(digits, used);
    }
}
