#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>


// How a file dialog is used; passed around as an int.
enum FileDialogMode : int {
    OpenFile = 0,  // one existing file
    OpenFiles = 1, // one or more existing files
    SaveFile = 2,
};

// The request that the application hands to the external file-dialog program, and its
// text form: "KXDLG", then "H:", "M:" ("O:"), "T:", "E:", "F:", "I:", "P:", "N:" lines,
// UTF-8 without byte-order mark, each ended by a line feed. The folder is written with
// backslashes.
struct FileDialogRequest
{
    quint64 parentHandle = 0;
    FileDialogMode mode = OpenFile;
    QString caption;
    QString defaultSuffix;
    QStringList filters; // Qt name filters: "Description (*.a *.b)"
    int filterIndex = 0;
    QString directory; // forward slashes
    QString defaultName;

    QByteArray ToText() const;
    // Reads a request written by ToText (line feeds or CR LF). False when the text does not
    // begin with the header line or names no mode.
    static bool Parse(const QByteArray &text, FileDialogRequest &out);
};

// The header line that starts a request; an answer file still beginning with it is no answer.
extern const char kFileDialogHeader[];

// The pattern list of a name filter: the text after its first "(" (the whole text when
// there is none) without its last character.
QString FileDialogFilterPatterns(const QString &filter);
// The extensions a filter lists: patterns with blanks made ";", "*." removed, split at ";".
QStringList FileDialogFilterExtensions(const QString &filter);

// What the program's answer file says, read with the program's exit code.
struct FileDialogAnswer
{
    enum Outcome { Chosen, Cancelled, Unanswered };
    Outcome outcome = Cancelled;
    QStringList paths; // forward slashes, in the order written
    int filterIndex = -1;
};

// A negative exit code is a cancel (the file is not read). Otherwise the text is decoded as
// a QTextStream does by default (a byte-order mark selects UTF-8, -16 or -32, else the
// local 8-bit encoding); lines are trimmed and empty ones skipped; a line "KXDLG" means
// unanswered; every other line is one path with backslashes turned into "/". The filter
// index is the exit code.
FileDialogAnswer ReadFileDialogAnswer(const QByteArray &text, int exitCode);
// The program's side: one path per line with backslashes, UTF-8 with a byte-order mark.
QByteArray FileDialogAnswerText(const QStringList &paths);

// False for an answer that no dialog of the mode could have given: a path that is not
// absolute or holds control or replacement characters, more than one path for a single
// file, an open path that is not an existing file, or a save path whose folder is missing.
bool FileDialogAnswerPlausible(const QStringList &paths, FileDialogMode mode);

// Completes the first chosen path of a save: with a default suffix it is appended unless
// the path already carries it or a suffix that one of the filters lists; without one, the
// chosen filter's first extension is appended to a path without suffix or with a suffix no
// filter lists. Wildcard extensions ("*") are never appended.
void CompleteSavedFileName(QStringList &paths, FileDialogMode mode, const QStringList &filters,
                           int filterIndex, const QString &defaultSuffix);
