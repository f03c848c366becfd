/*
 * Covers the text exchanged with an external file dialog and the decisions around it. A request is
 * turned into tagged lines and parsed back, and an answer arrives as bytes plus a filter index and
 * becomes an outcome with a list of paths. On the wire, paths use backslashes, while the program's
 * side uses forward slashes. Further tests check which answers are plausible for a mode, how a
 * saved name gets its suffix, and how two preferences select the kind of dialog.
 */
#include "core/platform/FileDialogRequest.h"
#include "core/prefs/FileDialogChoice.h"
#include "core/prefs/Prefs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTextCodec>

namespace {

struct RequestCase
{
    const char *name;
    FileDialogRequest request;
    QByteArray text;
};

// Each request must give exactly the listed bytes, and parsing those bytes must give a request
// that writes the same bytes again. The order of the tagged lines is therefore fixed as well.
TEST(FileDialogRequest, WrittenLineByLineForEachModeAndFilterShape)
{
    FileDialogRequest open;
    // Larger than 32 bits can hold, so a handle narrowed anywhere on the way would show up in the
    // H line.
    open.parentHandle = 123456789012ULL;
    open.mode = OpenFile;
    open.caption = QStringLiteral("Open Machine Settings");
    open.filters = QStringList{QStringLiteral("Machine Settings (*.kxset)")};
    open.directory = QStringLiteral("/home/me/Documents");

    // A copy of the first request, so the directory carries over and the same P line is expected.
    FileDialogRequest many = open;
    many.parentHandle = 0;
    many.mode = OpenFiles;
    many.caption = QStringLiteral("Import é");
    many.filters = QStringList{QStringLiteral("Images (*.png *.jpg)"), QStringLiteral("All files (*)")};
    many.filterIndex = 7; // out of range: passed on unchanged

    FileDialogRequest save = open;
    save.mode = SaveFile;
    save.caption = QStringLiteral("Save Project");
    // Spaces between patterns become semicolons. "No patterns" loses its last character, giving
    // "No pattern", and is written as "No;pattern". In "x (a" the only character after the bracket
    // is cut, which leaves an empty pattern.
    save.filters = QStringList{QStringLiteral("No patterns"), QStringLiteral("x (a")};
    save.filterIndex = 1;
    save.defaultSuffix = QStringLiteral("kxpt");
    save.defaultName = QStringLiteral("plate.kxpt");

    FileDialogRequest bare;
    bare.mode = SaveFile;

    const RequestCase cases[] = {
        {"open one", open,
         "KXDLG\nH:123456789012\nM:O\nO:S\nT:Open Machine Settings\n"
         "F:Machine Settings (*.kxset)|*.kxset\nI:0\nP:\\home\\me\\Documents\n"},
        {"open many", many,
         "KXDLG\nH:0\nM:O\nO:M\nT:Import \xC3\xA9\n"
         "F:Images (*.png *.jpg)|*.png;*.jpg|All files (*)|*\nI:7\nP:\\home\\me\\Documents\n"},
        // No "(": the whole text less its last character; "(" without ")": its last one cut.
        {"save", save,
         "KXDLG\nH:123456789012\nM:S\nT:Save Project\nE:kxpt\n"
         "F:No patterns|No;pattern|x (a|\nI:1\nP:\\home\\me\\Documents\nN:plate.kxpt\n"},
        {"bare", bare, "KXDLG\nH:0\nM:S\nT:\nF:\nI:0\nP:\n"},
    };
    for (const RequestCase &c : cases) {
        EXPECT_EQ(c.request.ToText(), c.text) << c.name;

        FileDialogRequest back;
        ASSERT_TRUE(FileDialogRequest::Parse(c.text, back)) << c.name;
        EXPECT_EQ(back.ToText(), c.text) << c.name;
        // Compared separately because equal text proves only the backslash form. The parsed
        // directory must be back in forward slashes.
        EXPECT_EQ(back.directory, c.request.directory) << c.name;
    }

    FileDialogRequest out;
    // A byte-order mark followed by a path is what an answer looks like, so it must not pass as a
    // request. The next line has the right header but lacks the mode, which is required.
    EXPECT_FALSE(FileDialogRequest::Parse("\xEF\xBB\xBF/home/me/a.svg\n", out));
    EXPECT_FALSE(FileDialogRequest::Parse("KXDLG\nT:no mode\n", out));
    // Carriage returns are accepted, and a mode alone is enough. The O line turns the open mode
    // into one for several files.
    EXPECT_TRUE(FileDialogRequest::Parse("KXDLG\r\nM:O\r\nO:M\r\n", out));
    EXPECT_EQ(out.mode, OpenFiles);
}

// Encoding the mark together with the text gives each codec its own form of it, such as EF BB BF
// for UTF-8 or FF FE for UTF-16LE.
QByteArray Encoded(const char *codec, const QString &text)
{
    const QString marked = QChar(QChar::ByteOrderMark) + text;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader); // the mark is written above
    return QTextCodec::codecForName(codec)->fromUnicode(marked.constData(), marked.size(), &state);
}

TEST(FileDialogAnswer, PathsIndexCancelAndNoAnswer)
{
    // Mixes the variations a reader must cope with: outer spaces, a carriage return, an empty line
    // and characters outside ASCII. Two clean paths must remain.
    const QString twoPaths = QStringLiteral("  \\home\\me\\Grüße\\a.svg \r\n\n\\home\\me\\b.svg\n");
    const QStringList expected{QStringLiteral("/home/me/Grüße/a.svg"), QStringLiteral("/home/me/b.svg")};

    FileDialogAnswer a = ReadFileDialogAnswer(twoPaths.toUtf8(), 2);
    EXPECT_EQ(a.outcome, FileDialogAnswer::Chosen);
    EXPECT_EQ(a.paths, expected);
    EXPECT_EQ(a.filterIndex, 2);

    // A byte-order mark selects the encoding.
    for (const char *codec : {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE"}) {
        a = ReadFileDialogAnswer(Encoded(codec, twoPaths), 0);
        EXPECT_EQ(a.paths, expected) << codec;
    }
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "e" is one.
    EXPECT_EQ(FileDialogAnswerText(expected), "\xEF\xBB\xBF\\home\\me\\Gr\xC3\xBC\xC3\x9F" "e\\a.svg\n\\home\\me\\b.svg\n");
    EXPECT_EQ(ReadFileDialogAnswer(FileDialogAnswerText(expected), 1).paths, expected);

    // A negative index means cancelled, even though the bytes still hold two paths. Those are
    // dropped.
    a = ReadFileDialogAnswer(twoPaths.toUtf8(), -1);
    EXPECT_EQ(a.outcome, FileDialogAnswer::Cancelled);
    EXPECT_TRUE(a.paths.isEmpty());

    // Reading back the request itself means that nobody replaced it with an answer. The index is
    // still handed through.
    a = ReadFileDialogAnswer("KXDLG\nH:0\nM:S\n", 3);
    EXPECT_EQ(a.outcome, FileDialogAnswer::Unanswered);
    EXPECT_TRUE(a.paths.isEmpty());
    EXPECT_EQ(a.filterIndex, 3);
    // The header marks the text as unanswered on any line and with spaces around it, even between
    // lines that look like paths.
    EXPECT_EQ(ReadFileDialogAnswer("\\a\n  KXDLG  \n\\b\n", 0).outcome, FileDialogAnswer::Unanswered);
}

// An opened file must exist, and only the mode for several files accepts more than one path. A
// path to save to may be new, but it must be absolute, lie in an existing folder and not be a
// folder itself.
TEST(FileDialogAnswer, ImpossibleAnswersAreRefused)
{
    const QString dir = kxtest::MakeTempFolder(QStringLiteral("answers"));
    const QString a = dir + QStringLiteral("/a.svg");
    const QString b = dir + QStringLiteral("/b.svg");
    kxtest::WriteFileBytes(a, "a");
    kxtest::WriteFileBytes(b, "b");

    EXPECT_TRUE(FileDialogAnswerPlausible({a}, OpenFile));
    EXPECT_TRUE(FileDialogAnswerPlausible({a, b}, OpenFiles));
    EXPECT_TRUE(FileDialogAnswerPlausible({dir + QStringLiteral("/new.kxpt")}, SaveFile));
    // An empty list is plausible, since it names nothing that could be wrong.
    EXPECT_TRUE(FileDialogAnswerPlausible({}, OpenFile));

    EXPECT_FALSE(FileDialogAnswerPlausible({a, b}, OpenFile));
    EXPECT_FALSE(FileDialogAnswerPlausible({a, b}, SaveFile));
    EXPECT_FALSE(FileDialogAnswerPlausible({dir + QStringLiteral("/missing.svg")}, OpenFiles));
    EXPECT_FALSE(FileDialogAnswerPlausible({QStringLiteral("a.svg")}, SaveFile));
    EXPECT_FALSE(FileDialogAnswerPlausible({dir}, SaveFile));
    EXPECT_FALSE(FileDialogAnswerPlausible({dir + QStringLiteral("/missing/x.kxpt")}, SaveFile));
    EXPECT_FALSE(FileDialogAnswerPlausible({dir + QStringLiteral("/x\x01y")}, SaveFile));
    // Decoders put the replacement character where bytes didn't fit the encoding, so a name
    // containing it can't be trusted to be the one chosen.
    EXPECT_FALSE(FileDialogAnswerPlausible({dir + QStringLiteral("/x") + QChar(QChar::ReplacementCharacter)}, SaveFile));
}

// A suffix listed in any of the filters is kept, whatever its case: "plate.jpg" stays although the
// project filter is active and the pattern reads "*.JPG". An unlisted one counts as part of the
// name, so "plate.svg" becomes "plate.svg.kxpt". With no default suffix, a filter of "*" or an
// index of -1 or 3, outside the list, leaves the name as it is.
TEST(FileDialogSavedName, SuffixCompletedAsTheFiltersSay)
{
    const QString dir = QDir::cleanPath(kxtest::MakeTempFolder(QStringLiteral("names")));
    const QStringList projects{QStringLiteral("Projects (*.kxpt *.kxpt2)"), QStringLiteral("Images (*.png *.JPG)"),
                               QStringLiteral("All files (*)")};
    struct Case
    {
        QString chosen;
        int filterIndex;
        QString defaultSuffix;
        QString result;
    } cases[] = {
        {"plate", 0, "kxpt", "plate.kxpt"},
        {"plate.", 0, "kxpt", "plate.kxpt"},
        {"plate.svg", 0, "kxpt", "plate.svg.kxpt"},
        {"PLATE.KXPT", 0, "kxpt", "PLATE.KXPT"},
        {"plate.kxpt2", 0, "kxpt", "plate.kxpt2"},
        {"plate.jpg", 0, "kxpt", "plate.jpg"},
        // Without a default suffix the chosen filter's first extension.
        {"plate", 1, "", "plate.png"},
        {"plate.svg", 1, "", "plate.svg.png"},
        {"plate.kxpt", 1, "", "plate.kxpt"},
        {"plate", 2, "", "plate"},
        {"plate", -1, "", "plate"},
        {"plate", 3, "", "plate"},
    };
    for (const Case &c : cases) {
        // The second path has no suffix either and must stay that way: only the first entry is
        // completed.
        QStringList paths{dir + QLatin1Char('/') + c.chosen, dir + QStringLiteral("/second")};
        CompleteSavedFileName(paths, SaveFile, projects, c.filterIndex, c.defaultSuffix);
        EXPECT_EQ(paths.value(0), dir + QLatin1Char('/') + c.result) << qPrintable(c.chosen) << ' ' << c.filterIndex;
        EXPECT_EQ(paths.value(1), dir + QStringLiteral("/second"));
    }
    QStringList opened{dir + QStringLiteral("/plate")};
    // When opening, the name has to match an existing file, so nothing is added.
    CompleteSavedFileName(opened, OpenFile, projects, 0, QStringLiteral("kxpt"));
    EXPECT_EQ(opened.constFirst(), dir + QStringLiteral("/plate"));
}

// Missing preferences act like the first row. Bypassing the system dialogs overrides the wish for
// the external dialog, so the two answers are never both true.
TEST(FileDialogChoice, TheTwoPreferencesChooseTheWay)
{
    EXPECT_TRUE(ExternalFileDialogWanted(nullptr));
    EXPECT_FALSE(QtDrawnFileDialogWanted(nullptr));
    Prefs prefs;
    const struct
    {
        bool bypass, useExternal, external, qtDrawn;
    } cases[] = {
        {false, true, true, false},
        {false, false, false, false},
        {true, true, false, true},
        {true, false, false, true},
    };
    for (const auto &c : cases) {
        prefs.BypassSystemDialogs = c.bypass;
        prefs.UseExternalFileDialog = c.useExternal;
        EXPECT_EQ(ExternalFileDialogWanted(&prefs), c.external) << c.bypass << c.useExternal;
        EXPECT_EQ(QtDrawnFileDialogWanted(&prefs), c.qtDrawn) << c.bypass << c.useExternal;
    }
}

} // namespace
