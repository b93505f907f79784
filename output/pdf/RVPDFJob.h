// TRVPDFJob: filled quote sheets into PDF files, one file holding the sheet
// filled for every product in turn, or one file per product.  Each sheet
// page's background is written once per file and shared by every product's
// page; the values of each product lie on top of it.  The product data can
// travel inside the file as XML.
//
// A file is written beside its target and replaces it only when complete:
// a cancel completes it with the products done so far; an error (a page
// script, a full disk) leaves no half file and an older file untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

class TPDFDocument;
class TRVForm;
class TRVModelDashList;
class TRVProductDataGrid;

// The options of Execute (bits).
enum TRVPDFOption : std::uint8_t {
  pdoMultiLine = 1,        // several products on one page: not available for PDF
  pdoRevisedDate = 2,      // the export dialog's "Show Revised Date"; not read here
  pdoPictures = 4,
  pdoEmbedXML = 8,
  pdoFilePerProduct = 16,
};

// What Execute answers when the sheet groups products on its pages.
inline constexpr const char* kMultilinePDFMessage = "Multiline PDF is not implemented at the moment.";

class TRVPDFJob {
public:
  // Text names the product; clearing cont stops the job after the products
  // done (their file is completed).
  using TProgress = std::function<void(TRVPDFJob& sender, const std::string& text, bool& cont, int percent)>;
  using TProductEvent =
      std::function<void(TRVPDFJob& sender, const std::string& modelNumber, const std::string& dashCode)>;

  TProgress OnProgress;
  TProductEvent OnBeforeProduct;
  // Reports appended here (through Document) follow the product's pages.
  TProductEvent OnAfterProduct;
  // The titles of the reports the caller appends after the products.
  std::vector<std::string> AttachmentReports;
  // Cleared by Execute; the after-product handler records the reports it
  // appends once per file.
  std::vector<std::string> AppendedReports;
  // Given to Execute, kept for the after-product handler; not owned.
  TRVProductDataGrid* AttachmentProducts = nullptr;
  // The document being written; nullptr outside ExportProducts.
  TPDFDocument* Document = nullptr;
  // The sheet must be prepared (loaded, or PrepareAfterLoad after building
// it); it is filled product by product (SetQuoteData: its calculations
// run) and left filled with the last.
//
// Writes fileName, or with pdoFilePerProduct and more than one product
  // "<name>_<model> (<dash>).pdf" per product in its folder.  Answers ""
  // when written (a cancel included), else the message for the user
  // (kMultilinePDFMessage) with nothing written.  Errors raise.
  std::string Execute(TRVForm& form, TRVProductDataGrid& products, const std::string& fileName,
                      std::uint8_t options, TRVProductDataGrid* attachmentProducts = nullptr);
  // One file for the listed products.
  void ExportProducts(TRVForm& form, TRVProductDataGrid& products, const TRVModelDashList& models,
                      const std::string& fileName, std::uint8_t options);

  // The files the last Execute completed, in order.
  const std::vector<std::string>& FilesWritten() const { return written_; }
  bool Cancelled() const { return cancelled_; }

private:
  std::string ProductFileName(const std::string& fileName, const std::string& model, const std::string& dash) const;

  std::vector<std::string> written_;
  bool cancelled_ = false;
};

// "<name>_<model> (<dash>).pdf", or "<name>_<model>.pdf" for a blank dash,
// beside fileName: the product part with / \ : * ? " < > | and control
// characters as "_".  Raises EPathRefused for a name that would leave the
// folder.
std::string PerProductPDFName(const std::string& fileName, const std::string& modelNumber,
                              const std::string& dashCode);

}  // namespace rv
