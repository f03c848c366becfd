#pragma once

#include "core/platform/FileDialogRequest.h"

#include <QString>
#include <QStringList>

// Runs the external file-dialog program for one request. The request goes into an exchange
// file made for this call alone: an unpredictable name, created exclusively and readable
// only by the user, in the user's runtime folder when there is one (else the temporary
// folder). The program gets the file's path as its only argument, replaces the file's
// content with one chosen path per line and exits with the chosen filter's index, or with
// a negative code (255 and above 127 here: exit codes are unsigned bytes) on cancel. While
// it runs, events keep being processed every 20 ms. The file is removed afterwards.
struct ExternalFileDialogResult
{
    // FallBack: the program was missing, could not start, failed, crashed, left the request
    // unanswered or answered with something no dialog gives; show the in-process dialog.
    enum Outcome { Chosen, Cancelled, FallBack };
    Outcome outcome = FallBack;
    QStringList paths;
    int filterIndex = 0; // the request's index unless the program's exit code replaced it
};

ExternalFileDialogResult RunExternalFileDialog(const QString &program, const FileDialogRequest &request);

// The program beside the executable: ApplicationFolder() + "/KXFileDialog", unless another
// path was set (tests point it at a stand-in; an empty path restores the default).
QString FileDialogProgramPath();
void SetFileDialogProgramPath(const QString &path);

// Exit code of the program as a signed byte: 255 is -1.
int FileDialogExitCode(int rawExitCode);

// The folder the exchange file goes into: $XDG_RUNTIME_DIR when it is a folder of ours that
// no one else may write, else the temporary folder.
QString FileDialogExchangeFolder();
