// Job files of the Vantorex 3, kept in "/jobs" on its controller.
#include "laser/vantorex/Protocol_Vantorex.h"

#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "CoreGui/laser/DeviceFileName.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

// Captures the console's reply to "ls". False means that no listing was obtained; true with an
// empty list means that there are no usable jobs.
bool Protocol_Vantorex3::ListFiles(ControllerFileList &files, int)
{
    // Cleared before the first return, so a failed call leaves no old entries with the caller.
    files.clear();
    if (!thread)
        return false;
    QByteArray text;
    if (!CaptureReply(QByteArrayLiteral("ls /jobs\n"), text))
        return false; // a listing cut short by the time-out is no listing
    qCDebug(lcKerfXpert).noquote() << "Captured:\n" << text << text.toHex();
    // A directory that cannot be opened counts as empty, not as an error; UploadJob sends the
    // mkdir for it.
    if (text.startsWith("Could not open directory"))
        return true;
    for (QByteArray line : text.split('\n')) {
        // Trimming also removes a carriage return left by the split, which would make the suffix
        // test fail.
        line = line.trimmed();
        if (line.isEmpty() || !line.endsWith(".gcode"))
            continue;
        // Takes off the six characters of ".gcode": "CUBE.gcode" is listed as "CUBE", and
        // JobCommand adds the ending again.
        line.chop(6);
        // A name the device lists but that cannot be named in a command is not offered.
        if (IsPlainDeviceFileName(line))
            files.append({line, QByteArray()});
    }
    return true;
}

bool Protocol_Vantorex3::JobCommand(const char *verb, const QByteArray &name)
{
    // The name becomes part of a console line, so it is checked before any text is built.
    if (!IsPlainDeviceFileName(name)) {
        PostMessage(QCoreApplication::translate("Vantorex3Protocol",
                                                "Not a usable file name: %1")
                        .arg(QString::fromLocal8Bit(name)),
                    2);
        return false;
    }
    // With "rm" and "CUBE" this sends "rm /jobs/CUBE.gcode".
    return SendRawCommand(QByteArray(verb) + " /jobs/" + name + ".gcode\n", true);
}

// Expects the name as ListFiles gives it, without path or ending.
bool Protocol_Vantorex3::RunFileByName(const QString &name)
{
    return JobCommand("M23", name.toLocal8Bit());
}

bool Protocol_Vantorex3::DeleteFileByName(const QString &name)
{
    return JobCommand("rm", name.toLocal8Bit());
}

bool Protocol_Vantorex3::RunFileByIndex(int index)
{
    ControllerFileList files;
    // The listing has to come first in this condition, as the size is only known after it. The
    // index counts the names ListFiles keeps, not the lines the device sent.
    if (!ListFiles(files, 0) || index < 0 || index >= files.size())
        return false;
    return JobCommand("M23", files[index].name);
}

// Each call lists the directory anew, so after a deletion an index from an earlier listing may
// mean another file.
bool Protocol_Vantorex3::DeleteFileByIndex(int index)
{
    ControllerFileList files;
    if (!ListFiles(files, 0) || index < 0 || index >= files.size())
        return false;
    return JobCommand("rm", files[index].name);
}

// Stops at the first command that fails; files removed before it stay removed. Names that
// ListFiles leaves out are not touched, and an empty listing counts as success.
bool Protocol_Vantorex3::DeleteAllFiles()
{
    ControllerFileList files;
    if (!ListFiles(files, 0))
        return false;
    for (const ControllerFile &f : files)
        if (!JobCommand("rm", f.name))
            return false;
    return true;
}

// Returns 0 when done, 1 when the prompt is not completed, and 2 for a refused name or a failed
// transfer or start.
int Protocol_Vantorex3::UploadJob(const QByteArray &bytes, int, int startAfter)
{
    Project *project = CurrentProject();
    QByteArray name = project ? project->controllerFileName : QByteArray();
    // Used only when the project has no stored name yet: "coasters2.job" becomes "COASTERS2", and
    // the cut below makes it "COASTERS".
    if (name.isEmpty() && project && !project->filePath.isEmpty())
        name = QFileInfo(project->filePath).completeBaseName().toUpper().toLocal8Bit();
    if (name.isEmpty() || name == "<Untitled>")
        name = QByteArrayLiteral("KerfXpert");
    name = name.left(8);
    bool overwrite = true;
    if (!PromptTargetFilename(this,
                              QCoreApplication::translate("Vantorex3Protocol",
                                                          "Enter a name for the target file"),
                              QCoreApplication::translate("RuidaProtocol", "Filename: ",
                                                          "enter filename prompt"),
                              50, name, overwrite, false))
        return 1;
    // Checked after the prompt, since the name can come back changed.
    if (!IsPlainDeviceFileName(name)) {
        PostMessage(QCoreApplication::translate("Vantorex3Protocol", "Not a usable file name: %1")
                        .arg(QString::fromLocal8Bit(name)),
                    2);
        return 2;
    }
    // Stored only once it has passed the check, so the next upload can suggest it.
    if (project)
        project->controllerFileName = name;
    const QByteArray file = name + ".gcode";
    // The result is not looked at, so a directory that already exists does not stop the upload.
    SendRawCommand(QByteArrayLiteral("mkdir /jobs\n"), true);
    QByteArray text = "upload /jobs/" + file + '\n' + bytes;
    // Ctrl-Z tells the console that the uploaded data ends here.
    text += char(26);
    text += '\n';
    if (!SendConfirmed(text)) {
        PostMessage(QStringLiteral("KX: Upload failed"), 2);
        return 2;
    }
    WaitProcessingEvents(2000);
    // A failed start also gives 2, although the file is on the controller by then.
    if (startAfter && !SendRawCommand("M23 /jobs/" + file + '\n', true))
        return 2;
    return 0;
}
