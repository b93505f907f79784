/*
 * Builds the tabbed export dialog, presets its boxes for each showing and turns a click on Export
 * into a format and, where needed, a target file. The caller first sets the public fields and the
 * permissions; showEvent then derives most starting ticks from them, opens the first visible tab
 * and clears ExportKind. ExportClick goes through ChooseFile, which asks until a file is settled
 * or the save dialog is closed, and sets ExportKind just before accept. Afterwards the caller
 * reads the boxes back. LastExportFolder is static, so a folder chosen in one dialog is offered by
 * the next.
 */
#include "client/client_widgets/DlgExportProducts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "client/OutputFileNames.h"
#include "client/client_widgets/OutputDialogParts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageKinds.h"
#include "output/output_widgets/ReportOutputDialogs.h"
#include "platform/text/DateText.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The box is created without a parent; the page's layout gives it one, which then owns it.
QCheckBox* AddBox(QVBoxLayout* layout, const char* caption) {
  auto* box = new QCheckBox(QString::fromLatin1(caption));
  layout->addWidget(box);
  return box;
}

// Hands the new page's layout back through the reference, so the AddBox calls that follow land on
// that page. The tab's index comes from the order of these calls: Excel 0, PDF 1, XML 2, Special
// 3. That order must match TTab and the captions in PageChanged.
QWidget* AddPage(QTabWidget* tabs, const char* caption, QVBoxLayout*& layout) {
  auto* page = new QWidget;
  layout = new QVBoxLayout(page);
  tabs->addTab(page, QString::fromLatin1(caption));
  return page;
}


// Used when the caller has set no AskFile. Cancelling gives an empty string, which ChooseFile
// takes as a closed dialog.
std::string DefaultAskFile(QWidget* parent, const TExportSaveRequest& request) {
  QFileDialog dialog(parent, QString::fromStdString(request.Title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // the dialog asks its own question
  dialog.setNameFilters(SaveDialogFilters(request.Filter));
  dialog.setDefaultSuffix(QString::fromStdString(request.DefaultExtension));
  dialog.selectFile(QString::fromStdString(request.FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

void SetBox(QCheckBox* box, bool enabled, bool checked) {
  box->setEnabled(enabled);
  box->setChecked(checked);
}

// Passes enabled and checked separately, because a disabled box can still carry a tick.
TOptionBox Box(const QCheckBox* box) { return {box->isEnabled(), box->isChecked()}; }

}  // namespace

std::string TDlgExportProducts::LastExportFolder;

TDlgExportProducts::TDlgExportProducts(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export Products");
  setMinimumWidth(460);
  auto* layout = new QVBoxLayout(this);
  LblInstructions = new QLabel;
  LblInstructions->setWordWrap(true);
  layout->addWidget(LblInstructions);
  PagesExport = new QTabWidget;
  layout->addWidget(PagesExport);

  QVBoxLayout* page = nullptr;
  AddPage(PagesExport, "Excel ", page);
  ChkExcelStatus = AddBox(page, "Set Status as \"Quoted\"");
  ChkExcelMultiline = AddBox(page, "Group Multiple Products (on same page)");
  ChkExcelPictures = AddBox(page, "Include Pictures  (will increase file size)");
  ChkExcelNewFiles = AddBox(page, "Create Separate File (for each product)");
  LblExcelVersion = new QLabel("Excel 2007 or later required for Excel Export");
  LblExcelVersion->setStyleSheet("color: red");
  LblExcelVersion->setVisible(false);
  page->addWidget(LblExcelVersion);
  page->addStretch();
  AddPage(PagesExport, "PDF ", page);
  ChkPDFStatus = AddBox(page, "Set Status as \"Quoted\"");
  ChkPDFMultiline = AddBox(page, "Group Multiple Products (on same page)");
  ChkPDFPictures = AddBox(page, "Include Pictures  (will increase file size)");
  ChkPDFRevised = AddBox(page, "Show Revised Date");
  ChkPDFNewFiles = AddBox(page, "Create Separate File (for each product)");
  page->addStretch();
  AddPage(PagesExport, "XML ", page);
  ChkXMLPictures = AddBox(page, "Include Pictures");
  ChkCreateXMLTags = AddBox(page, "Create XML tags for fields without data?");
  page->addStretch();
  TextPage = AddPage(PagesExport, "Special", page);
  ChkTextStatus = AddBox(page, "Set Status as \"Quoted\"");
  ChkTextPictures = AddBox(page, "Include Pictures");
  page->addStretch();

  GrpAttachments = new QGroupBox("Attachments");
  auto* attachLayout = new QVBoxLayout(GrpAttachments);
  ChkListAttachments = new QListWidget;
  attachLayout->addWidget(ChkListAttachments);
  layout->addWidget(GrpAttachments);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnExport = new QPushButton("Export");
  // Reserves room for the longest caption PageChanged sets, so the button need not grow when the
  // tab changes.
  BtnExport->setMinimumWidth(BtnExport->fontMetrics().horizontalAdvance("Export to Microsoft Excel") + 24);
  BtnCancel = new QPushButton("Cancel");
  buttons->addWidget(BtnExport);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);

  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the documents folder only while no folder is known. The trailing separator
  // matters, because ExportClick puts the file name straight behind this text.
  if (LastExportFolder.empty()) LastExportFolder = IncludeTrailingSeparator(docs.toStdString());
  ChkCreateXMLTags->setEnabled(true);

  // setChecked does not emit clicked, so presetting a box in showEvent or in a handler neither
  // asks a question nor sets off another handler.
  for (QCheckBox* box : {ChkExcelStatus, ChkPDFStatus, ChkTextStatus})
    connect(box, &QCheckBox::clicked, this, [this, box] { StatusClicked(box); });
  for (QCheckBox* box : {ChkExcelMultiline, ChkPDFMultiline})
    connect(box, &QCheckBox::clicked, this, [this, box] { MultilineClicked(box); });
  for (QCheckBox* box : {ChkExcelNewFiles, ChkPDFNewFiles})
    connect(box, &QCheckBox::clicked, this, [this] { NewFilesClicked(); });
  connect(PagesExport, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  connect(BtnExport, &QPushButton::clicked, this, [this] { ExportClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A hidden tab keeps its index, so the TTab values stay valid whichever tabs are shown.
void TDlgExportProducts::SetTabVisible(TTab tab, bool visible) { PagesExport->setTabVisible(tab, visible); }
void TDlgExportProducts::SetTextCaption(const std::string& caption) {
  PagesExport->setTabText(tabText, QString::fromStdString(caption));
}
void TDlgExportProducts::SetExcelVersionLabel(bool visible) { LblExcelVersion->setVisible(visible); }

void TDlgExportProducts::SetMultilineAllowed(bool allowed) {
  multilineAllowed_ = allowed;
  // showEvent leaves this box alone, so its starting tick is set here.
  SetBox(ChkExcelMultiline, allowed, allowed);
  SetBox(ChkPDFMultiline, false, false);
}

// Only enables or disables. showEvent then ticks whichever of these boxes are enabled, so call
// this before the dialog is shown.
void TDlgExportProducts::SetPicturesAllowed(bool allowed) {
  for (QCheckBox* box : {ChkExcelPictures, ChkPDFPictures, ChkXMLPictures}) box->setEnabled(allowed);
}

void TDlgExportProducts::SetSeparateFilesAllowed(bool allowed) { ChkExcelNewFiles->setEnabled(allowed); }

// Sets the caption and the availability but not the tick, which showEvent takes from
// SetQuotedDefault even for a disabled box.
void TDlgExportProducts::SetStatusChangeAllowed(bool allowed) {
  for (QCheckBox* box : {ChkExcelStatus, ChkPDFStatus, ChkTextStatus}) {
    box->setText(QString("Set Status as \"Quoted\""));
    box->setEnabled(allowed);
  }
}

void TDlgExportProducts::SetRevisedDateAllowed(bool allowed) { ChkPDFRevised->setEnabled(allowed); }

void TDlgExportProducts::SetAttachments(const std::vector<std::string>& titles) {
  FillAttachmentList(*ChkListAttachments, titles);
}

std::vector<std::string> TDlgExportProducts::CheckedAttachments() const { return rv::CheckedAttachments(*ChkListAttachments); }

std::string TDlgExportProducts::ExportFileName() const {
  // The free functions need their qualification, since inside the class both names mean the
  // members. An unset Now member falls back to the real clock.
  return rv::ExportFileName(DefaultName, OptionsIni, SheetFile, Now ? Now() : ::rv::Now());
}

TExcelOptionBoxes TDlgExportProducts::ExcelBoxes() const {
  return {Box(ChkExcelMultiline), Box(ChkExcelPictures), Box(ChkExcelNewFiles)};
}
TPDFOptionBoxes TDlgExportProducts::PDFBoxes() const {
  return {Box(ChkPDFMultiline), Box(ChkPDFPictures), Box(ChkPDFRevised), Box(ChkPDFNewFiles)};
}
TXMLOptionBoxes TDlgExportProducts::XMLBoxes() const { return {Box(ChkXMLPictures)}; }

// Depends on ExportKind, so it answers false until ExportClick has settled a format. XML has no
// status box and gives false as well. The enabled test is needed because showEvent may tick a
// status box the user was not allowed to change.
bool TDlgExportProducts::QuotedChecked() const {
  const QCheckBox* box = ExportKind == kExportExcel ? ChkExcelStatus
                         : ExportKind == kExportPDF ? ChkPDFStatus
                         : ExportKind == kExportText ? ChkTextStatus
                                                     : nullptr;
  return box != nullptr && box->isEnabled() && box->isChecked();
}

// The boxes listed here start afresh at each showing, while others, such as those for separate
// files, keep their state. ExportKind returns to kExportNone, so a cancelled dialog cannot report
// the export of an earlier showing.
void TDlgExportProducts::showEvent(QShowEvent* event) {
  showing_ = true;
  for (QCheckBox* box : {ChkExcelStatus, ChkPDFStatus, ChkTextStatus}) box->setChecked(SetQuotedDefault);
  for (QCheckBox* box : {ChkPDFMultiline, ChkExcelPictures, ChkPDFPictures, ChkXMLPictures, ChkPDFRevised})
    box->setChecked(box->isEnabled());
  ChkCreateXMLTags->setChecked(false);
  ExportKind = kExportNone;
  GrpAttachments->setVisible(ChkListAttachments->count() > 0);
  // With only PDF and XML allowed, visible ends at 2 and first at 1: the dialog opens on PDF and
  // the text speaks of several tabs. With fewer than two tabs the wording for a single format is
  // used.
  int visible = 0, first = -1;
  for (int i = 0; i < PagesExport->count(); ++i)
    if (PagesExport->isTabVisible(i)) {
      ++visible;
      if (first < 0) first = i;
    }
  if (first >= 0) PagesExport->setCurrentIndex(first);
  // setCurrentIndex signals only a real change of tab. If the first visible tab is already
  // current, this call is what brings the button up to date.
  PageChanged();
  const std::string caption = RetailerCaption;
  if (SetQuotedDefault)
    LblInstructions->setText(QString::fromStdString(
        visible < 2 ? caption + " will only accept electronic quotes submitted in the format below:"
                    : "Click on a tab below to select one of the submission formats accepted by " + caption));
  else
    LblInstructions->setText(visible < 2 ? "Select options for export by checking the boxes below:"
                                         : "Click on a tab below to select the export format:");
  showing_ = false;
  adjustSize();
  QDialog::showEvent(event);
}

void TDlgExportProducts::PageChanged() {
  const int tab = PagesExport->currentIndex();
  static const char* const kCaptions[] = {"Export to Microsoft Excel", "Export to Adobe PDF", "Export to XML", "Export"};
  if (tab >= 0 && tab < 4) BtnExport->setText(kCaptions[tab]);
  // isVisibleTo disregards whether the dialog itself is on screen yet. SetExcelVersionLabel does
  // not run this method again, so a change to the label reaches the button only at the next
  // showing or tab change.
  BtnExport->setEnabled(!(tab == tabExcel && LblExcelVersion->isVisibleTo(this)));
  ChkListAttachments->setEnabled(tab != tabText);
}

int TDlgExportProducts::Ask(const std::string& caption, const std::string& text, std::uint8_t kind,
                            const std::vector<std::string>& buttons) {
  return AskOutputQuestion(Prompts, caption, text, kind, buttons);
}

// Setting the tick has to be confirmed: any answer other than Yes takes it back. Removing it asks
// nothing.
void TDlgExportProducts::StatusClicked(QCheckBox* box) {
  if (showing_ || !box->isChecked()) return;
  if (Ask("Set Status Quoted", QuotedStatusQuestion("exported"), mkInformation, {"Yes", "No"}) != mrYes)
    box->setChecked(false);
}

// The box has already changed when this runs, so isChecked is the user's new choice. The messages
// only inform; their answer is not used.
void TDlgExportProducts::MultilineClicked(QCheckBox* box) {
  if (!showing_) {
    const std::string lead = "<Bfs9>This quote sheet supports multiple products on a page.";
    if (box->isChecked()) {
      const std::string tail = CurrentProduct.empty()
                                   ? "information from the first product in the selection list."
                                   : "information from the currently selected product:<Bfs8>" + CurrentProduct;
      Ask("Group Products on Page",
          lead + "<><fs9>You have selected to group products by exporting<fs9>to multiple line fields on the quote "
                 "form.<><fs9>The common fields for the quote will be filled using<fs9>" + tail,
          mkInformation, {"OK"});
    } else {
      Ask("Do Not Group Products",
          lead + "<><fs9>You have selected not to group products. As a result, each<fs9>product will be exported on "
                 "the first line of the quote form.",
          mkInformation, {"OK"});
      ChkExcelNewFiles->setChecked(true);
    }
  }
  // Grouping and one file per product exclude each other, so ticking the Excel grouping box locks
  // the separate file box and unticking it releases it.
  if (box == ChkExcelMultiline) ChkExcelNewFiles->setEnabled(!ChkExcelMultiline->isChecked());
}

// The other half of that exclusion: ticking separate files unticks and locks grouping, and
// unticking restores both. Without the early return, unticking would switch on a grouping box that
// SetMultilineAllowed had disabled.
void TDlgExportProducts::NewFilesClicked() {
  if (!multilineAllowed_) return;
  ChkExcelMultiline->setEnabled(!ChkExcelNewFiles->isChecked());
  ChkExcelMultiline->setChecked(!ChkExcelNewFiles->isChecked());
}

// Returns true only with FileName set; closing the save dialog returns false and leaves FileName
// as it was. Declining to overwrite goes round again with the same request, so the user can pick
// another name instead of losing the dialog.
bool TDlgExportProducts::ChooseFile(const TExportSaveRequest& request, const std::string& what,
                                    const std::string& caption) {
  for (;;) {
    const std::string chosen = AskFile ? AskFile(request) : DefaultAskFile(this, request);
    if (chosen.empty()) return false;
    const std::filesystem::path path(chosen);
    std::error_code ec;
    // The folder is remembered before the overwrite question, so it counts even if the user then
    // declines or closes the next save dialog. The error_code overloads report a bad path as false
    // instead of throwing.
    if (std::filesystem::is_directory(path.parent_path(), ec))
      LastExportFolder = IncludeTrailingSeparator(path.parent_path().string());
    // In folder mode only the folder part of the answer matters, so there is no file to ask about.
    if (!FolderMode && std::filesystem::exists(path, ec)) {
      const std::string text = "<Bfs9>" + what + " \"" + path.filename().string() + "\" already exists" +
                               "<fs8><fs9>Are you sure you want to overwrite this file?";
      TMessageDlgOptions options;
      options.Msg = text;
      options.Caption = caption;
      options.Kind = mkConfirmation;
      options.Captions = {"Overwrite", "Cancel"};
      options.Results = {mrOk, mrCancel};
      if ((Prompts ? *Prompts : UserPrompts()).Message(options) != mrOk) continue;
    }
    FileName = chosen;
    return true;
  }
}

// ExportKind is set only after ChooseFile has succeeded and before accept, so a caller that sees
// the dialog accepted also finds the format. A closed save dialog leaves this dialog open with its
// options intact.
void TDlgExportProducts::ExportClick() {
  const std::string name = ExportFileName();
  switch (PagesExport->currentIndex()) {
    case tabExcel:
      if (ChooseFile({"Save Excel File", "xls", "Excel files (*.xls, *.xlsx, *.xlsm)|*.XLS;*.XLSX;*.XLSM",
                      LastExportFolder + name + NormalizeExtension(ExcelExtension)},
                     "Excel file", "Overwrite Excel File?")) {
        ExportKind = kExportExcel;
        accept();
      }
      return;
    case tabPDF:
      if (ChooseFile({"Save PDF File", "pdf", "PDF files (*.pdf)|*.PDF", LastExportFolder + name + ".pdf"}, "PDF file",
                     "Overwrite PDF File?")) {
        ExportKind = kExportPDF;
        accept();
      }
      return;
    case tabXML:
      // No file is asked for on this tab, so FileName keeps whatever it held before.
      ExportKind = kExportXML;
      accept();
      return;
    case tabText: {
      TExportSaveRequest request{"Save Files...", "", "", ""};
      if (FolderMode) {
        // A save dialog returns a file path, so the name here is a mere placeholder. If the answer
        // is "/out/Select a folder", LastExportFolder becomes the folder /out while FileName keeps
        // the whole path.
        request.Filter = "Select a folder|*.*";
        request.FileName = "Select a folder";
      } else {
        request.Filter = TextFilter + "|All Files (*.*)|*.*";
        request.FileName = LastExportFolder + name + TextExtension;
        // Strips leading dots, so ".txt" gives "txt". For an empty or all-dots extension
        // find_first_not_of returns npos, which substr would answer with an exception; the size is
        // used instead and gives an empty suffix.
        request.DefaultExtension = TextExtension.substr(TextExtension.find_first_not_of('.') == std::string::npos
                                                            ? TextExtension.size()
                                                            : TextExtension.find_first_not_of('.'));
      }
      if (ChooseFile(request, "Exported file", "Overwrite File?")) {
        ExportKind = kExportText;
        accept();
      }
      return;
    }
  }
}

}  // namespace rv
