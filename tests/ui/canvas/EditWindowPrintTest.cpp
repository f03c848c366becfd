#include "CanvasFixture.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int Dpi = 254; // 10 pixels per millimetre

struct Ink
{
    QRect box;      // dark pixels of the page, in pixels at Dpi
    QSize page;
};

// Prints the project to an A4 PDF with 10 mm margins and reads it back with pdftoppm.
bool PrintAndRasterise(EditWindow &canvas, Ink &ink)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (exe.isEmpty())
        return false;
    const QString dir = kxtest::MakeTempFolder(QStringLiteral("print"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir + QStringLiteral("/design.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    EXPECT_TRUE(canvas.PrintTo(printer, false));
    QProcess p;
    p.start(exe, {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"),
                  QStringLiteral("-png"), QStringLiteral("-singlefile"), dir + QStringLiteral("/design.pdf"),
                  dir + QStringLiteral("/page")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QImage page(dir + QStringLiteral("/page.png"));
    EXPECT_FALSE(page.isNull());
    ink.page = page.size();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink.box |= QRect(x, y, 1, 1);
    return true;
}

} // namespace

// A design smaller than the page prints at true size, centred; a larger one is scaled
// down to fit the printable area.
TEST(EditWindowPrint, PrintsAtTrueSizeCentredOrScaledToFit)
{
    struct Case
    {
        float w, h;
        double expectW, expectH; // millimetres on paper
    };
    // A4 is 210 x 297 mm; 190 x 277 mm lie inside the margins.
    for (const Case &c : {Case{100, 100, 100, 100}, Case{50, 30, 50, 30}, Case{380, 100, 190, 50}}) {
        CanvasEnvironment env;
        env.Add(CanvasEnvironment::Polygon({{20, 20}, {20 + c.w, 20}, {20 + c.w, 20 + c.h}, {20, 20 + c.h}}),
                &env.cut);
        EditWindow &canvas = env.Canvas();
        const float zoom = canvas.View().zoom;
        Ink ink;
        if (!PrintAndRasterise(canvas, ink))
            GTEST_SKIP() << "pdftoppm is not installed";
        const double pxPerMm = Dpi / 25.4;
        ASSERT_FALSE(ink.box.isEmpty());
        EXPECT_NEAR(ink.page.width() / pxPerMm, 210, 0.5);
        // Outer edges of a line about one device pixel wide.
        EXPECT_NEAR(ink.box.width() / pxPerMm, c.expectW, 0.3) << c.w;
        EXPECT_NEAR(ink.box.height() / pxPerMm, c.expectH, 0.3) << c.w;
        EXPECT_NEAR(ink.box.center().x() / pxPerMm, 105, 0.3);
        EXPECT_NEAR(ink.box.center().y() / pxPerMm, 148.5, 0.3);
        // The screen view is back as it was.
        EXPECT_EQ(canvas.View().zoom, zoom);
    }
}

TEST(EditWindowPrint, NothingToPrintIsRefused)
{
    CanvasEnvironment env;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(kxtest::MakeTempFolder() + QStringLiteral("/empty.pdf"));
    EXPECT_FALSE(env.Canvas().PrintTo(printer, true));
}
