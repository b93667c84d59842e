/*
 * Tests report layout with a fake text measure: ten dots per character at 254 dpi, so every
 * position, width and page count can be checked by hand. The helpers build page metrics, fill a
 * sample decoder's user codes, and hand the report content to LayOutReport. The tests then read
 * back the page count, the header and stamp of each page, and the placed cells with their origins
 * and clip rectangles. Other tests cover margin conversion, the refusals, and the check of margin
 * text.
 */
#include "report/ReportPaging.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

// At 254 dots per inch a millimetre is ten dots; every character is ten dots wide and a line
// ten dots high, so positions can be worked out by hand.
constexpr int Dpi = 254;
// Each line is one row, so a page height of 300 dots holds 30 lines.
constexpr int LineHeight = 10;
// Counts characters rather than measuring glyphs, so a string of n characters is exactly 10 * n
// dots wide.
int TextWidth(const QString &text) {
  return 10 * static_cast<int>(text.size());
}

// The printable size is the paper less the offset on both sides, so the unprintable border is the
// same on opposite edges.
TPageMetrics Page(int width, int height, int offsetLeft = 0, int offsetTop = 0) {
  return {Dpi, Dpi, width, height, width - 2 * offsetLeft, height - 2 * offsetTop, offsetLeft, offsetTop};
}
// Zero margins put the text at the printable area's own top-left corner.
constexpr TMarginsMm NoMargins{0, 0, 0, 0};

// Gives users 0 to codes - 1 the codes "100", "101" and so on; every other user keeps the sample's
// configuration.
TDecoderConfiguration WithCodes(TSampleDecoder decoder, int codes) {
  TDecoderConfiguration config = decoder.Configuration();
  for (int i = 0; i < codes; ++i)
    config.UserCodes[static_cast<std::size_t>(i)].Code = std::to_string(100 + i);
  return config;
}

// Uses default sections unless given; the tests below show the defaults print the settings and
// only users that have a code.
TPagedReport LayOut(const TDecoderConfiguration &config, const TPageMetrics &page,
                    const TMarginsMm &margins = NoMargins, TReportSections sections = {}) {
  return LayOutReport(ReportContent(config, sections), page, margins, LineHeight, TextWidth);
}

// Counts rows as runs of cells with the same y, which relies on LayOutReport emitting cells row by
// row from the top.
int CellRows(const TReportPage &page) {
  int rows = 0;
  int lastY = -1;
  for (const TPlacedText &cell : page.Cells)
    if (cell.Origin.y() != lastY) {
      ++rows;
      lastY = cell.Origin.y();
    }
  return rows;
}

// 305 dots give 30 whole lines; the title and the empty line take two, which leaves 28 for rows.
TEST(ReportPaging, TwentyOneRowsFitOnePageOfThirtyLines) {
  const TDecoderConfiguration config = WithCodes(Qor1Series3, 2);
  // The width of 2000 dots is wide enough that no cell is cut.
  const TPagedReport report = LayOut(config, Page(2000, 305));
  ASSERT_TRUE(report);
  EXPECT_EQ(report.LinesPerPage, 30);
  EXPECT_EQ(report.PageCount, 1);
  ASSERT_EQ(report.Pages.size(), 1u);
  EXPECT_EQ(report.Pages[0].Header.Text, "QOR Settings & Users - Page 1 of 1");
  EXPECT_EQ(CellRows(report.Pages[0]), 21);
  // The title, an empty line, then the first row.
  EXPECT_EQ(report.Pages[0].Header.Origin, QPoint(0, 0));
  EXPECT_EQ(report.Pages[0].Cells[0].Text, "Decoder");
  EXPECT_EQ(report.Pages[0].Cells[0].Origin, QPoint(0, 2 * LineHeight));
}

TEST(ReportPaging, FiftySevenRowsAtTwentyEightAPageMakeThreePages) {
  // 20 settings rows, one headings row and 36 users need 57 rows; 28 fit on each 30-line page.
  const TDecoderConfiguration config = WithCodes(Qor2Series3, 36); // 20 + 1 + 36 rows
  const TPagedReport report = LayOut(config, Page(2000, 300));
  ASSERT_TRUE(report);
  ASSERT_EQ(report.Pages.size(), 3u);
  EXPECT_EQ(report.PageCount, 3);
  // Pages 2 and 3 begin with the user headings again: 20 + 1 + 7, 1 + 27, 1 + 2.
  const int rows[] = {28, 28, 3};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(report.Pages[i].Header.Text, QStringLiteral("QOR Settings & Users - Page %1 of 3").arg(i + 1));
    EXPECT_EQ(CellRows(report.Pages[i]), rows[i]);
    EXPECT_EQ(report.Pages[i].Cells.front().Origin.y(), 2 * LineHeight);
    EXPECT_EQ(report.Pages[i].Cells.back().Origin.y(), (1 + rows[i]) * LineHeight);
  }
  // User 007 follows the headings on page 2.
  EXPECT_EQ(report.Pages[1].Cells.front().Text, "User");
  // Cells 0 to 3 are the headings, so cell 4 is the first user; page 1 held users 000 to 006.
  EXPECT_EQ(report.Pages[1].Cells[4].Text, "007");
  // Page 2 held users 007 to 033, so page 3 starts at 034.
  EXPECT_EQ(report.Pages[2].Cells[4].Text, "034");
}

TEST(ReportPaging, AllUsersOfAQOR2Series3Fill821Rows) {
  const TDecoderConfiguration config = WithCodes(Qor2Series3, 0);
  // The third section flag lists every user, with or without a code, which gives 800 users here.
  const TPagedReport report = LayOut(config, Page(2000, 300), NoMargins, {true, true, true});
  ASSERT_TRUE(report);
  // Page 1 holds 20 settings rows, the headings and users 000 to 006; every further page the
  // headings and 27 users: 7 + 29 * 27 = 790 users on 30 pages, the last 10 on page 31.
  EXPECT_EQ(report.PageCount, 31);
  int rows = 0;
  for (const TReportPage &page : report.Pages)
    rows += CellRows(page);
  // Each page after the first repeats the headings, which adds 30 rows to the 821.
  EXPECT_EQ(rows, 821 + 30);
  EXPECT_EQ(report.Pages.back().Cells.front().Text, "User");
  EXPECT_EQ(report.Pages.back().Cells[4].Text, "790");
}

TEST(ReportPaging, OnlyUserCodesPrintsTheUsersTitleAndStartsWithTheUserHeader) {
  const TDecoderConfiguration config = WithCodes(Qor1Series2, 1);
  const TPagedReport report = LayOut(config, Page(2000, 300), NoMargins, {false, true, false});
  ASSERT_TRUE(report);
  EXPECT_EQ(report.Pages[0].Header.Text, "QOR Users - Page 1 of 1");
  // Four heading cells and four cells for the one user with a code.
  ASSERT_EQ(report.Pages[0].Cells.size(), 8u);
  EXPECT_EQ(report.Pages[0].Cells[0].Text, "User");
  EXPECT_EQ(report.Pages[0].Cells[0].Origin.y(), 2 * LineHeight);
  EXPECT_EQ(report.Pages[0].Cells[4].Text, "000");
}

TEST(ReportPaging, DefaultMarginsPutTheHeaderTenMillimetresFromThePaperEdges) {
  const TPageMetrics page = Page(2100, 2970, 40, 45); // offsets 4 and 4.5 mm
  // TMarginsMm{} gives margins of 10 mm, which is 100 dots at this resolution.
  const TPagedReport report = LayOut(WithCodes(Qor1Series3, 0), page, TMarginsMm{});
  ASSERT_TRUE(report);
  const QPoint header = report.Pages[0].Header.Origin;
  // Origins are relative to the printable area, so adding the offset gives the distance from the
  // paper edge.
  EXPECT_EQ(header.x() + page.OffsetLeft, 100);
  EXPECT_EQ(header.y() + page.OffsetTop, 100);
}

TEST(ReportPaging, ATopMarginBelowTwiceTheOffsetPutsTheHeaderAtTheOffset) {
  const TPageMetrics page = Page(2100, 2970, 50, 50);
  // Margins are given as top, bottom, left, right; the top margin of 8 mm (80 dots) and the left
  // of 9 mm (90 dots) are both under 100 dots, twice the 50-dot offset.
  const TPagedReport report = LayOut(WithCodes(Qor1Series3, 0), page, TMarginsMm{8, 10, 9, 10});
  ASSERT_TRUE(report);
  EXPECT_EQ(report.Area.TopEdge, 50);
  EXPECT_EQ(report.Area.LeftEdge, 50);
  EXPECT_EQ(report.Pages[0].Header.Origin, QPoint(50, 50));
  // The header is clipped to one line across the whole print width.
  EXPECT_EQ(report.Pages[0].Header.Clip, QRect(50, 50, report.Area.PrintWidth, LineHeight));
}

TEST(ReportPaging, BottomAndRightMarginsCountFromThePaperEdgesWithinThePrintableArea) {
  const TPageMetrics page = Page(2100, 2970, 40, 40);
  // TextAreaFor works out the text area without laying out a report.
  const TTextArea area = TextAreaFor(page, TMarginsMm{10, 10, 10, 10});
  // With 40-dot offsets and 10 mm margins, the text ends 100 dots above the paper's bottom edge
  // and 100 dots left of its right edge.
  EXPECT_EQ(page.OffsetTop + area.TopEdge + area.PrintHeight, 2970 - 100);
  EXPECT_EQ(page.OffsetLeft + area.LeftEdge + area.PrintWidth, 2100 - 100);
  // A margin thinner than the unprintable border ends the text at the printable area.
  const TTextArea thin = TextAreaFor(page, TMarginsMm{10, 1, 10, 2});
  EXPECT_EQ(thin.TopEdge + thin.PrintHeight, page.PrintableHeight);
  EXPECT_EQ(thin.LeftEdge + thin.PrintWidth, page.PrintableWidth);
}

TEST(ReportPaging, FractionalAndEmptyMarginsConvertToWholeDots) {
  EXPECT_DOUBLE_EQ(MarginFromText("12.5"), 12.5);
  EXPECT_DOUBLE_EQ(MarginFromText(""), 0);
  EXPECT_DOUBLE_EQ(MarginFromText("7."), 7);
  // The result is mm / 25.4 * dpi, truncated toward zero.
  EXPECT_EQ(MillimetresToDots(12.5, 600), 295); // 295.27 truncated
  EXPECT_EQ(MillimetresToDots(10, 600), 236);   // 236.22 truncated
  EXPECT_EQ(MillimetresToDots(12.5, Dpi), 125);
  const TPagedReport report = LayOut(WithCodes(Qor1Series3, 0), Page(2100, 2970),
                                     TMarginsMm{MarginFromText(""), 0, MarginFromText("12.5"), 0});
  ASSERT_TRUE(report);
  EXPECT_EQ(report.Pages[0].Header.Origin, QPoint(125, 0));
}

// Name labels the generated test; Refusal is the reason LayOutReport is expected to report.
struct TRefusalCase {
  const char *Name;
  TPageMetrics Page;
  TMarginsMm Margins;
  TReportSections Sections;
  TReportRefusal Refusal;
};

class ReportRefusals : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(ReportRefusals, LayNothingOut) {
  const TRefusalCase &c = GetParam();
  // Five users with codes, so every case has rows to place unless its sections leave nothing to
  // print.
  const TPagedReport report = LayOut(WithCodes(Qor2Series3, 5), c.Page, c.Margins, c.Sections);
  EXPECT_EQ(report.Refusal, c.Refusal);
  // A refused layout has no pages at all, not merely empty ones.
  EXPECT_TRUE(report.Pages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRefusals,
    ::testing::Values(
        TRefusalCase{"NoSection",
                     Page(2100, 2970),
                     TMarginsMm{},
                     {false, false, true},
                     TReportRefusal::NothingToPrint},
        // Nothing to print is told first, even when the margins are impossible too.
        TRefusalCase{"NoSectionBadMargins",
                     Page(2100, 2970),
                     TMarginsMm{300, 0, 0, 0},
                     {false, false, false},
                     TReportRefusal::NothingToPrint},
        TRefusalCase{
            "NoWidth", Page(2100, 2970), TMarginsMm{10, 10, 110, 100}, {}, TReportRefusal::NoPrintableArea},
        TRefusalCase{
            "NoHeight", Page(2100, 2970), TMarginsMm{200, 97, 10, 10}, {}, TReportRefusal::NoPrintableArea},
        TRefusalCase{"TwoLines", Page(2100, 29), NoMargins, {}, TReportRefusal::NoPrintableArea},
        TRefusalCase{"NegativeHeight",
                     Page(2100, 2970),
                     TMarginsMm{9999, 0, 0, 0},
                     {},
                     TReportRefusal::NoPrintableArea}),
    CaseName);

TEST(ReportPaging, ThreeLinesAPagePrintOneRowAPage) {
  const TPagedReport report =
      LayOut(WithCodes(Qor1Series2, 0), Page(2100, 30), NoMargins, {true, false, false});
  ASSERT_TRUE(report);
  // The settings section of this sample has 14 rows, one on each page, with no headings repeated.
  EXPECT_EQ(report.PageCount, 14);
  ASSERT_EQ(report.Pages.size(), 14u);
  EXPECT_EQ(report.Pages[13].Header.Text, "QOR Settings - Page 14 of 14");
}

TEST(ReportPaging, CellsAreClippedAtTheNextColumnOrTheTextAreasRightEdge) {
  TDecoderConfiguration config = WithCodes(Qor2Series3, 1);
  // The left and right margins of 5 mm move the text area 50 dots in from each side.
  const TPagedReport report = LayOut(config, Page(2000, 3000), TMarginsMm{0, 0, 5, 5});
  ASSERT_TRUE(report);
  const int left = 50;
  const int right = 2000 - 50;
  // The label column is as wide as the longest label and its padding, 33 characters.
  const int column1 = 10 * 33; // "Momentary Codes Cancel Toggle =  "
  // The second value column starts 31 characters after the first.
  const int column2 = column1 + 10 * 31;
  const std::vector<TPlacedText> &cells = report.Pages[0].Cells;
  // Returns the first cell with this text and fails the test if there is none.
  auto find = [&](const QString &text) {
    for (const TPlacedText &cell : cells)
      if (cell.Text == text)
        return cell;
    ADD_FAILURE() << text.toStdString();
    return TPlacedText{};
  };
  const TPlacedText decoder = find("QOR2 Series 3"); // the last of two columns runs to the edge
  EXPECT_EQ(decoder.Clip.left(), left + column1);
  // The last cell of a row is clipped at the right edge of the text area, not at a column
  // boundary.
  EXPECT_EQ(decoder.Clip.x() + decoder.Clip.width(), right);
  const TPlacedText label = find("High Security Mode");
  EXPECT_EQ(label.Clip.width(), column1);
  EXPECT_EQ(label.Clip.height(), LineHeight);
  const TPlacedText door1 = find("Door 1");
  EXPECT_EQ(door1.Clip.left(), left + column1);
  // A cell that is not last ends where the next column begins.
  EXPECT_EQ(door1.Clip.width(), column2 - column1);
  const TPlacedText door2 = find("Door 2");
  EXPECT_EQ(door2.Clip.left(), left + column2);
  EXPECT_EQ(door2.Clip.x() + door2.Clip.width(), right);

  // The user section's own columns: "User   ", "000000000    ", "Momentary    ".
  const TPlacedText user = find("000");
  // The user table has its own columns, measured from its headings; the padded "User" column is 7
  // characters wide.
  EXPECT_EQ(user.Clip.width(), 70);
  const TPlacedText code = find("100");
  EXPECT_EQ(code.Clip.left(), left + 70);
  EXPECT_EQ(code.Clip.width(), 130);
}

TEST(ReportPaging, ANarrowPageCutsCellsAtItsRightEdge) {
  TDecoderConfiguration config = WithCodes(Qor2Series3, 0);
  const TPagedReport report = LayOut(config, Page(500, 3000), NoMargins, {true, false, false});
  ASSERT_TRUE(report);
  // 500 dots cut the value column, but no clip may reach past the page.
  for (const TPlacedText &cell : report.Pages[0].Cells)
    EXPECT_LE(cell.Clip.x() + cell.Clip.width(), 500) << cell.Text.toStdString();
}

} // namespace

namespace {

TEST(MarginText, AcceptsEmptyOrADecimalNumberWithOnePoint) {
  // Empty text is accepted and counts as 0 mm; a trailing or leading point is allowed.
  for (const char *accepted : {"", "0", "10", "12.5", ".5", "7.", "00010"})
    EXPECT_TRUE(IsMarginText(accepted)) << accepted;
  // Signs, spaces, exponents, commas and a lone point are refused.
  for (const char *refused : {".", "1.2.3", "1,5", "-1", " 5", "1e3", "ten", "5 "})
    EXPECT_FALSE(IsMarginText(refused)) << refused;
}

TEST(ReportPaging, EveryPageOfTheUserTableBeginsWithItsHeadings) {
  const TDecoderConfiguration config = WithCodes(Qor2Series3, 100);
  const TPagedReport report = LayOut(config, Page(2000, 300), NoMargins, {false, true, false});
  ASSERT_TRUE(report);
  // 100 users and the first headings make 101 rows; three more pages repeat the headings.
  ASSERT_EQ(report.Pages.size(), 4u); // 101 rows and 3 headings again, 28 a page
  for (const TReportPage &page : report.Pages) {
    ASSERT_GE(page.Cells.size(), 8u);
    const QStringList firstRow{page.Cells[0].Text, page.Cells[1].Text, page.Cells[2].Text,
                               page.Cells[3].Text};
    EXPECT_EQ(firstRow, (QStringList{"User", "Code", "Door 1", "Door 2"}));
    EXPECT_EQ(page.Cells[0].Origin.y(), 2 * LineHeight);
    // The first user always sits on the line just below the headings.
    EXPECT_EQ(page.Cells[4].Origin.y(), 3 * LineHeight);
  }
  // Page 1 held the headings and users 000 to 026.
  EXPECT_EQ(report.Pages[1].Cells[4].Text, "027");
  EXPECT_EQ(report.Pages.back().Header.Text, "QOR Users - Page 4 of 4");
}

// With room for the headings and one row a page, each page holds the headings and one user;
// with room for one row alone, the rows follow one a page without headings.
TEST(ReportPaging, HeadingsRepeatOnlyWhereARowFitsBelowThem) {
  const TDecoderConfiguration config = WithCodes(Qor1Series3, 3);
  // 40 dots give four lines: title, empty line, headings and one user.
  const TPagedReport two = LayOut(config, Page(2000, 40), NoMargins, {false, true, false});
  ASSERT_TRUE(two);
  ASSERT_EQ(two.Pages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(two.Pages[i].Cells[0].Text, "User");
    EXPECT_EQ(two.Pages[i].Cells[4].Text, QStringLiteral("00%1").arg(i));
  }
  // 30 dots leave one row, so page 1 holds only the headings and each later page holds one user.
  const TPagedReport one = LayOut(config, Page(2000, 30), NoMargins, {false, true, false});
  ASSERT_TRUE(one);
  EXPECT_EQ(one.Pages.size(), 4u);
  EXPECT_EQ(one.Pages[1].Cells[0].Text, "000");
}

TEST(ReportPaging, TheStampEndsAtTheRightEdgeOfEveryHeaderLine) {
  TDecoderConfiguration config = WithCodes(Qor2Series3, 60);
  // The empty third name is left out of the stamp, which joins the other names and the date with "
  // - ".
  config.Names = {"Smith St Office", "Front door", ""};
  const TReportContent content = ReportContent(config, {}, QDate(2026, 12, 13));
  // The 10-dot offsets leave 280 dots, so 28 lines and 26 rows a page: 20 + 1 + 5 on page 1, then
  // 25, 25 and 5 users with the headings repeated.
  const TPagedReport report =
      LayOutReport(content, Page(2000, 300, 10, 10), NoMargins, LineHeight, TextWidth);
  ASSERT_TRUE(report);
  ASSERT_EQ(report.Pages.size(), 4u);
  const int right = report.Area.LeftEdge + report.Area.PrintWidth;
  for (const TReportPage &page : report.Pages) {
    EXPECT_EQ(page.Stamp.Text, "Smith St Office - Front door - 2026-12-13");
    // The stamp is right-aligned, so its origin is the right edge less its measured width.
    EXPECT_EQ(page.Stamp.Origin, QPoint(right - TextWidth(page.Stamp.Text), report.Area.TopEdge));
    // QRect::right() is one less than x + width, so the clip ends exactly at the edge.
    EXPECT_EQ(page.Stamp.Clip.right() + 1, right);
    EXPECT_EQ(page.Stamp.Origin.y(), page.Header.Origin.y());
  }
}

// On a page too narrow for both, the title keeps its room and the stamp is cut.
TEST(ReportPaging, TheStampGivesWayToTheTitle) {
  // The date is passed in so the stamp text does not depend on the day the test runs.
  const TReportContent content = ReportContent(WithCodes(Qor1Series3, 1), {}, QDate(2026, 12, 13));
  const TPagedReport report = LayOutReport(content, Page(500, 300), NoMargins, LineHeight, TextWidth);
  ASSERT_TRUE(report);
  // The title's room is measured with three-digit page numbers and three spaces after the title,
  // 41 characters or 410 dots, whatever the actual page count.
  const QString widestHeader = "QOR Settings & Users - Page 999 of 999   ";
  EXPECT_EQ(report.Pages[0].Stamp.Origin.x(), TextWidth(widestHeader));
  // On a 500-dot page only 90 dots remain for the stamp.
  EXPECT_EQ(report.Pages[0].Stamp.Clip.width(), 500 - TextWidth(widestHeader));
}

} // namespace
