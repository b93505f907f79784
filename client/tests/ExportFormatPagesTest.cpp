/*
 * Checks which export pages a format set opens, which electronic format is offered as the
 * alternative to print, and how check boxes become job option bits. The page cases share one
 * table, whose internal flag picks the function that gets the inputs. The tests share no state and
 * can run in any order.
 */
#include "client/ExportFormatPages.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// Ors one bit per format, so order and repeats make no difference and an empty list gives 0.
constexpr TRVSubmissionFormats Set(std::initializer_list<TRVSubmissionFormat> formats) {
  TRVSubmissionFormats set = 0;
  for (TRVSubmissionFormat f : formats) set |= FormatBit(f);
  return set;
}

struct TPagesCase {
  const char* name;
  TExportPageInputs in;
  bool internal;
  bool excel, pdf, xml, text, label;
};

TEST(ExportFormatPages, PagesFollowTheFormatSetAndTheTemplate) {
  const TPagesCase cases[] = {
      {"pdf only", {Set({sfPrint, sfPDF}), false, "", false, false, false}, false, false, true, false, false, false},
      {"excel without template", {Set({sfExcel}), false, "", false, false, false}, false, false, false, false, false, false},
      {"xlsx template", {Set({sfExcel}), true, "Acme.xlsx", false, false, false}, false, true, false, false, false, false},
      {"xls template, no bridge", {Set({sfExcel}), true, "Acme.XLS", false, false, false}, false, true, false, false, false, true},
      {"xls template, bridge", {Set({sfExcel}), true, "Acme.xls", true, false, false}, false, true, false, false, false, false},
      {"text and xml", {Set({sfXML, sfTextFiles}), false, "", false, false, false}, false, false, false, true, true, false},
      {"master full: xml internal", {Set({sfPrint}), false, "", false, true, true}, true, false, false, true, false, false},
      {"master full: not for buyer", {Set({sfPrint}), false, "", false, true, true}, false, false, false, false, false, false},
      {"master, other edition", {Set({sfPrint}), false, "", false, true, false}, true, false, false, false, false, false},
  };
  for (const TPagesCase& c : cases) {
    const TExportPages p = c.internal ? InternalExportPages(c.in) : SubmissionExportPages(c.in);
    EXPECT_EQ(p.Excel, c.excel) << c.name;
    EXPECT_EQ(p.PDF, c.pdf) << c.name;
    EXPECT_EQ(p.XML, c.xml) << c.name;
    EXPECT_EQ(p.Text, c.text) << c.name;
    EXPECT_EQ(p.ExcelVersionLabel, c.label) << c.name;
    EXPECT_EQ(p.Any(), c.excel || c.pdf || c.xml || c.text) << c.name;
  }
}

// The function fixes the order, not the set: text files are listed ahead of PDF in the second
// check, yet PDF wins.
TEST(ExportFormatPages, ElectronicAlternativeInOrder) {
  EXPECT_EQ(ElectronicAlternative(Set({sfPrint})), "");
  EXPECT_EQ(ElectronicAlternative(Set({sfPrint, sfTextFiles, sfPDF})), "PDF");
  EXPECT_EQ(ElectronicAlternative(Set({sfXML, sfExcel})), "Excel");
  EXPECT_EQ(ElectronicAlternative(Set({sfTextFiles})), "Text Files");
}

TEST(ExportFormatPages, OptionBitsCountOnlyEnabledCheckedBoxes) {
  // The fields are enabled, then checked. PDF with four boxes on and one product gives 8 + 2 + 4 +
  // 16 = 30: the bit 1 for grouping is missing because it needs two products.
  const TOptionBox on{true, true}, disabled{false, true}, off{true, false};
  EXPECT_EQ(PrintJobOptions({on, on, on}, 2), 1 | 2 | 4);
  EXPECT_EQ(PrintJobOptions({on, disabled, off}, 1), 0) << "grouping needs two products";
  EXPECT_EQ(ExcelJobOptions({on, on, disabled}, 3), 1 | 2 | 4) << "separate files count when checked";
  EXPECT_EQ(ExcelJobOptions({on, off, on}, 1), 0);
  EXPECT_EQ(PDFJobOptions({off, off, off, off}, 5), 8) << "product data is always embedded";
  EXPECT_EQ(PDFJobOptions({on, on, on, on}, 1), 8 | 2 | 4 | 16) << "one file per product even for one";
  EXPECT_EQ(PDFJobOptions({on, off, off, disabled}, 2), 8 | 1);
  EXPECT_EQ(XMLJobOptions({on}), 2);
  EXPECT_EQ(XMLJobOptions({disabled}), 0);
}

}  // namespace
}  // namespace rv
