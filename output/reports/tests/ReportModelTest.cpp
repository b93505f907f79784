/*
 * Exercises the report model with no window and no output file: columns and rows go in through its
 * calls, then its public lists, cell texts, merge flags and XML are read back. The cases build on
 * one order of calls: columns come first, AddRow opens a row, and the data, colour and page-break
 * calls then act on the last row unless given another one. Most tests use a fresh report, so no
 * state passes between them. Where behaviour depends on the input, a table of cases is run through
 * one loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/reports/RVBasicReports.h"
#include "platform/text/FormatSettings.h"
#include "sheets/controls/RVLink.h"

namespace rv {
namespace {

// Settings fixed for the test, so the machine's locale does not matter.
TFormatSettings TestSettings() {
  // The stored settings fill the remaining fields; only the two separators that number formatting
  // depends on are pinned.
  TFormatSettings fs = StoredFormatSettings();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  return fs;
}

TEST(ReportFormatColumnData, NumbersDatesDashesAndLinks) {
  TRVLink link;  // a link without a control: the value stays as it is
  TRVReport report;
  report.AddColumn("Price", 1, taRightJustify, "0.00");
  report.AddColumn("Shipped", 1, taLeftJustify, "yyyy-mm-dd");
  report.AddColumn("Photo", 1, taCenter, "PICTURE");
  report.AddColumn("Plain", 1, taLeftJustify, "");
  report.AddColumn("Text", 1, taLeftJustify, "@");
  report.AddColumn("Linked", 1, taLeftJustify, "@");
  report.SetColumnLink(5, &link);

  struct Case {
    int column;
    const char* value;
    const char* expected;
  };
  // 45292 is a day count from 1899-12-30, which gives 2024-01-01. Input that a number or date
  // format cannot read becomes a dash. The "@" column without a link keeps "12" as it is, while
  // the linked column also trims " - " to "-" and turns empty text into "-".
  const Case cases[] = {
      {0, "3.14159", "3.14"},   {0, " 2,5 ", "2.50"},  // the tolerant reader takes a comma too
      {0, "abc", "-"},          {0, "", "-"},          {0, "  -  ", "-"},
      {1, "45292", "2024-01-01"}, {1, "soon", "-"},
      {2, "pics/a.png", "pics/a.png"},
      {3, " as is ", " as is "}, {3, "", ""},
      {4, "-", "-"},            {4, "12", "12"},
      {5, "", "-"},             {5, " - ", "-"},        {5, "red", "red"},
  };
  const TFormatSettings fs = TestSettings();
  for (const Case& c : cases)
    EXPECT_EQ(report.FormatColumnData(c.column, c.value, fs), c.expected) << c.column << " '" << c.value << "'";
}

TEST(ReportRows, CellsGoIntoTheLastRowAndBadCaptionsRaise) {
  TRVReport report;
  report.AddColumn("Model", 1, taLeftJustify, "");
  report.AddColumn("Price", 1, taRightJustify, "0.00");
  EXPECT_THROW(report.SetDataByIndex(0, "x"), ERVReportException);  // no row yet
  EXPECT_EQ(report.AddRow(), 0);
  // Captions are matched without regard to case: "price" finds "Price".
  report.SetDataByName("price", "9.5");
  EXPECT_EQ(report.AddRow(), 1);
  // The second AddRow has moved the target, so this writes to row 1 and leaves the price in row 0
  // alone.
  report.SetDataByIndex(0, "B-2");
  try {
    report.SetDataByName("Colour", "red");
    // FAIL returns from the test, so the checks below run only when the unknown caption did throw.
    FAIL() << "no error";
  } catch (const ERVReportException& e) {
    EXPECT_STREQ(e.what(), "Invalid Report Column: Colour");
  }
  // Two columns give the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(report.SetDataByIndex(2, "x"), ERVReportException);
  ASSERT_EQ(report.RowCount(), 2);
  // A cell that was never set reads back as empty text rather than raising.
  EXPECT_EQ(report.CellText(0, 0), "");
  EXPECT_EQ(report.CellText(0, 1), "9.5");
  EXPECT_EQ(report.CellText(1, 0), "B-2");
  EXPECT_EQ(report.CellText(1, 1), "");
}

TEST(ReportRows, PageBreaksRowColoursAndTexts) {
  TRVReport report;
  report.AddColumn("A", 1, taLeftJustify, "");
  report.NewPage("Intro", -1);  // before any row: a break at -1
  report.AddRow();
  report.AddRow();
  report.NewPage("Second", 99);  // out of range: the last row
  // Row 1 already has a break, so this call renames it; that is why two breaks are expected after
  // three calls.
  report.NewPage("Renamed", 1);
  ASSERT_EQ(report.PageBreaks.size(), 2u);
  EXPECT_EQ(report.PageBreaks[0].Row, -1);
  EXPECT_EQ(report.PageBreaks[0].Name, "Intro");
  EXPECT_EQ(report.PageBreaks[1].Row, 1);
  EXPECT_EQ(report.PageBreaks[1].Name, "Renamed");
  // The argument is a row and the result a position in PageBreaks. They are both 1 here only
  // because the break at -1 takes position 0.
  EXPECT_EQ(report.IndexOfPageBreak(1), 1);
  EXPECT_EQ(report.IndexOfPageBreak(0), -1);

  report.SetRowColor(255, 0, 0);
  // Colouring the same row again replaces its entry. Color() keeps red in the low byte, so 0, 0,
  // 255 reads as 0xFF0000.
  report.SetRowColor(0, 0, 255);
  ASSERT_EQ(report.RowColors.size(), 1u);
  EXPECT_EQ(report.RowColors[0].Row, 1);
  EXPECT_EQ(report.RowColors[0].Color(), 0xFF0000u);

  // A blank text is refused with 0, which is also the index of a first text, so the return value
  // alone does not show whether one was added.
  EXPECT_EQ(report.AddReportText(rsTitle, "  ", 0, "Arial", 10, 0), 0);
  EXPECT_TRUE(report.Texts.empty());
  const int t = report.AddReportText(rsTitle, "Catalogue", DT_CENTER, "Arial", 14, fsBold);
  report.SetReportTextString(t, "Catalogue: toys", 1);
  // A second string for section 1 replaces the first. Sections without a string of their own, such
  // as 2 or -999, fall back to the base text.
  report.SetReportTextString(t, "Catalogue: dolls", 1);
  EXPECT_EQ(report.Texts[0].TextForSection(1), "Catalogue: dolls");
  EXPECT_EQ(report.Texts[0].TextForSection(2), "Catalogue");
  EXPECT_EQ(report.Texts[0].TextForSection(-999), "Catalogue");
  EXPECT_THROW(report.SetReportTextString(5, "x", 1), ERVReportException);
}

TEST(ReportRows, ClearDataEmptiesWhatTheRunSet) {
  TRVReport report;
  report.Title = "Kept";
  // Two runs of one script: the second must not find the first's merges,
  // breaks and colours.
  for (int run = 0; run < 2; ++run) {
    report.ClearData();
    report.AddColumn("A", 1, taLeftJustify, "");
    report.AddColumn("B", 1, taLeftJustify, "");
    report.AddRow();
    report.SetRowColor(1, 2, 3);
    // The arguments are first column, first row, last column, last row: this joins columns 0 and 1
    // of row 0.
    report.MergeCells(0, 0, 1, 0);
    report.NewPage("P", 0);
    EXPECT_EQ(report.MergedCells.size(), 1u) << run;
    EXPECT_EQ(report.PageBreaks.size(), 1u) << run;
    EXPECT_EQ(report.RowColors.size(), 1u) << run;
  }
  EXPECT_EQ(report.Title, "Kept");
  // Clear goes further than ClearData: it empties the title as well.
  report.Clear();
  EXPECT_TRUE(report.Columns.empty() && report.Rows.empty() && report.MergedCells.empty());
  EXPECT_EQ(report.Title, "");
}

TEST(ReportDeleteBlankColumns, EnablesExactlyTheColumnsWithData) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {{}, {false, false, false}},
      {{{"", "  ", ""}}, {false, false, false}},
      {{{"a"}, {"", "", "c"}}, {true, false, true}},  // short rows
      {{{"", "b", ""}, {"a", "", ""}, {"", "", "x"}}, {true, true, true}},
  };
  for (const Case& c : cases) {
    TRVReport report;
    for (const char* caption : {"A", "B", "C"}) report.AddColumn(caption, 1, taLeftJustify, "");
    report.EnableColumn(0, false);  // a disabled column with data comes back
    // Assigning the rows directly bypasses AddRow, which allows rows with fewer cells than there
    // are columns. The missing cells count as blank, as do cells of spaces only.
    report.Rows = c.rows;
    // Columns are switched off, not removed, so the indexes 0 to 2 stay valid below.
    report.DeleteBlankColumns();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(report.Columns[i].Enabled, c.enabled[i]) << i;
  }
}

TEST(ReportMergeFlags, BlockAnchorsItsFirstCellAndSkipsTheRest) {
  TRVReport report;
  report.MergeCells(0, 2, 2, 3);
  struct Case {
    int row, column, flags;
  };
  // The block covers columns 0 to 2 of rows 2 and 3. The last three cases lie just above, below
  // and to the right of it and get no flags.
  const Case cases[] = {
      {2, 0, mfFirstRow | mfFirstCol},
      {2, 1, mfFirstRow},
      {2, 2, mfFirstRow | mfLastCol},
      {3, 0, mfFirstCol | mfLastRow},
      {3, 1, mfLastRow},
      {3, 2, mfLastCol | mfLastRow},
      {1, 0, 0},
      {4, 1, 0},
      {2, 3, 0},
  };
  for (const Case& c : cases) {
    const TRptMergedCells* block = nullptr;
    EXPECT_EQ(report.MergeFlags(c.row, c.column, &block), c.flags) << c.row << "," << c.column;
    // The block pointer is set exactly when the cell has flags.
    EXPECT_EQ(block != nullptr, c.flags != 0);
  }
  // An anchor needs both the first-row and the first-column flag; cells (2,1) and (3,0) have just
  // one of them.
  EXPECT_TRUE(IsMergeAnchor(report.MergeFlags(2, 0)));
  EXPECT_FALSE(IsMergeAnchor(report.MergeFlags(2, 1)));
  EXPECT_FALSE(IsMergeAnchor(report.MergeFlags(3, 0)));

  // A cell inside a larger block; a second block adds its flags.
  report.MergeCells(0, 0, 4, 4);
  // Cell (2,2) is the top right corner of the first block and touches no edge of the 5 by 5 one,
  // so the flags of both are joined.
  EXPECT_EQ(report.MergeFlags(2, 2), mfFirstRow | mfLastCol | mfInside);
  EXPECT_EQ(report.MergeFlags(0, 0), mfFirstRow | mfFirstCol);
}

TEST(ReportDataXML, RowsAsEscapedMarkupFreeFields) {
  TRVReport report;
  report.Title = "Price & <List>";
  report.AddColumn("Model", 1, taLeftJustify, "");
  report.AddColumn("Name \"long\"", 1, taLeftJustify, "");
  report.AddRow();
  report.SetDataByIndex(0, " <b>A&1</b> ");
  report.SetDataByIndex(1, "12\" Doll");
  report.AddRow();
  report.SetDataByIndex(1, "<i></i>");  // blank once the mark-up is gone: no field
  const std::string body = report.ReportDataXML(false, "M<1>", "D");
  // Quotes are escaped in attributes but stay as they are in field text. Cells lose their mark-up
  // and outer spaces, and a row without any field is still written.
  EXPECT_EQ(body,
            "<Report name=\"Price &amp; &lt;List&gt;\" modelnumber=\"M&lt;1&gt;\" dashcode=\"D\">\r\n"
            "<Row>\r\n"
            "<Field name=\"Model\">A&amp;1</Field>\r\n"
            "<Field name=\"Name &quot;long&quot;\">12\" Doll</Field>\r\n"
            "</Row>\r\n"
            "<Row>\r\n"
            "</Row>\r\n"
            "</Report>\r\n");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(report.ReportDataXML(true, "", "").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Report", 0), 0u);
}

TEST(ReportDefaultFileName, ShortTitleAndTime) {
  TRVReport report;
  report.ShortTitle = "Prices";
  const std::string name = report.GetDefaultFileName();
  // The time is that of the run, so only the length and the fixed separators are compared. The
  // length check must come first because the lines below index into the name.
  ASSERT_EQ(name.size(), std::string("Prices 2026-01-01 10-00-00").size());
  EXPECT_EQ(name.substr(0, 7), "Prices ");
  EXPECT_EQ(name[11], '-');
  EXPECT_EQ(name[17], ' ');
  EXPECT_EQ(name[20], '-');
}

}  // namespace
}  // namespace rv
