/*
 * Decides whether a G-code template block may be used under its name, and says why not. SentLines
 * rebuilds the text the block would send, with a marker character in place of each value;
 * StripComments and Words then turn a line into letter and number pairs. GCodeBlockHazard tests
 * each line for control bytes, controller commands, mode changes, motion and laser firing, and
 * returns the first objection or an empty string. GCodeFanDrivesLaser looks through a whole set of
 * blocks for the M106 that the fanDrivesLaser argument is about.
 */
#include "CoreGui/laser/GCodeBlockCheck.h"

#include "CoreGui/laser/GCodeTemplateEngine.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVector>

#include <cmath>

namespace {

// Stands for a value in the rebuilt lines.
const QChar kValue(0x01);

bool OneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Motion and firing are granted separately: move_cut and raster are on both lists, while
// start_user and end_user may move but not fire.
bool MayMove(const QString &name)
{
    return OneOf(name, {"home", "focus_z", "start_user", "end_user", "move_cut", "raster",
                        "move_rapid", "safe_rapid"});
}

bool MayFire(const QString &name)
{
    return OneOf(name, {"tool_on", "fire_on", "pierce", "move_cut", "raster"});
}

bool IsImmediate(const QString &name)
{
    return OneOf(name, {"abort", "pause", "resume", "get_pos"});
}

// Reset, safety door, jog cancel and status: the bytes an immediate command may send.
bool IsAllowedControlByte(int byte)
{
    return byte == 0x18 || byte == 0x84 || byte == 0x85 || byte == 0x87;
}

bool IsControlByte(int byte)
{
    // Tab and line ends count as text. Everything from 0x7f up counts as control, so non-ASCII
    // bytes do too.
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte >= 0x7f;
}

// One line of what the block sends, values replaced by kValue.
struct SentLine
{
    // Holds no control bytes; they are noted only in controlByte.
    QString code;
    int templateLine = 0;
    int controlByte = -1; // the first control byte on it
};

// A letter with its number. When variable is set the number is unknown until the job runs and
// value stays 0, so test variable before trusting value.
struct Word
{
    QChar letter;
    bool variable = false;
    double value = 0.0;
};

// Expects the upper-case output of StripComments, as lower-case letters are skipped. A letter
// without a number yields no word: "G1 X-2.5 Y" gives G 1 and X -2.5.
QVector<Word> Words(const QString &code)
{
    QVector<Word> words;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            continue;
        // Blanks between letter and number are allowed, so "G 1" is read as G1 and cannot slip
        // past the checks.
        int k = i + 1;
        while (k < code.size() && (code[k] == QLatin1Char(' ') || code[k] == QLatin1Char('\t')))
            ++k;
        Word w;
        w.letter = c;
        if (k < code.size() && code[k] == kValue) {
            w.variable = true;
            words.append(w);
            i = k;
            continue;
        }
        int end = k;
        if (end < code.size() && (code[end] == QLatin1Char('-') || code[end] == QLatin1Char('+')))
            ++end;
        const int digits = end;
        while (end < code.size() && (code[end].isDigit() || code[end] == QLatin1Char('.')))
            ++end;
        if (end == digits)
            continue;
        bool ok = false;
        w.value = code.mid(k, end - k).toDouble(&ok);
        if (!ok)
            continue;
        words.append(w);
        // The loop's own increment then lands on the first character after the number.
        i = end - 1;
    }
    return words;
}

// The code of a line without its ";" and "(...)" comments, upper case.
QString StripComments(const QString &code)
{
    QString out;
    bool paren = false;
    for (const QChar c : code) {
        // Parentheses do not nest: the first ")" ends the comment, so "G1 (a(b) X2" still shows
        // its X2. An unclosed "(" hides the rest of the line.
        if (paren) {
            if (c == QLatin1Char(')'))
                paren = false;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('('))
            paren = true;
        else
            out += c;
    }
    return out.toUpper();
}

int Tenths(double v)
{
    // Allows exact integer tests on decimal commands: G38.2 becomes 382 and G92.1 becomes 921.
    // Rounding absorbs the floating-point error that a plain cast would cut down to the number
    // below.
    return int(std::lround(v * 10.0));
}

// What a block sends, rebuilt line by line as the renderer writes it, and the kinds of its
// mode marks in order.
QVector<SentLine> SentLines(const GCodeBlock &block, bool commentsSuppressed, QVector<int> &modes)
{
    // Starts with one empty line so that last() is valid from the first part on.
    QVector<SentLine> lines(1);
    auto append = [&](const QString &text, int templateLine) {
        for (const QChar c : text) {
            // A CR LF pair starts two lines; the empty one between them is skipped by the checks.
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                lines.append(SentLine());
                lines.last().templateLine = templateLine;
            } else {
                // A line built from several parts keeps the template line of the part that gave
                // its first character.
                if (lines.last().code.isEmpty())
                    lines.last().templateLine = templateLine;
                lines.last().code += c;
            }
        }
    };
    for (const TemplatePart &p : block.parts) {
        // A part with a negative line has no place of its own in the template and takes that of
        // the line being built.
        const int at = p.line < 0 ? lines.last().templateLine : p.line;
        const QString head = QString::fromUtf8(p.head), tail = QString::fromUtf8(p.tail);
        if (p.rawByte >= 0) {
            // A printable raw byte goes in as ordinary text, so 0x47 is checked as the letter G.
            // Only control bytes are set apart, and they add nothing to the code.
            if (IsControlByte(p.rawByte)) {
                if (lines.last().controlByte < 0)
                    lines.last().controlByte = p.rawByte;
                lines.last().templateLine = at;
            } else {
                append(QString(QChar(p.rawByte)), at);
            }
        } else if (p.variable && p.variableId < TemplateVarSet::Count) {
            append(head + kValue + tail, at);
        } else if (p.mode) {
            // The order of the marks matters to the test at the end of GCodeBlockHazard. The text
            // of the mark is sent as well, so it is checked like any other.
            modes.append(p.modeKind);
            append(head + tail, at);
        } else if (p.comment) {
            // A ";" comment runs to the end of its line and holds nothing to execute. After a
            // "(...)" comment the rest is kept, because the controller would run it.
            if (commentsSuppressed || head.startsWith(QLatin1Char(';')))
                continue;
            if (head.startsWith(QLatin1Char('('))) {
                const int close = head.indexOf(QLatin1Char(')'));
                if (close >= 0)
                    append(head.mid(close + 1), at);
            } else {
                append(head, at); // a controller may not know this comment character
            }
        } else {
            append(head, at);
        }
    }
    return lines;
}

// The M106 of a line that sets fan 0, the one a laser on M106 is wired to: no fan index, or
// a fan index that is not a fixed number of 1 or more.
bool SetsFanZero(const QVector<Word> &words)
{
    // "M106 S255" and "M106 P0" give true, "M106 P1" false. A P with a variable value counts as
    // fan 0, since it could turn out to be.
    bool m106 = false, otherFan = false;
    for (const Word &w : words) {
        if (w.letter == QLatin1Char('M') && !w.variable && Tenths(w.value) == 1060)
            m106 = true;
        else if (w.letter == QLatin1Char('P'))
            otherFan = !w.variable && w.value >= 1.0;
    }
    return m106 && !otherFan;
}

} // namespace

bool GCodeFanDrivesLaser(const QMap<QString, GCodeBlock> &blocks, bool commentsSuppressed)
{
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        // Only blocks allowed to fire are evidence; an M106 elsewhere may be plain cooling.
        if (!MayFire(it.key()) || !it.value().valid)
            continue;
        QVector<int> modes;
        for (const SentLine &l : SentLines(it.value(), commentsSuppressed, modes)) {
            const QString code = StripComments(l.code);
            if (!code.trimmed().startsWith(QLatin1Char('$')) && SetsFanZero(Words(code)))
                return true;
        }
    }
    return false;
}

QString GCodeBlockHazard(const QString &name, const GCodeBlock &block, bool fanDrivesLaser,
                         bool commentsSuppressed)
{
    if (!block.valid)
        return block.error;

    QVector<int> modes;
    const QVector<SentLine> lines = SentLines(block, commentsSuppressed, modes);

    const QStringList templateLines = block.text.split(QRegularExpression(QStringLiteral("[\r\n]")));
    auto shown = [&](const SentLine &l) {
        // value() gives an empty string for an index outside the list, and the message then quotes
        // the rebuilt line instead.
        const QString t = templateLines.value(l.templateLine).trimmed();
        return t.isEmpty() ? l.code.trimmed() : t;
    };
    const bool immediate = IsImmediate(name);

    for (const SentLine &l : lines) {
        // Tested before comments are stripped, because the controller acts on such a byte even
        // inside a comment.
        if (l.controlByte >= 0 && (!immediate || !IsAllowedControlByte(l.controlByte)))
            return QCoreApplication::translate("GCodeBlockCheck", "it sends the control byte \\x%1 (\"%2\"), which the controller acts on at once; "
                      "only \\x18, \\x84, \\x85 and \\x87 may be sent, and only from the abort, pause, "
                      "resume and position blocks")
                .arg(QStringLiteral("%1").arg(l.controlByte, 2, 16, QLatin1Char('0')).toUpper(), shown(l));
        const QString code = StripComments(l.code);
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty())
            continue;

        bool moves = false, fires = false;
        if (trimmed.startsWith(QLatin1Char('$'))) {
            // Blanks are removed first, so "$ H" is treated as $H. A setting such as "$10=0"
            // matches nothing in either list and is refused.
            const QString cmd = trimmed.mid(1).remove(QLatin1Char(' '));
            if (cmd == QLatin1String("H") || cmd == QLatin1String("HX") || cmd == QLatin1String("HY")
                || cmd == QLatin1String("HZ") || cmd.startsWith(QLatin1String("J=")))
                moves = true;
            else if (!OneOf(cmd, {"$", "#", "G", "I", "N", "X"})) // $X only lifts the alarm lock
                return QCoreApplication::translate("GCodeBlockCheck", "it sends a controller command that changes the controller's own settings "
                          "or state (\"%1\")").arg(shown(l));
        }
        for (const char rt : {'?', '!', '~'}) {
            if (!immediate && code.contains(QLatin1Char(rt)))
                return QCoreApplication::translate("GCodeBlockCheck", "it sends a real-time character (\"%1\") that acts at once on whatever the "
                          "machine is doing; only the abort, pause, resume and position blocks may")
                    .arg(shown(l));
        }

        // Words in a "$" line are arguments of that command. Without this, "$J=G91 X10" would be
        // refused for its G91 instead of being judged as a move.
        const QVector<Word> words = trimmed.startsWith(QLatin1Char('$')) ? QVector<Word>() : Words(code);
        // These flags describe the whole line and are judged after the loop, so word order does
        // not matter: "S0 M3" and "M3 S0" come out alike.
        bool dwellLine = false, sIsPower = true, m106 = false, m67 = false, m34 = false;
        bool hasS = false, zeroS = false, zeroQ = false, hasQ = false, otherFan = false;
        for (const Word &w : words) {
            const int t = Tenths(w.value);
            if (w.letter == QLatin1Char('G') && !w.variable) {
                // In tenths, so the ranges take in decimal variants: 920 to 929 covers G92 to
                // G92.9, and 540 to 599 covers G54 to G59.9.
                if (t == 100 || (t >= 920 && t <= 929) || t == 281 || t == 301 || (t >= 540 && t <= 599)
                    || (t >= 430 && t <= 439) || t == 520 || t == 930 || t == 950)
                    return QCoreApplication::translate("GCodeBlockCheck", "it changes how every later move is read (\"%1\"): work offsets and "
                              "feed modes are not set by templates").arg(shown(l));
                if ((t == 200 || t == 210 || t == 900 || t == 910) && name != QLatin1String("start_user"))
                    return QCoreApplication::translate("GCodeBlockCheck", "it sets the units or the distance mode (\"%1\"), which the job sets "
                              "itself; use |REL| or |ABS|, which the block undoes at its end")
                        .arg(shown(l));
                // G28, G30 and the G38 probes move even with no axis word on the line.
                if (t == 280 || t == 300 || (t >= 380 && t <= 389))
                    moves = true;
                if (t == 40)
                    dwellLine = true;
            } else if (w.letter == QLatin1Char('M') && !w.variable) {
                if (t == 30 || t == 40)
                    m34 = true;
                else if (fanDrivesLaser && t == 1060)
                    m106 = true;
                else if (t == 670 || t == 680)
                    m67 = true;
                // S is laser power beside these commands. Beside any other M word, as in "M104
                // S200", it belongs to that command and does not count as firing.
                const bool beamWord = t == 30 || t == 40 || t == 50 || (fanDrivesLaser && (t == 1060 || t == 1070));
                if (!beamWord)
                    sIsPower = false;
            } else if (QStringLiteral("XYZABCUVWIJK").contains(w.letter)) {
                // Any of these letters counts as a move even without a G word, because a bare
                // "X10" continues the last motion mode.
                moves = true;
            } else if (w.letter == QLatin1Char('S')) {
                hasS = true;
                zeroS = !w.variable && w.value == 0.0;
            } else if (w.letter == QLatin1Char('P')) {
                otherFan = !w.variable && w.value != 0.0; // M106 P1: a fan other than the laser's
            } else if (w.letter == QLatin1Char('Q')) {
                hasQ = true;
                zeroQ = !w.variable && w.value == 0.0;
            }
        }
        if (m106 && otherFan)
            sIsPower = false; // the S of another fan's speed
        // A bare "S500" fires, since it would set the power of a laser already armed. In "G4 S2"
        // the S is a dwell time and does not.
        for (const Word &w : words)
            if (w.letter == QLatin1Char('S') && (w.variable || w.value != 0.0) && sIsPower && !dwellLine)
                fires = true;
        // M3 or M4 at an explicit zero power arms the laser without firing it.
        if (m34 && !(hasS && zeroS))
            fires = true;
        // M106 without an S counts as firing; only an explicit zero, as in "M106 S0", clears it. A
        // variable S is never taken as zero.
        if (m106 && !zeroS && !otherFan)
            fires = true;
        // For M67 and M68 the level is in Q: "M67 E0 Q50" fires, Q0 does not.
        if (m67 && hasQ && !zeroQ)
            fires = true;
        // The bare word, "FIRE 50" and a variable argument all fire; "FIRE OFF" and "FIRE 0" do
        // not. The character after the word is tested so that a longer word starting with FIRE is
        // not matched.
        if (trimmed.startsWith(QLatin1String("FIRE"))
            && (trimmed.size() == 4 || trimmed[4] == QLatin1Char(' ') || trimmed[4] == kValue)) {
            const QString arg = trimmed.mid(4).trimmed();
            bool ok = false;
            const double v = arg.toDouble(&ok);
            if (arg != QLatin1String("OFF") && !(ok && v == 0.0))
                fires = true;
        }
        if (moves && !MayMove(name))
            return QCoreApplication::translate("GCodeBlockCheck", "it moves the machine (\"%1\"); only the home, focus, user script and move "
                      "blocks may").arg(shown(l));
        if (fires && !MayFire(name) && m106)
            return QCoreApplication::translate("GCodeBlockCheck", "it switches the laser on or sets its power (\"%1\"): this device's laser blocks "
                      "drive the laser with M106 on fan 0; only the tool on, fire on, pierce, cut and "
                      "raster blocks may").arg(shown(l));
        if (fires && !MayFire(name))
            return QCoreApplication::translate("GCodeBlockCheck", "it switches the laser on or sets its power (\"%1\"); only the tool on, fire "
                      "on, pierce, cut and raster blocks may").arg(shown(l));

        // A value must be the number of a word, not a command number nor part of another.
        for (int i = 0; i < code.size(); ++i) {
            // X{x} passes. G{x} is refused because the value would choose the command, X1{x}
            // because a digit stands before the value, and X{x}5 because the 5 would lengthen the
            // number.
            if (code[i] != kValue)
                continue;
            int j = i - 1;
            while (j >= 0 && (code[j] == QLatin1Char(' ') || code[j] == QLatin1Char('\t')))
                --j;
            const bool letterBefore = j >= 0 && code[j] >= QLatin1Char('A') && code[j] <= QLatin1Char('Z')
                && !QStringLiteral("GMNO").contains(code[j]);
            const QChar after = i + 1 < code.size() ? code[i + 1] : QChar();
            const bool runsOn = after.isDigit() || after == QLatin1Char('.') || after == QLatin1Char('-')
                || after == QLatin1Char('+') || after == kValue;
            if (!letterBefore || runsOn)
                return QCoreApplication::translate("GCodeBlockCheck", "a value stands where it is not the number of a word (\"%1\"): write it "
                          "right after its letter, as in X{x}").arg(shown(l));
        }
    }

    // Kind 2 is |RESTORE|, the others switch the mode. A switch at index 0 and a restore at 1
    // passes; the reverse order, or a switch with no restore (0 against -1), is refused. No marks
    // at all leaves both at -1 and passes.
    int lastSwitch = -1, lastRestore = -1;
    for (int i = 0; i < modes.size(); ++i)
        (modes[i] == 2 ? lastRestore : lastSwitch) = i;
    if (lastSwitch > lastRestore)
        return QCoreApplication::translate("GCodeBlockCheck", "it switches the distance mode after its last |RESTORE|, so the mode would stay "
                  "changed after the block");
    return QString();
}
