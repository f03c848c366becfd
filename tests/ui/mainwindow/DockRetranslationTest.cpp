// A language switch sets the texts of the docks and bars the window builds in code.
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/DesignToolsController.h"

#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/widgets/NumericFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Translates every text of the listed contexts into "[text]".
class Bracketing : public QTranslator
{
public:
    // A translator without a loaded file counts as empty, and Qt sends no language change when an
    // empty one is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        for (const char *c : {"VariableTextWidget", "QTextOptions", "ShapePropertiesWidget", "OriginWidget"})
            if (qstrcmp(context, c) == 0)
                return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
        // A single text of the main window is enough to cover the red light box; the window's
        // other texts keep their source wording.
        if (qstrcmp(context, "MainWindow") == 0 && qstrcmp(source, "Enable Red Light") == 0)
            return QStringLiteral("[Enable Red Light]");
        // A null string means "no translation here", so Qt falls back to the source text.
        return QString();
    }
};

} // namespace

TEST(DockRetranslation, DocksAndBarsFollowTheLanguage)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    // These panels are reached through pointers below, so the test stops here if one was not
    // built.
    ASSERT_TRUE(w.Host().DesignTools().VariableTextPanel() && w.Host().EditBar().TextOptions() && w.Host().Properties().ShapeProperties() && w.Host().EditBar().EditOriginWidget());
    Bracketing language;
    QCoreApplication::installTranslator(&language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange); // reaches every window
    EXPECT_EQ(w.Host().DesignTools().VariableTextPanel()->pbPrev->text(), QStringLiteral("[Previous]"));
    EXPECT_EQ(w.Host().DesignTools().VariableTextPanel()->pbPrev->toolTip(), QStringLiteral("[Go to the previous page of entries]"));
    EXPECT_EQ(w.Host().DesignTools().VariableTextPanel()->windowTitle(), QStringLiteral("[Variable Text]"));
    EXPECT_EQ(w.Host().EditBar().TextOptions()->cbBold->text(), QStringLiteral("[Bold]"));
    EXPECT_EQ(w.Host().EditBar().TextOptions()->cbHAlign->itemText(1), QStringLiteral("[Middle]"));
    EXPECT_EQ(w.Host().Properties().ShapeProperties()->windowTitle(), QStringLiteral("[Shape Properties]"));
    // OriginWidget is among the bracketed contexts, so a title set while retranslating would show
    // up here.
    EXPECT_EQ(w.Host().EditBar().EditOriginWidget()->findChild<QGroupBox *>(QStringLiteral("grpOrigin"))->title(), QString())
        << "the tool bar's origin widget stays without a title";
    EXPECT_EQ(w.Host().GalvoSetup().RedLightBox()->text(), QStringLiteral("[Enable Red Light]"));
    // Taking the translator out announces another language change, which has to restore the source
    // texts. It also happens while the translator still exists.
    QCoreApplication::removeTranslator(&language);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(w.Host().DesignTools().VariableTextPanel()->pbPrev->text(), QStringLiteral("Previous"));
    // Reading the same row as before shows that the entries were renamed in place, with their
    // order kept.
    EXPECT_EQ(w.Host().EditBar().TextOptions()->cbHAlign->itemText(1), QStringLiteral("Middle"));
    EXPECT_EQ(w.Host().EditBar().TextOptions()->cbBold->text(), QStringLiteral("Bold"));
}
