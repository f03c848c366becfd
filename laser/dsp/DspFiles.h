#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class DspProgress;
class Protocol;

// What the three DSP families share about the job files a controller keeps.
namespace DspFiles {

// Proposed when no usable name is at hand.
inline QByteArray DefaultName() { return QByteArrayLiteral("KERFXPRT"); }
// Latin-1 upper case, byte by byte.
QByteArray UpperLatin1(const QByteArray &name);
// The project's remembered controller file name; else the base name of its file path
// (upper-cased when asked) in the local 8-bit encoding; "<untitled>" in the given spelling
// or nothing gives the default. Cut to maxLength bytes.
QByteArray ProposedName(bool upperCase, const QByteArray &untitled, int maxLength);
void RememberName(const QByteArray &name);
QByteArray RememberedName();
// A name up to its first zero byte.
QByteArray UpToZero(const QByteArray &name);
// "%d:%02d.%03d" below an hour, "%d:%02d:%02d.%03d" from one hour on.
QByteArray TimeText(qint64 ms);

// The prompt for the name a job is stored under on the controller: the texts' translation
// context, title and label (written with QT_TRANSLATE_NOOP so that they are found), how long
// a name may be, the placeholder name in the family's spelling, and whether a project's file
// name is proposed upper-cased.
struct NamePrompt
{
    struct Text
    {
        const char *source;
        const char *comment;
    };
    const char *context;
    const char *title;
    Text label;
    int maxLength;
    const char *untitled;
    bool upperCase;
};
// The proposed name (see ProposedName) offered without an overwrite choice; the answer
// upper-cased, cut to length and remembered. false when the user cancelled.
bool AskName(Protocol *protocol, const NamePrompt &prompt, QByteArray &name);

// Whose transfer it is: each family's texts are in its own translation context.
enum class Family { Ruida, TopWisdom, Trocen };

// After an upload: a failure sounds and says "Transfer failed"; success posts "File upload
// succeeded" (but for Ruida, whose caller says more). Returns the result.
int AfterUpload(Protocol *protocol, int result, Family family);

// The progress reporting of a transfer: dialog, transfer progress and the family's
// transfer flag, the thinned dialog updates and the closing message.
class TransferReport
{
public:
    TransferReport(Protocol *protocol, DspProgress &dialog, float &progress, bool &flag,
                   Family family, int valueEvery, bool cancelButton);
    void Begin(qint64 size);
    void Sent(int jobBytes);
    void Fail();
    // The user cancelled the send from the dialog: says so, as Fail does for a failure.
    void Cancel();
    bool Cancelled() const;
    void Finish();

private:
    Protocol *protocol;
    DspProgress &dialog;
    float &progress;
    bool &flag;
    Family family;
    int valueEvery;
    bool cancelButton;
    qint64 size = 0;
    qint64 sent = 0;
    int packets = 0;
    QElapsedTimer timer;
};

} // namespace DspFiles
