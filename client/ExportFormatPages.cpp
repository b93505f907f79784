/*
 * Decides which export pages are offered for a set of formats and turns the pages' check boxes
 * into job option bits. Both page functions start from CommonPages and differ only in their rule
 * for XML. The job functions take the product count where an option makes sense only for several
 * products. Nothing is kept between calls.
 */
#include "client/ExportFormatPages.h"

#include "output/excel/ExcelExportOptions.h"
#include "output/pdf/RVPDFJob.h"
#include "output/print/RVPrint.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

bool Has(TRVSubmissionFormats set, TRVSubmissionFormat f) { return (set & FormatBit(f)) != 0; }

bool EndsWithNoCase(const std::string& text, std::string_view tail) {
  // The length is compared first, because for a text shorter than tail the subtraction would wrap
  // around and substr would throw.
  return text.size() >= tail.size() && SameText(std::string_view(text).substr(text.size() - tail.size()), tail);
}

// The pages both uses share; XML is the caller's.
TExportPages CommonPages(const TExportPageInputs& in) {
  TExportPages pages;
  pages.Excel = Has(in.Formats, sfExcel) && in.HasExcelTemplate;
  // The version label depends on the Excel page: without a template or the Excel format it stays
  // off, whatever the template name.
  pages.ExcelVersionLabel = pages.Excel && !IsExcelVersionSufficient(in.ExcelTemplateName, in.BridgeInstalled);
  pages.PDF = Has(in.Formats, sfPDF);
  pages.Text = Has(in.Formats, sfTextFiles);
  return pages;
}

}  // namespace

// Without the bridge only names ending in ".xls" fail, in any case: "Quote.XLS" is insufficient,
// while "Quote.xlsx" passes because its last four characters are "xlsx".
bool IsExcelVersionSufficient(const std::string& templateName, bool bridgeInstalled) {
  return bridgeInstalled || !EndsWithNoCase(templateName, ".xls");
}

TExportPages SubmissionExportPages(const TExportPageInputs& in) {
  TExportPages pages = CommonPages(in);
  pages.XML = Has(in.Formats, sfXML);
  return pages;
}

TExportPages InternalExportPages(const TExportPageInputs& in) {
  TExportPages pages = CommonPages(in);
  // A master entry sheet in the full edition gets the XML page even when the formats leave XML
  // out.
  pages.XML = Has(in.Formats, sfXML) || (in.MasterEntrySheet && in.FullEdition);
  return pages;
}

// The first match wins, so the order of the tests is the preference: PDF and XML together answer
// "PDF". No known format gives an empty string.
std::string ElectronicAlternative(TRVSubmissionFormats formats) {
  if (Has(formats, sfExcel)) return "Excel";
  if (Has(formats, sfPDF)) return "PDF";
  if (Has(formats, sfXML)) return "XML";
  if (Has(formats, sfTextFiles)) return "Text Files";
  return {};
}

std::string QuotedStatusQuestion(const std::string& verb) {
  const std::string quoted = "\"Quoted\"";
  return "<Bfs9>All products being " + verb + " will have their status<Bfs9>set to " + quoted +
         "<><fs8>Quoted status will prevent ANY changes to the product information<fs8>(including updates to the rates "
         "or defaults), so that the information<fs8>can serve as a record of the quote submitted to the retailer."
         "<><Bfs8>Are you sure you want to set the status of all products<Bfs8>to be " +
         verb + " as " + quoted + "?";
}

int PrintJobOptions(const TPrintOptionBoxes& boxes, int productCount) {
  int options = 0;
  // Grouping needs at least two products, so a ticked box is ignored for a single one.
  if (boxes.Group.Counts() && productCount > 1) options |= rpoGroup;
  if (boxes.Pictures.Counts()) options |= rpoPictures;
  if (boxes.RevisedDate.Counts()) options |= rpoRevisedLine;
  return options;
}

int ExcelJobOptions(const TExcelOptionBoxes& boxes, int productCount) {
  // For one product both the group and the separate files boxes drop out, leaving kExcelPictures
  // as the only possible bit.
  int options = 0;
  if (boxes.Group.Counts() && productCount > 1) options |= kExcelMultiLine;
  if (boxes.SeparateFiles.Checked && productCount > 1) options |= kExcelFilePerProduct;
  if (boxes.Pictures.Counts()) options |= kExcelPictures;
  return options;
}

int PDFJobOptions(const TPDFOptionBoxes& boxes, int productCount) {
  // The product data is always embedded; one file per product counts
  // whenever its box does, even for one product (that file then goes
  // straight into the chosen folder).
  int options = pdoEmbedXML;
  if (boxes.Group.Counts() && productCount > 1) options |= pdoMultiLine;
  if (boxes.RevisedDate.Counts()) options |= pdoRevisedDate;
  if (boxes.Pictures.Counts()) options |= pdoPictures;
  if (boxes.SeparateFiles.Counts()) options |= pdoFilePerProduct;
  return options;
}

int XMLJobOptions(const TXMLOptionBoxes& boxes) { return boxes.Pictures.Counts() ? 2 : 0; }

}  // namespace rv
