/*
 * Exports a quote form filled with product rows to PDF. Execute prepares the grid, refuses the
 * multi-line layout and decides between one file and a file per product; ExportProducts writes one
 * such file. There the sheet backgrounds are stored first, then the form is refilled for each
 * product and only its values are drawn over them. Execute resets written_ and cancelled_, and
 * ExportProducts updates them, which is how a cancel in one file stops the files after it.
 */
#include "output/pdf/RVPDFJob.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/base/FolderUtils.h"
#include "core/base/TextFields.h"
#include "core/base/ValueScope.h"
#include "core/data/BatchFiles.h"
#include "core/data/GridXml.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "output/pdf/PdfClasses.h"
#include "output/render/RenderPictures.h"
#include "output/render/SheetRender.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

// The caption of a product's first page (its outline entry) and of its
// progress report.
std::string ProductText(TRVProductDataGrid& products, const std::string& mainTable, int row,
                        const std::string& model, const std::string& dash) {
  std::string text = model;
  if (!dash.empty()) text += " (" + dash + ")";
  return text + " " + products.GetData(mainTable, "stdProductName", row, 0);
}

// The product data embedded in the file: one row or all.
std::string ProductXML(TRVProductDataGrid& products, int row) {
  std::vector<std::string> lines;
  products.WriteXML(lines, true, row);
  return GridXMLToUtf8(lines);
}

}  // namespace

std::string PerProductPDFName(const std::string& fileName, const std::string& modelNumber,
                              const std::string& dashCode) {
  const std::filesystem::path path(fileName);
  const std::string part = SafeFileNamePart(FormatCaptionWithNote(modelNumber, dashCode, ""));
  // Checked before the stem is put in front, as "Quote_" followed by dots would look like an
  // ordinary name.
  if (part == "." || part == ".." || part.empty())
    throw EPathRefused("The product \"" + modelNumber + "\" gives no file name");
  // A bare file name has no parent path, so the current folder stands in for it.
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  return ResolveInside(folder, path.stem().string() + "_" + part + ".pdf");
}

std::string TRVPDFJob::Execute(TRVForm& form, TRVProductDataGrid& products, const std::string& fileName,
                               std::uint8_t options, TRVProductDataGrid* attachmentProducts) {
  written_.clear();
  cancelled_ = false;
  // Each picture is decoded once for the whole job, every file included.
  TPictureDecodeMemo decoded;
  TRVModelDashList models;
  GridToModelDashList(products, models);
  AppendedReports.clear();
  AttachmentProducts = attachmentProducts;
  // The embedded data carries the types of the sheet's fields.
  SetGridColumnTypesFromForm(products, form);
  // Answered before any file is begun but after the resets above, so FilesWritten is empty then.
  if (form.HasMultiLinePages() && (options & pdoMultiLine)) return kMultilinePDFMessage;
  // A grid with a single row takes the path below and is written to fileName itself.
  if ((options & pdoFilePerProduct) && products.RowCount() > 1) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (!folder.empty()) Norv_ForceFolder(folder.string());
    // A cancel ends the loop after the current file, which is still completed and listed.
    for (int i = 0; i < models.Count() && !cancelled_; ++i) {
      const TRVModelDash& pair = models.GetItem(i);
      TRVModelDashList one;
      one.Add(pair.ModelNumber, pair.DashCode);
      ExportProducts(form, products, one, PerProductPDFName(fileName, pair.ModelNumber, pair.DashCode), options);
    }
    return "";
  }
  ExportProducts(form, products, models, fileName, options);
  return "";
}

void TRVPDFJob::ExportProducts(TRVForm& form, TRVProductDataGrid& products, const TRVModelDashList& models,
                               const std::string& fileName, std::uint8_t options) {
  std::optional<TPictureDecodeMemo> decoded;
  // Called from Execute, the memo of the whole job is in force; a direct call gets one for this
  // file.
  if (!TPictureDecodeMemo::Current()) decoded.emplace();
  TNgGraphicsDocument pages;
  TPDFDocument pdf;
  // A picture the next product shows again (the same page, a sheet later)
  // is written once, as an image object.
  pdf.PictureWindow = form.PageCount();
  pdf.CompressContents = true;
  TRenderPictureCache pictures;
  // Declared after pdf, so Document is put back before pdf is destroyed, also when an error is
  // raised.
  const TValueScope document(Document, &pdf);
  pdf.BeginDoc(fileName);

  // Each sheet page's background once, shared by every product's page.
  RenderSheet(form, pages, rfBackground, 0, 0, false);
  // The stored contents are numbered by sheet page, and AddStoredContents below relies on that
  // number. Pages are added to the model until page p exists, so GetPage has one to give.
  for (int p = 0; p < form.PageCount(); ++p) {
    const TRVPage& sheetPage = form.GetPage(p);
    while (pages.PageCount() <= p) pages.AddPage();
    pdf.AddGraphicsPage(p, pages.GetPage(p), sheetPage.WidthInches(), sheetPage.HeightInches(), "", true);
  }

  // rfBackground is left out, as the stored contents already hold it.
  const int dataFlags = rfSingleLine | rfMultiLine | ((options & pdoPictures) ? rfPictures : 0);
  const std::string mainTable = form.QuoteInfo().MainTable;
  int lastRow = -1;
  for (int i = 0; i < models.Count(); ++i) {
    const TRVModelDash& pair = models.GetItem(i);
    const int row = products.FindProduct(pair.ModelNumber, pair.DashCode);
    // A pair the grid does not hold gets no page, no progress report and no events.
    if (row < 0) continue;
    const std::string text = ProductText(products, mainTable, row, pair.ModelNumber, pair.DashCode);
    // The percentage follows the grid row, not i, so it goes on rising over separate files: row 1
    // of 4 gives (100 + 100) / 4 = 50.
    if (OnProgress) {
      bool cont = true;
      OnProgress(*this, text, cont,
                 static_cast<int>(std::nearbyint((row * 100.0 + 100.0) / products.RowCount())));
      if (!cont) {
        cancelled_ = true;
        // Leaving only the loop lets EndDoc below complete the file with the products done.
        break;
      }
    }
    if (OnBeforeProduct) OnBeforeProduct(*this, pair.ModelNumber, pair.DashCode);
    // The form must be filled before it is rendered, and pages emptied of the background or the
    // last product's values.
    form.SetQuoteData(products, nullptr, nullptr, row);
    pages.Clear();
    RenderSheet(form, pages, dataFlags, 0, 0, false, nullptr, &pictures);
    for (int p = 0; p < form.PageCount(); ++p) {
      const TRVPage& sheetPage = form.GetPage(p);
      const int index = pdf.AddPage();
      // The background goes in first, so that the values lie on top of it.
      pdf.AddStoredContents(index, p);
      pdf.AddGraphicsPage(index, pages.GetPage(p), sheetPage.WidthInches(), sheetPage.HeightInches(),
                          p == 0 ? text : sheetPage.Caption, false);
    }
    lastRow = row;
    if (OnAfterProduct) OnAfterProduct(*this, pair.ModelNumber, pair.DashCode);
  }

  if ((options & pdoEmbedXML) && !cancelled_) {
    // A file for one product carries only its row; -1 stands for all rows.
    const bool single = (options & pdoFilePerProduct) && models.Count() == 1 && lastRow >= 0;
    pdf.EmbedData(ProductXML(products, single ? lastRow : -1), "%NORVANE XML", "DATA", true);
  }
  pdf.EndDoc();
  // Reached only when EndDoc has not raised, so a failed file is not listed.
  written_.push_back(fileName);
}

}  // namespace rv
