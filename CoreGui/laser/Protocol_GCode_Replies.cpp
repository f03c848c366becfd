/*
 * Turns the text lines a laser controller sends back into thread and device state:
 * acknowledgements, errors, alarms, settings, positions and buffer sizes. ReadReplies serves the
 * handshake and single commands, ReadStreamReplies a streamed job; both pass trimmed lines to
 * HandleReply, whose result tells whether the line answered a command. HandleReply records the
 * machine state first, because the wording of an alarm depends on it, and sends position reports
 * to the dialect's ParseStatus, which updates the owner's reported coordinates. Settings and
 * collected text are written under dataMutex, the controller id under idMutex.
 */
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {

// One numbered reply and its English text. The text is a translation key, looked up only when it
// is shown, so a change of wording here also needs a change in the translation files.
struct GrblText
{
    int code;
    const char *text;
};

// The codes have gaps (16 is followed by 20, 32 by 36), so an entry is found by comparing its
// code, never by using the code as an index. The "grbl_thread" context must match the one passed
// to translate().
const GrblText kGrblErrors[] = {
    {1, QT_TRANSLATE_NOOP("grbl_thread", "G-code words consist of a letter and a value. Letter was not found.")},
    {2, QT_TRANSLATE_NOOP("grbl_thread", "Numeric value format is not valid or missing an expected value.")},
    {3, QT_TRANSLATE_NOOP("grbl_thread", "Grbl '$' system command was not recognized or supported.")},
    {4, QT_TRANSLATE_NOOP("grbl_thread", "Negative value received for an expected positive value.")},
    {5, QT_TRANSLATE_NOOP("grbl_thread", "Homing cycle is not enabled in your Grbl settings.")},
    {6, QT_TRANSLATE_NOOP("grbl_thread", "Minimum step pulse time must be greater than 3usec.")},
    {7, QT_TRANSLATE_NOOP("grbl_thread", "EEPROM read failed. Reset and restored to default values.")},
    {8, QT_TRANSLATE_NOOP("grbl_thread", "Grbl \u2018$\u2019 command cannot be used unless Grbl is IDLE. Ensures smooth operation during a job.")},
    {9, QT_TRANSLATE_NOOP("grbl_thread", "G-code locked out during alarm or jog state.")},
    {10, QT_TRANSLATE_NOOP("grbl_thread", "Soft limits cannot be enabled without homing also enabled.")},
    {11, QT_TRANSLATE_NOOP("grbl_thread", "Max characters per line exceeded. Line was not processed and executed.")},
    {12, QT_TRANSLATE_NOOP("grbl_thread", "(Compile Option) Grbl \u2018$\u2019 setting value exceeds the maximum step rate supported.")},
    {13, QT_TRANSLATE_NOOP("grbl_thread", "Safety door detected as opened and door state initiated.")},
    {14, QT_TRANSLATE_NOOP("grbl_thread", "(Grbl-Mega Only) Build info or startup line exceeded EEPROM line length limit.")},
    {15, QT_TRANSLATE_NOOP("grbl_thread", "Jog target exceeds machine travel. Command ignored.")},
    {16, QT_TRANSLATE_NOOP("grbl_thread", "Jog command with no \u2018=\u2019 or contains prohibited g-code.")},
    {20, QT_TRANSLATE_NOOP("grbl_thread", "Unsupported or invalid g-code command found in block.")},
    {21, QT_TRANSLATE_NOOP("grbl_thread", "More than one g-code command from same modal group found in block.")},
    {22, QT_TRANSLATE_NOOP("grbl_thread", "Feed rate has not yet been set or is undefined.")},
    {23, QT_TRANSLATE_NOOP("grbl_thread", "G-code command in block requires an integer value.")},
    {24, QT_TRANSLATE_NOOP("grbl_thread", "Two G-code commands that both require the use of the XYZ axis words were detected in the block.")},
    {25, QT_TRANSLATE_NOOP("grbl_thread", "A G-code word was repeated in the block.")},
    {26, QT_TRANSLATE_NOOP("grbl_thread", "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none were detected.")},
    {27, QT_TRANSLATE_NOOP("grbl_thread", "N line number value is not within the valid range of 1 \u2013 9,999,999.")},
    {28, QT_TRANSLATE_NOOP("grbl_thread", "A G-code command was sent, but is missing some required P or L value words in the line.")},
    {29, QT_TRANSLATE_NOOP("grbl_thread", "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not supported.")},
    {30, QT_TRANSLATE_NOOP("grbl_thread", "The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active. A different motion was active.")},
    {31, QT_TRANSLATE_NOOP("grbl_thread", "There are unused axis words in the block and G80 motion mode cancel is active.")},
    {32, QT_TRANSLATE_NOOP("grbl_thread", "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to trace the arc.")},
    {36, QT_TRANSLATE_NOOP("grbl_thread", "There are unused, leftover G-code words that aren\u2019t used by any command in the block.")},
    {38, QT_TRANSLATE_NOOP("grbl_thread", "An invalid tool number sent to the parser")},
};

const GrblText kGrblAlarms[] = {
    {1, QT_TRANSLATE_NOOP("grbl_thread", "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. Re-homing is highly recommended.")},
    {2, QT_TRANSLATE_NOOP("grbl_thread", "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked. (Right-click the 'Devices' button to reset the connection)")},
    {3, QT_TRANSLATE_NOOP("grbl_thread", "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing is highly recommended.")},
    {4, QT_TRANSLATE_NOOP("grbl_thread", "Probe fail. The probe is not in the expected initial state before starting probe cycle, where G38.2 and G38.3 is not triggered and G38.4 and G38.5 is triggered.")},
    {5, QT_TRANSLATE_NOOP("grbl_thread", "Probe fail. Probe did not contact the workpiece within the programmed travel for G38.2 and G38.4.")},
    {6, QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Reset during active homing cycle.")},
    {7, QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Safety door was opened during active homing cycle.")},
    {8, QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing pull-off setting or check wiring.")},
    {9, QT_TRANSLATE_NOOP("grbl_thread", "Homing fail. Could not find limit switch within search distance. Defined as 1.5 * max_travel on search and 5 * pulloff on locate phases.")},
};

// Alarm 2 without the hint about the 'Devices' button; HandleError picks it while a job is
// halting. It needs the same translation context as the table.
const char kGrblAlarm2InJob[] = QT_TRANSLATE_NOOP(
    "grbl_thread",
    "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked.");

// Largest receive buffer a controller is taken to have; larger claims are clamped.
constexpr qint64 kMaxControllerBuffer = 8192;
// More planner blocks than any controller has: such a claim is not taken.
constexpr qint64 kMaxPlannerBlocks = 100000;

// The decimal digits from index i, saturating far above any size a reply may name.
qint64 ReadDecimal(const QByteArray &line, int i, int *digits)
{
    // Saturating at 2^40 keeps value * 10 + 9 far inside 64 bits however long the run of digits
    // is. Digits past that point are still consumed and counted.
    qint64 value = 0;
    const int start = i;
    while (i < line.size() && std::isdigit(uchar(line[i]))) {
        value = qMin<qint64>(value * 10 + (line[i] - '0'), qint64(1) << 40);
        ++i;
    }
    // The count tells a field without digits from a real zero: both return 0, but "0" reports one
    // digit and "abc" none.
    if (digits)
        *digits = i - start;
    return value;
}

// Succeeds only if everything after the prefix is a number, so "ALARM:2" gives 2 while
// "ALARM:Abort during cycle" fails.
bool ReadNumberAfter(const QByteArray &line, int prefix, int &code)
{
    bool ok = false;
    code = line.mid(prefix).toInt(&ok);
    return ok;
}

} // namespace

// Finds the translated explanation of an "error:N" or "ALARM:N" line. The prefix chooses the
// table, since the same number means different things in each: error:2 is a bad numeric value,
// ALARM:2 a target beyond the machine's travel. Other lines and codes not in the table give an
// empty string.
QString GrblErrorText(const QByteArray &line)
{
    int code = 0;
    const GrblText *begin = nullptr, *end = nullptr;
    if (line.startsWith("error:") && ReadNumberAfter(line, 6, code)) {
        begin = std::begin(kGrblErrors);
        end = std::end(kGrblErrors);
    } else if (line.startsWith("ALARM:") && ReadNumberAfter(line, 6, code)) {
        begin = std::begin(kGrblAlarms);
        end = std::end(kGrblAlarms);
    }
    // With neither prefix matched, begin is still null and the loop body never runs.
    for (const GrblText *t = begin; t && t != end; ++t)
        if (t->code == code)
            return QCoreApplication::translate("grbl_thread", t->text);
    return QString();
}

// Adds the explanation below the raw line that HandleReply has already posted. A code without a
// text adds nothing, so the raw line then stands alone.
void Protocol_GCode_Thread_Grbl::HandleError(const QByteArray &line)
{
    // A job's alarm is followed by the job's own reset: no word of resetting by hand.
    const QString text = line == "ALARM:2" && JobHaltsOnAlarm()
        ? QCoreApplication::translate("grbl_thread", kGrblAlarm2InJob)
        : GrblErrorText(line);
    if (!text.isEmpty())
        Post(text, 1);
}

// True once a job has halted, or while it streams to a controller in alarm. The second half
// matters for timing: ReadStreamReplies sets halted only after HandleReply returns, but
// NoteMachineState has by then recorded the alarm, so HandleError already sees it for the very
// line that raises it.
bool Protocol_GCode_Thread::JobHaltsOnAlarm() const
{
    return halted || (streaming && reportedState == int(Protocol::MachineState::Alarm));
}

// Applies one trimmed line to the shared state and returns true if it is an "ok", an error or an
// alarm, false for reports, messages and empty lines. The line is taken by value, so the prefix
// cut off below stays in the caller's copy.
bool Protocol_GCode_Thread::HandleReply(QByteArray line, bool postOk)
{
    ownReport = false;
    if (line.isEmpty())
        return false;
    // Drops a leading "{...}" block so that the text behind it is recognised: "{a}ok" is handled
    // as "ok". Without a closing brace the line is left whole.
    if (line.startsWith('{')) {
        const int close = line.indexOf('}', 1);
        if (close > 0)
            line.remove(0, close + 1);
    }
    // Has to come before the branches below: they ask JobHaltsOnAlarm, which reads the state
    // recorded here.
    NoteMachineState(line);
    if (line == "[MSG:'$H'|'$X' to unlock]" || line == "['$H'|'$X' to unlock]"
        || line == "ALARM:Abort during cycle" || line == "ALARM: Abort during cycle") {
        // Unlocking after an alarm is the user's decision, never the controller's text. Said
        // once per alarm: a reset in alarm repeats the controller's notice.
        owner->unlockRequested = true;
        if (!lockNoticeShown)
            Post(QCoreApplication::translate("gcode_thread", "The machine is locked after an alarm; check it, then unlock it or home it"), 2);
        lockNoticeShown = true;
    }
    if (line.size() >= 2 && line.startsWith("ok")) {
        answering = true;
        owner->commandAcknowledged = true;
        // ReadReplies asks for the "ok" to be shown; ReadStreamReplies does not, so a job with
        // thousands of lines does not fill the console with them.
        if (postOk)
            Post(QString::fromLatin1(line), 0);
        // The final "ok" closes a reply being collected and is not itself part of it, as this
        // branch returns before the line could be appended.
        collectReplies = false;
        if (m100Mode && line.startsWith("ok:")) {
            const QByteArray rest = line.mid(3);
            if (rest == "WORKING_ONLINE")
                deviceRunning = true;
            else if (rest == "IDLE")
                deviceRunning = false;
        }
        return true;
    }
    if (line.startsWith("error") || line.startsWith("ALARM")) {
        answering = true;
        owner->commandAcknowledged = false;
        // While connecting, error:9 (G-code locked in alarm or jog state) is neither shown nor
        // explained, yet it still counts as an answer.
        if (!(state == Connecting && line == "error:9")) {
            Post(QString::fromLatin1(line), 2);
            collectReplies = false;
            HandleError(line);
        }
        return true;
    }
    // Stores a setting such as "$110=500.000 (x max rate)": the key is 110, the note from " (" on
    // is cut, and 500 is kept. A key that is not a number, as in "$N0=G21", fails toInt and is
    // skipped, as is a line with more than one '='.
    if (line.startsWith('$') && line.contains('=')) {
        const QList<QByteArray> parts = line.mid(1).split('=');
        if (parts.size() == 2) {
            bool okKey = false;
            const int key = parts[0].toInt(&okKey);
            QByteArray value = parts[1];
            const int paren = value.indexOf(" (");
            if (paren > 0)
                value.truncate(paren);
            bool okValue = false;
            const float v = value.toFloat(&okValue);
            if (okKey && okValue) {
                QMutexLocker lock(&dataMutex);
                settings[key] = v;
            }
        }
    }
    // Runs before keep-alive reports are sorted out, so movement seen in one of those counts as
    // progress too.
    NoteProgress(line);
    // Reports that answer our own keep-alive queries stay off the console.
    const bool ownQuery = line.startsWith('<') && keepAliveQueries > 0;
    // Tells ReadReplies that this line answers no command. Each report uses up one outstanding
    // query, so once the count is back at 0 the next report is shown on the console.
    ownReport = ownQuery;
    if (ownQuery)
        --keepAliveQueries;
    else
        Post(QString::fromLatin1(line), 0);
    if (line.startsWith('<')) {
        ParseStatus(line);
        statusQueryPending = false;
        answering = true;
        statusPollsUnanswered = 0;
        if (line.startsWith("<Idle"))
            idleReported = true;
    } else if (line.startsWith("X:")
               && (owner->GetName() == QLatin1String("Marlin")
                   || owner->GetName() == QLatin1String("SnapMaker")
                   || (owner->IsTemplateDriven() && dynamic_cast<Protocol_GCode_Thread_Marlin *>(this)))) {
        ParseStatus(line);
    } else if (line.startsWith('[')) {
        if (line == "[MSG:Reset to continue]") {
            if (owner->IsGrblDialect() && JobHaltsOnAlarm()) {
                // The halted job resets the controller itself in a moment.
            } else if (owner->IsGrblDialect()) {
                // Never reset a machine unasked: the user decides.
                owner->resetRequested = true;
                Post(QCoreApplication::translate("gcode_thread", "The controller asks for a reset before it continues; reset it from the machine controls"), 2);
            } else {
                resetPending = true;
            }
        } else if (line.startsWith("[xTool")) {
            // From here on, M-numbered replies count as answers in ReadReplies, "ok:" suffixes set
            // deviceRunning, and a machine position can stand in for a work position.
            m100Mode = true;
        }
    }
    // Reports that answer our own status queries are no part of a reply being read.
    if (collectReplies && !ownQuery) {
        QMutexLocker lock(&dataMutex);
        collected += line;
        collected += '\n';
    }
    return false;
}

// Derives the machine state from reports, alarms, bracketed messages and the welcome line. Lines
// that say nothing about the state leave the last one in place.
void Protocol_GCode_Thread::NoteMachineState(const QByteArray &line)
{
    using S = Protocol::MachineState;
    S now;
    if (line.startsWith('<')) {
        // "<Hold:0|MPos:...>", "<Alarm,MPos:...>": the name ends at the first separator.
        int end = 1;
        while (end < line.size() && std::isalpha(uchar(line[end])))
            ++end;
        static const struct { const char *name; S state; } kNames[] = {
            {"Idle", S::Idle},   {"Run", S::Moving},  {"Jog", S::Moving},   {"Home", S::Moving},
            {"Hold", S::Hold},   {"Door", S::Door},   {"Alarm", S::Alarm},  {"Sleep", S::Sleep},
        };
        const QByteArray name = line.mid(1, end - 1);
        // A state name missing from the table reads as Unknown rather than keeping the previous
        // state.
        now = S::Unknown;
        for (const auto &n : kNames)
            if (name == n.name)
                now = n.state;
    } else if (line.startsWith("ALARM") || line == "[MSG:'$H'|'$X' to unlock]"
               || line == "['$H'|'$X' to unlock]") {
        now = S::Alarm;
    } else if (line == "[MSG:Caution: Unlocked]") {
        now = S::Idle;
    } else if (line == "[MSG:Check Door]") {
        now = S::Door;
    } else if (line == "[MSG:Sleeping]") {
        now = S::Sleep;
    } else if (line.startsWith("Grbl ")) {
        now = S::Unknown; // a reset: what follows, or the next report, tells
    } else {
        return;
    }
    reportedState = int(now);
    // Unknown does not clear the flag. A reset during an alarm sends the welcome line first, which
    // gives Unknown, and then the lock notice again; clearing it here would tell the user twice
    // about the same alarm.
    if (now != S::Alarm && now != S::Unknown)
        lockNoticeShown = false; // out of the alarm: the next one is told again
}

// Restarts the reply timer only on signs that the machine is really working: a changed position or
// a busy message. A machine that stands still and keeps sending the same position does not hold
// the timer back.
void Protocol_GCode_Thread::NoteProgress(const QByteArray &line)
{
    if (line.startsWith('<')) {
        // Matches both "MPos:" and "WPos:". From "<Run|MPos:1.000,2.000,0.000|FS:500,0>" the
        // compared piece is "Pos:1.000,2.000,0.000", so a change in feed or power alone is not
        // taken for movement.
        const int at = line.toLower().indexOf("pos:");
        if (at < 0)
            return;
        int end = at;
        while (end < line.size() && line[end] != '|' && line[end] != '>')
            ++end;
        const QByteArray position = line.mid(at, end - at);
        if (position != lastStatusPosition) {
            lastStatusPosition = position;
            replyTimer.restart();
        }
    } else if (line.contains("busy:")) {
        replyTimer.restart(); // Marlin's "echo:busy: processing" while a command runs
    }
}

// Takes in the lines that are ready outside a streamed job: frees the thread when a command is
// answered, identifies the controller from its welcome and learns its buffer sizes. If nothing
// came, it waits for a reply and may repeat an unanswered status query.
void Protocol_GCode_Thread::ReadReplies()
{
    bool any = false;
    QByteArray raw;
    while (connection && connection->ReadLine(raw)) {
        any = true;
        const QByteArray line = raw.trimmed();
        HandleReply(line, true);
        if (line.size() < 2)
            continue;
        if (!line.startsWith('<'))
            replyTimer.restart(); // a status report counts only when the machine moved
        // The controller is identified once per welcome; while welcomeSeen stays set, a later
        // banner leaves controllerId alone.
        if (!welcomeSeen) {
            if (m100Mode && line.startsWith("M100 ")) {
                welcomeSeen = true;
                QByteArray id = line.mid(5);
                if (id.startsWith('"'))
                    id.remove(0, 1);
                if (id.endsWith('"'))
                    id.chop(1);
                {
                    QMutexLocker lock(&owner->idMutex);
                    owner->controllerId = QString::fromLatin1(id);
                }
                if (id.endsWith("S1"))
                    SendOutgoing(QByteArrayLiteral("$I\n"));
            } else if (line.startsWith("Grbl ")) {
                welcomeSeen = true;
                // "Grbl 1.1f ['$' for help]" is stored as "Grbl 1.1f".
                const int bracket = line.indexOf('[');
                const QByteArray id = (bracket >= 0 ? line.left(bracket) : line).trimmed();
                {
                    QMutexLocker lock(&owner->idMutex);
                    owner->controllerId = QString::fromLatin1(id);
                }
                // Decides whether M4 can be expected to work, from the version text after "Grbl ".
                // "1.1f" passes by its letter, "1.2" by its second digit; "1.1e", "1.0c" and
                // "0.9j" do not. The result only leads to a warning, and only in variable power
                // mode.
                const QByteArray v = line.mid(5);
                bool passes = false;
                if (v.startsWith("1.")) {
                    const char c3 = v.size() > 2 ? v[2] : 0;
                    const char c4 = v.size() > 3 ? v[3] : 0;
                    passes = c3 > '1' || (c3 == '1' && c4 >= 'f') || (c3 >= '1' && c4 == '.');
                } else {
                    passes = !v.isEmpty() && v[0] > '1';
                }
                if (!passes && owner->variablePowerMode == 1) {
                    Post(QCoreApplication::translate("gcode_thread", "Your Grbl may not support Variable Power mode (M4)"), 2);
                    Post(QCoreApplication::translate("gcode_thread", "If your laser does not turn off between cuts,"), 2);
                    Post(QCoreApplication::translate("gcode_thread", "switch to the GRBL-M3 device"), 2);
                }
            } else if (line.startsWith("Smoothie")) {
                welcomeSeen = true;
                QMutexLocker lock(&owner->idMutex);
                owner->controllerId = QStringLiteral("Smoothie");
            }
        }
        // The welcome line counts as an answer as well: a controller that has just reset will not
        // acknowledge what was sent before, and the thread would otherwise stay busy.
        const bool ack = line.startsWith("ok") || line.startsWith("error") || line.startsWith("ALARM")
            || (m100Mode && line.size() >= 2 && line[0] == 'M' && std::isdigit(uchar(line[1])))
            || (line.startsWith("Grbl ") && line.endsWith("['$' for help]"));
        if (ack) {
            // Only work this thread took is released; the slot of a caller that is just
            // handing over stays its own.
            if (busy) {
                busy = false;
                owner->threadIdle = true;
            }
            handshakeDone = true;
        }
        // A report asked for by the keep-alive answers no command.
        if (state != Connecting && !ownReport)
            state = Idle;
        // Reads Grbl's build options. In "[OPT:V,15,128]" the number after the first comma gives
        // 15 planner blocks and the one after the second a buffer of 128 bytes. Each field is
        // judged by itself, so an unreadable block count does not prevent the buffer size from
        // being taken.
        if (line.startsWith("[OPT:")) {
            int comma = line.indexOf(',');
            int blockDigits = 0;
            const qint64 blocks = comma >= 0 ? ReadDecimal(line, comma + 1, &blockDigits) : 0;
            if (blockDigits > 0 && blocks > 0 && blocks <= kMaxPlannerBlocks)
                plannerBlocks = int(blocks);
            comma = comma >= 0 ? line.indexOf(',', comma + 1) : -1;
            int digits = 0;
            const qint64 value = comma >= 0 ? ReadDecimal(line, comma + 1, &digits) : 0;
            // A field that does not read keeps the size: a buffer of 0 could send nothing.
            if (digits > 0 && value > 0) {
                targetBufferSize = int(qMin<qint64>(value, kMaxControllerBuffer));
                Post(QCoreApplication::translate("gcode_thread", "Target buffer size found"), 0);
            }
        } else if (line.startsWith("[CLUSTER:")) {
            // The number starts at index 9, right behind "[CLUSTER:". An unreadable value comes
            // back as 0 and is raised to 1; 40 would be cut to 16.
            clusterSize = int(qBound<qint64>(1, ReadDecimal(line, 9, nullptr), 16));
            Post(QCoreApplication::translate("gcode_thread", "Cluster size found"), 0);
        }
    }
    if (!any) {
        AwaitReply(5, 5000);
        // Sends the last command again if a status query has gone more than 200 ms without a
        // report. Restarting the timer spaces the repeats by the same interval.
        if (statusQueryPending && statusQueryTimer.elapsed() > 200 && state == WaitingForReply) {
            WriteText(lastCommand);
            statusQueryTimer.start();
        }
    }
}

// Reads replies while a job streams and keeps the count of bytes still held in the controller's
// buffer. An answer releases the oldest line in flight, because Grbl answers lines in the order it
// received them.
void Protocol_GCode_Thread::ReadStreamReplies()
{
    QByteArray raw;
    while (connection && connection->ReadLine(raw)) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        bool ack = HandleReply(line, false);
        if (!line.startsWith("ok")) {
            // An error also answers a line, so it counts as a reply, but not in oks. It halts the
            // job.
            if (line.startsWith("error")) {
                ++replies;
                halted = true;
                ack = true;
            } else if (line.startsWith("ALARM:")) {
                halted = true;
            }
            if (halted && (line.startsWith("error") || line.startsWith("ALARM:")))
                Post(QCoreApplication::translate("gcode_thread", "On or near line %1:").arg(oks), 1);
            if (!ack)
                continue;
        } else if (line == "ok") {
            ++replies;
            ++oks;
        }
        replyTimer.restart();
        // With lines of 12 and 18 bytes in flight, inFlight is 30; the first answer brings it to
        // 18 and moves the head on. The bounds check covers an answer that arrives with nothing in
        // flight.
        if (inFlightHead < inFlightLengths.size()) {
            inFlight -= inFlightLengths[inFlightHead++];
            // Used entries are removed in bulk, since taking one off the front for every answer
            // would shift the whole list each time.
            if (inFlightHead > 4096) {
                inFlightLengths.remove(0, inFlightHead);
                inFlightHead = 0;
            }
        }
        qCDebug(lcKerfXpert) << "R:" << line << "TB:" << inFlight << "OK:" << oks << "RC:" << replies;
    }
}

// Reads up to four comma-separated numbers after the first colon. At least two are needed, and one
// unreadable value fails the call, possibly after earlier elements were written, so v is to be
// used only on true. Axes not named keep the caller's value: "MPos:1,2,3" leaves v[3] as it was.
bool ParseAxisValues(const QByteArray &text, float v[4])
{
    const int colon = text.indexOf(':');
    if (colon < 0)
        return false;
    const QList<QByteArray> items = text.mid(colon + 1).split(',');
    if (items.size() < 2)
        return false;
    for (int i = 0; i < items.size() && i < 4; ++i) {
        QByteArray item = items[i];
        if (item.endsWith('>'))
            item.chop(1);
        bool ok = false;
        const float f = item.toFloat(&ok);
        if (!ok)
            return false;
        v[i] = f;
    }
    return true;
}

namespace {

// Splits a status report into its fields without the angle brackets. A report with no '|' comes
// back as a single part that starts at the position, machine before work: "<Idle,MPos:1,2>" gives
// "MPos:1,2".
QList<QByteArray> StatusParts(QByteArray text)
{
    if (text.startsWith('<'))
        text.remove(0, 1);
    if (text.endsWith('>'))
        text.chop(1);
    if (text.contains('|'))
        return text.split('|');
    const QByteArray lower = text.toLower();
    int at = lower.indexOf("mpos:");
    if (at < 0)
        at = lower.indexOf("wpos:");
    return {at >= 0 ? text.mid(at) : text};
}

} // namespace

// A reported position in workspace terms, X and Y exchanged on a swapped machine.
void Protocol_GCode_Thread::ReportXY(float x, float y)
{
    if (owner->swapXY)
        std::swap(x, y);
    owner->reportedX = x;
    owner->reportedY = y;
}

// Applies the workspace sign to X and Y before ReportXY may exchange them; Z and A pass through
// unchanged. The array is in the controller's own axes.
void Protocol_GCode_Thread::ReportPosition(const float pos[4])
{
    ReportXY(pos[0] * owner->workspaceSign, pos[1] * owner->workspaceSign);
    owner->reportedZ = pos[2];
    owner->reportedA = pos[3];
}

// Reports the work position. A WPos in the line is used directly; otherwise it is worked out from
// MPos and the last known work offset.
void Protocol_GCode_Thread_Grbl::ParseStatus(const QByteArray &line)
{
    float m[4] = {}, w[4] = {}, o[4] = {};
    bool haveM = false, haveW = false;
    for (const QByteArray &part : StatusParts(line)) {
        const QByteArray lower = part.left(5).toLower();
        if (lower.startsWith("mpos:")) {
            haveM = ParseAxisValues(part, m);
        } else if (lower.startsWith("wpos:")) {
            haveW = ParseAxisValues(part, w);
        } else if (lower.startsWith("wco:")) {
            if (ParseAxisValues(part, o)) {
                // Grbl sends the offset only in some reports, so it is kept on the owner for those
                // that carry just a machine position.
                std::memcpy(owner->lastWco, o, sizeof o);
                owner->workOffsetKnown = true;
            }
        }
    }
    // Kept even if no work position can be formed below.
    if (haveM)
        std::memcpy(owner->lastMPos, m, sizeof m);
    const float *pos = nullptr;
    if (haveW) {
        pos = w;
    } else if (haveM) {
        // Work position is machine position minus offset: 100 with an offset of 30 gives 70. The
        // subtraction comes after the loop so that an offset in the same report is used wherever
        // it stands. Until an offset is known, a plain machine position is reported only in
        // m100Mode.
        if (owner->workOffsetKnown) {
            for (int i = 0; i < 4; ++i)
                w[i] = m[i] - owner->lastWco[i];
            pos = w;
        } else if (m100Mode) {
            pos = m;
        }
    }
    if (!pos)
        return;
    std::memcpy(owner->lastWPos, pos, sizeof w);
    ReportPosition(pos);
}

// Reads lines like "X:10.00 Y:20.00 Z:0.00 E:0.00 Count X:800 Y:1600". X and Y are gathered first
// and reported together, because a swapped machine needs both at once.
void Protocol_GCode_Thread_Marlin::ParseStatus(const QByteArray &line)
{
    if (!line.startsWith("X:"))
        return;
    float x = owner->reportedX, y = owner->reportedY;
    for (const QByteArray &token : line.split(' ')) {
        if (token.isEmpty())
            continue;
        // Stops before the values after "Count", which repeat the axis letters with stepper counts
        // and would overwrite the real coordinates.
        if (token.toUpper() == "COUNT" || token.startsWith('E'))
            break;
        bool ok = false;
        const float v = token.mid(2).toFloat(&ok);
        if (!ok)
            continue;
        switch (token[0]) {
        case 'X': x = v * owner->workspaceSign; break;
        case 'Y': y = v * owner->workspaceSign; break;
        case 'Z': owner->reportedZ = v; break;
        case 'A': owner->reportedA = v; break;
        default: break;
        }
    }
    ReportXY(x, y);
}

// Uses the first position field in the report, machine or work, and ignores the rest; no offset is
// applied.
void Protocol_GCode_Thread_Smoothie::ParseStatus(const QByteArray &line)
{
    for (const QByteArray &part : StatusParts(line)) {
        const QByteArray lower = part.left(5).toLower();
        if (lower != "mpos:" && lower != "wpos:")
            continue;
        const QList<QByteArray> items = part.mid(5).split(',');
        if (items.size() <= 1)
            return;
        float v[4] = {owner->reportedX * owner->workspaceSign, owner->reportedY * owner->workspaceSign,
                      owner->reportedZ, owner->reportedA};
        for (int i = 0; i < items.size() && i < 4; ++i) {
            QByteArray item = items[i];
            if (item.endsWith('>'))
                item.chop(1);
            // A value that does not read keeps its starting value instead of rejecting the whole
            // report, unlike ParseAxisValues.
            bool ok = false;
            const float f = item.toFloat(&ok);
            if (ok)
                v[i] = f;
        }
        ReportPosition(v);
        return;
    }
}

// Maps each word's letter to the text behind it: "G1 X10 Y5" gives G to "1", X to "10" and Y to
// "5". Words must be separated by spaces, since "G1X10" becomes a single G entry. A repeated
// letter keeps its last value, letter case matters, and earlier contents of the map are dropped.
void ParseWordMap(const QByteArray &text, QMap<char, QByteArray> &map)
{
    map.clear();
    for (const QByteArray &token : text.split(' '))
        if (!token.isEmpty() && std::isalpha(uchar(token[0])))
            map[token[0]] = token.mid(1);
}
