/*
 * Checks the reading of a nested SVG layout in three stages: parsing one transform list,
 * collecting placements from an element tree, and reading a whole file with a report. Transforms
 * are judged by where they send points, with ExpectMaps, instead of by their matrix entries. Bad
 * input comes in two grades: an unsound element is skipped and reported while the rest is read,
 * but text that cannot be parsed is refused whole.
 */
#include "geometry/vector/NestLayoutReader.h"
#include "geometry/vector/SvgValues.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDomDocument>

namespace {

void ExpectMaps(const XForm &t, const Point2 &from, const Point2 &to)
{
    const Point2 got = t.Map(from);
    EXPECT_NEAR(got.x, to.x, 1e-4f);
    EXPECT_NEAR(got.y, to.y, 1e-4f);
}

// Matches part of a line, so the tests fix the telling words of a report and not its full wording.
bool ReportHas(const NestReadReport &r, const QString &part)
{
    for (const QString &line : r.skipped)
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

TEST(SvgTransform, ListsMapPoints)
{
    struct Case
    {
        const char *text;
        Point2 from, to;
    };
    // The number syntax is part of the cases: in "-2-3.5e1" the second minus starts a new number,
    // and in ".5.5" the second dot does. For "rotate(90 10 10)", (10, 0) lies (0, -10) from the
    // centre, which turns to (10, 0) and lands on (20, 10).
    const Case cases[] = {
        {"", {3, 4}, {3, 4}},
        {"translate(5)", {1, 1}, {6, 1}},
        {"scale(2,3)", {1, 1}, {2, 3}},
        {"scale(-2)", {1, 1}, {-2, -2}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90 10 10)", {10, 0}, {20, 10}},
        {"translate(10,0) rotate(90)", {1, 0}, {10, 1}}, // the last item applies first
        {"rotate(90),translate(10,0)", {1, 0}, {0, 11}},
        {" matrix(1 0 0 1 -2-3.5e1) ", {0, 0}, {-2, -35}},
        {"matrix(0,1,-1,0,.5.5)", {1, 0}, {0.5f, 1.5f}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        XForm t;
        QString error;
        ASSERT_TRUE(ParseSvgTransform(QString::fromLatin1(c.text), t, &error)) << qPrintable(error);
        ExpectMaps(t, c.from, c.to);
    }
    // Besides bad syntax and wrong argument counts, two entries overflow a float, whose limit is
    // about 3.4e38: 1e39 does so as a single number, and 1e38 times 1e38 only once the list is
    // multiplied out.
    for (const char *bad : {"translate(", "foo(1)", "scale()", "rotate(1,2)", "translate(1 2 3)",
                            "translate(1e39)", "matrix(1e38 0 0 1e38 0 0) scale(1e38)", "(1)"}) {
        SCOPED_TRACE(bad);
        // Starts from a recognisable value, so the dx check shows that a failed parse leaves the
        // output alone.
        XForm t = XForm::FromTranslation({7, 7});
        QString error;
        EXPECT_FALSE(ParseSvgTransform(QString::fromLatin1(bad), t, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(t.dx, 7.0f);
    }
}

TEST(NestLayoutReader, PlacementsOfTranslatedAndRotatedCopies)
{
    const QByteArray svg = R"svg(<?xml version="1.0"?>
<svg:svg xmlns:svg="http://www.w3.org/2000/svg" xmlns:n="urn:nest" transform="scale(2)">
  <svg:g transform="rotate(90)">
    <svg:g transform="translate(10,0)">
      <svg:path id="1" transform="translate(0,5)" d="M0 0h1"/>
    </svg:g>
  </svg:g>
  <svg:path id="2" transform="translate(20,30)" d="M0 0h1"/>
  <n:path id="3" transform="rotate(45 10 10)" d="M0 0h1"/>
  <svg:path id="4" d="M0 0h1"/>
  <svg:path d="M0 0h1"/>
  <svg:path id="first" d="M0 0h1"/>
  <svg:defs><svg:path id="5" d="M0 0h1"/></svg:defs>
  <svg:text><svg:path id="6"/></svg:text>
</svg:svg>)svg";
    QDomDocument doc;
    // Namespace processing is off, so tag names keep their prefixes and the collector meets names
    // such as "svg:path" and "n:path".
    ASSERT_TRUE(doc.setContent(svg, false));
    NestPlacements placements;
    NestReadReport report;
    CollectNestPlacements(doc.documentElement(), XForm::Identity, placements, &report);
    // No element carries id 0, so that key comes from paths without a numeric id. Ids 5 and 6,
    // inside defs and text, are left out without a report.
    EXPECT_EQ(placements.keys(), (QList<qint32>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(report.skipped.isEmpty());
    // Own transform, then the inner group's, the outer group's and the root's.
    ExpectMaps(placements[1], {1, 0}, {-10, 22});
    ExpectMaps(placements[2], {0, 0}, {40, 60});
    ExpectMaps(placements[3], {10, 10}, {20, 20});
    ExpectMaps(placements[3], {20, 10}, {20 + 14.142136f, 20 + 14.142136f});
    ExpectMaps(placements[4], {1, 1}, {2, 2});
}

TEST(NestLayoutReader, UnsoundFilesAreReadAsFarAsTheyAreSound)
{
    const QByteArray svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg">
  <path id="1" transform="translate(1,0)"/>
  <path id="1" transform="translate(2,0)"/>
  <path id="9" transform="translate(3,0)"/>
  <g transform="rotate(abc)"><path id="3" transform="translate(4,0)"/></g>
  <path id="2" transform="translate(1e39,0)"/>
  <path id="5" transform="scale(3)"/>
  <g transform="scale(1e30)"><path id="6" transform="scale(1e30)"/><path id="8"/></g>
  <g transform="translate(3e38)"><g transform="translate(3e38)"><path id="4"/></g></g>
  <g transform="scale(1e20)"><g transform="scale(1e20)"><path id="4"/></g></g>
</svg>)svg";
    NestPlacements placements;
    placements.insert(7, XForm::FromTranslation({1, 1})); // kept from an earlier read
    NestReadReport report;
    QString error;
    // Ids 2, 3, 4 and 6 are asked for but have no usable transform, and 9 is present but not asked
    // for. Id 7 is not asked for either, yet its earlier entry survives.
    ASSERT_TRUE(ReadNestedLayout(svg, {1, 2, 3, 4, 5, 6, 8}, placements, report, &error));
    EXPECT_EQ(placements.keys(), (QList<qint32>{1, 5, 7, 8}));
    EXPECT_EQ(placements[8].m11, 1e30f);
    // Sound transforms whose product is not: the element is skipped with a report.
    for (const XForm &t : placements)
        EXPECT_TRUE(FiniteXForm(t));
    // The three are path 6 (1e30 * 1e30), the inner translated group (3e38 + 3e38) and the inner
    // scaled group (1e20 * 1e20). Path 8 sits in the same group as 6 but adds no scale, so it
    // stays finite.
    EXPECT_EQ(std::count_if(report.skipped.begin(), report.skipped.end(),
                            [](const QString &line) { return line.contains("multiply past"); }),
              3);
    // Of two paths with the same id, the later one wins.
    EXPECT_EQ(placements[1].dx, 2.0f);
    EXPECT_TRUE(ReportHas(report, QStringLiteral("Id 1 appears again")));
    EXPECT_TRUE(ReportHas(report, QStringLiteral("Id 9 names no exported shape")));
    EXPECT_TRUE(ReportHas(report, QStringLiteral("rotate(abc)")));
    EXPECT_TRUE(ReportHas(report, QStringLiteral("translate(1e39,0)")));
    for (int id : {2, 3, 4, 6})
        EXPECT_TRUE(ReportHas(report, QStringLiteral("Shape %1 has no placement").arg(id)));

    // Refused whole, placements untouched: not XML, hostile depth.
    QByteArray deep = "<svg>";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    const QByteArray refused[] = {"<svg><path id='1'></svg>", "", deep};
    for (const QByteArray &bad : refused) {
        NestPlacements none;
        NestReadReport r;
        QString why;
        EXPECT_FALSE(ReadNestedLayout(bad, {}, none, r, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(none.isEmpty());
    }
    // Deep but bounded nesting still reads the paths it can reach.
    QByteArray nested = "<svg>";
    for (int i = 0; i < 150; ++i)
        nested += "<g transform='translate(1)'>";
    nested += "<path id='1'/>";
    for (int i = 0; i < 150; ++i)
        nested += "</g>";
    nested += "</svg>";
    NestPlacements some;
    NestReadReport r;
    // The id list is empty here and id 1 is still accepted, so an empty list does not turn ids
    // away. Each of the 150 groups adds 1 to dx.
    ASSERT_TRUE(ReadNestedLayout(nested, {}, some, r));
    ASSERT_TRUE(some.contains(1));
    EXPECT_NEAR(some[1].dx, 150.0f, 1e-3f);
}
