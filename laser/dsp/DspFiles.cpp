/*
 * Settles the name a job gets on the controller and reports a transfer's course to the user.
 * AskName starts from ProposedName, lets the user edit it and stores the answer in the current
 * project, so the next proposal begins with it. A TransferReport keeps references to the caller's
 * dialog, progress and flag, which must outlive it. Begin comes first, then Sent for each packet;
 * Finish, Fail and Cancel each lower the flag and set progress to -1.
 */
#include "laser/dsp/DspFiles.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "CoreGui/laser/TransferSound.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "laser/dsp/DspProgress.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace DspFiles {

QByteArray UpperLatin1(const QByteArray &name)
{
    QByteArray out = name;
    for (char &c : out) {
        const quint8 b = quint8(c);
        // 0xE9 becomes 0xC9 this way. 0xF7 is the division sign and 0xFF has its capital outside
        // Latin-1, so both stay as they are.
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
            c = char(b - 0x20);
    }
    return out;
}

QByteArray ProposedName(bool upperCase, const QByteArray &untitled, int maxLength)
{
    QByteArray name = RememberedName();
    if (name.isEmpty()) {
        const Project *project = CurrentProject();
        if (project && !project->filePath.isEmpty()) {
            name = QFileInfo(project->filePath).completeBaseName().toLocal8Bit();
            if (upperCase)
                name = UpperLatin1(name);
        }
    }
    // A remembered name can equal the placeholder too, so the test comes after both sources. The
    // cut below counts bytes, not characters.
    if (name.isEmpty() || name == untitled)
        name = DefaultName();
    return name.left(maxLength);
}

// Without a current project the name is dropped, and RememberedName goes on returning an empty
// array.
void RememberName(const QByteArray &name)
{
    if (Project *project = CurrentProject())
        project->controllerFileName = name;
}

QByteArray RememberedName()
{
    const Project *project = CurrentProject();
    return project ? project->controllerFileName : QByteArray();
}

QByteArray UpToZero(const QByteArray &name)
{
    const int zero = name.indexOf('\0');
    return zero < 0 ? name : name.left(zero);
}

// Each field is a remainder of the whole time: 65007 gives 1:05.007, and 3725042 gives
// 1:02:05.042.
QByteArray TimeText(qint64 t)
{
    const qint64 hours = t / 3600000;
    QString text;
    if (hours == 0) {
        const qint64 minutes = t / 60000;
        text = QString::asprintf("%d:%02d.%03d", int(minutes), int(t / 1000 - minutes * 60),
                                 int(t % 1000));
    } else {
        text = QString::asprintf("%d:%02d:%02d.%03d", int(hours), int(t / 60000 % 60),
                                 int(t / 1000 % 60), int(t % 1000));
    }
    return text.toLatin1();
}

bool AskName(Protocol *protocol, const NamePrompt &prompt, QByteArray &name)
{
    // What the caller passed in name is overwritten before the prompt opens, so it has changed
    // even when the user cancels; the project's remembered name has not.
    name = ProposedName(prompt.upperCase, QByteArray(prompt.untitled), prompt.maxLength);
    bool overwrite = true;
    if (!PromptTargetFilename(protocol,
                              QCoreApplication::translate(prompt.context, prompt.title),
                              QCoreApplication::translate(prompt.context, prompt.label.source,
                                                          prompt.label.comment),
                              prompt.maxLength, name, overwrite, false))
        return false;
    // The typed answer may be in any case, so it is normalised again before it is remembered; the
    // caller and the project end up with the same bytes.
    name = UpperLatin1(name).left(prompt.maxLength);
    RememberName(name);
    return true;
}

// Result 2 is the failure and 0 the success; any other value is passed back without telling the
// user anything.
int AfterUpload(Protocol *protocol, int result, Family family)
{
    if (result == 2) {
        PlayTransferErrorSound();
        ShowMessageBoxForProtocol(QCoreApplication::translate("RuidaProtocol", "Transfer failed"),
                                  QCoreApplication::translate("RuidaProtocol", "File transfer failed"),
                                  false, true);
    } else if (result == 0 && family == Family::TopWisdom) {
        protocol->PostMessage(QCoreApplication::translate("TopwisdomProtocol", "File upload succeeded"), 0);
    } else if (result == 0 && family == Family::Trocen) {
        protocol->PostMessage(QCoreApplication::translate("TrocenProtocol", "File upload succeeded"), 0);
    }
    return result;
}

TransferReport::TransferReport(Protocol *protocol, DspProgress &dialog, float &progress,
                               bool &flag, Family family, int valueEvery,
                               bool cancelButton)
    : protocol(protocol), dialog(dialog), progress(progress), flag(flag),
      family(family), valueEvery(valueEvery), cancelButton(cancelButton)
{
}

void TransferReport::Begin(qint64 total)
{
    size = total;
    sent = 0;
    packets = 0;
    // TopWisdom's texts are its own; Trocen shares Ruida's.
    const QString text = family == Family::TopWisdom
                             ? QCoreApplication::translate("TopWisdomProtocol", "Sending %1 KB")
                             : QCoreApplication::translate("RuidaProtocol", "Sending %1 KB");
    // The bar runs to 10000, which is why Sent multiplies its 0 to 1 progress by that number.
    dialog.Open(text.arg(double(size) / 1024.0, 0, 'f', 2),
                10000, cancelButton);
    progress = 0.0f;
    timer.start();
    flag = true;
}

void TransferReport::Sent(int jobBytes)
{
    sent += jobBytes;
    ++packets;
    // With 1000 of 4000 bytes sent this is 1 - 3000/4000 = 0.25, which puts the bar at 2500. A job
    // of size zero counts as complete, which also avoids the division.
    progress = size > 0 ? 1.0f - float(size - sent) / float(size) : 1.0f;
    // The label is renewed once in 128 packets. 1000 of 4000 bytes in 2000 ms make 500 bytes a
    // second, so the remaining 3000 take 6 seconds, shown as 0:06.
    if (packets % 128 == 0) {
        const double elapsed = double(qMax<qint64>(1, timer.elapsed()));
        const double rate = double(sent) / elapsed * 1000.0; // bytes a second
        const qint64 r = rate > 0.0 ? qint64(std::llround(double(size - sent) / rate)) : 0;
        const QString text = family == Family::TopWisdom
                                 ? QCoreApplication::translate("TopWisdomProtocol", "Sending %1 KB - %2:%3")
                                 : QCoreApplication::translate("RuidaProtocol", "Sending %1 KB - %2:%3");
        dialog.SetLabel(text.arg(double(size) / 1024.0, 0, 'g', 6)
                            .arg(r / 60)
                            .arg(r % 60, 2, 10, QLatin1Char('0')));
    }
    // valueEvery is a divisor and must not be zero.
    if (packets % valueEvery == 0)
        dialog.SetValue(int(progress * 10000.0f));
}

void TransferReport::Fail()
{
    flag = false;
    progress = -1.0f;
    protocol->PostMessage(QCoreApplication::translate("RuidaProtocol", "File send failed"), 0);
}

void TransferReport::Cancel()
{
    flag = false;
    progress = -1.0f;
    dialog.Close();
    protocol->PostMessage(QCoreApplication::translate("RuidaProtocol",
                                                      "The send was cancelled and the laser told to stop."),
                          0);
}

bool TransferReport::Cancelled() const
{
    return cancelButton && dialog.Cancelled();
}

void TransferReport::Finish()
{
    // At least 1 ms, so that a very quick transfer does not divide by zero. 2048 bytes in 500 ms
    // are reported as 2 KB @ 4.0 KB/s.
    const qint64 elapsed = qMax<qint64>(1, timer.elapsed());
    protocol->PostMessage(QCoreApplication::translate("RuidaProtocol",
                                                      "File send successful: %1 KB @ %2 KB/s")
                              .arg(size / 1024)
                              .arg(double(size) / 1024.0 * 1000.0 / double(elapsed), 0, 'f', 1),
                          0);
    dialog.Close();
    flag = false;
    progress = -1.0f;
}

} // namespace DspFiles
