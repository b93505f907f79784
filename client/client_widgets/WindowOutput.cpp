/*
 * Exports products from the sheet on screen to Excel, PDF, XML or text. ExportProducts lets
 * DecideExport choose the next step, ShowExportDialog sets up the dialog and asks for the
 * products, and RunExport turns the answers into a job with a run for its format. RunWorker then
 * hands job, products and run to RunProductOutput together with this object, whose frame methods
 * give access to progress, fetching, saving and messages. The sheet, the dialog and the worker's
 * inputs are used by reference, so they must stay alive until the run returns.
 */
#include "client/client_widgets/WindowOutput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QStatusBar>
#include <filesystem>

#include "client/ClientError.h"
#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/ProductSelection.h"
#include "client/ReportMenus.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgExportProducts.h"
#include "client/client_widgets/DlgPrintProducts.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowOutputReports.h"
#include "core/base/DebugMode.h"
#include "core/codes/RequestCodes.h"
#include "core/data/BatchFiles.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "output/excel/ExcelExportOptions.h"
#include "output/excel/FormExcelSheet.h"
#include "output/export/FormExportSheet.h"
#include "output/output_widgets/ExportErrorsDlg.h"
#include "output/output_widgets/OutputMultipleFilesDlg.h"
#include "output/pdf/RVPDFJob.h"
#include "platform/excel/SpreadsheetBridge.h"
#include "platform/text/DateText.h"
#include "platform/win/IniFile.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/definitions/RVTextFileDefs.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

// Put before an option's name to form its check box's object name. AddTextExportOptions writes
// that name and ReadTextExportOptions looks it up, so both must use the same prefix.
const char* const kTextBoxPrefix = "TEXT_EXPORT_";

void CheckAnswer(int code, const char* what) {
  // Turns an engine code other than RESULT_OK into an exception that keeps the code, so callers
  // need no check of their own.
  if (code != RESULT_OK) throw ERVClientError(code, std::string(what) + " failed (" + std::to_string(code) + ").");
}

// One box per option of the sheet's text export on the dialog's text page.
void AddTextExportOptions(TDlgExportProducts& dialog, TRVForm& sheet) {
  TRVTextFileDefs2009& defs = sheet.TextFileDefs2009();
  dialog.FolderMode = defs.OutputToFolder;
  dialog.SetTextCaption(defs.Title.empty() ? "Special" : defs.Title);
  dialog.TextExtension = defs.Extension.empty() ? ".txt" : defs.Extension;
  dialog.TextFilter = defs.Filter.empty() ? "Text Files (*.txt)|*.txt" : defs.Filter;
  dialog.ChkTextPictures->setVisible(defs.AskForPics);
  // The pictures box starts ticked when the sheet offers the question, and is hidden and unticked
  // when it doesn't.
  dialog.ChkTextPictures->setChecked(defs.AskForPics);
  QLayout* layout = dialog.TextPage->layout();
  for (int i = 0; i < defs.CheckBoxes.Count(); ++i) {
    const TRVTextFileCheckBox& option = defs.CheckBoxes.GetItem(i);
    auto* box = new QCheckBox(ToQString(option.DisplayText), dialog.TextPage);
    box->setObjectName(ToQString(kTextBoxPrefix + option.Name));
    box->setChecked(option.Checked);
    // Inserts before the layout's last item, which so stays at the end while the boxes keep the
    // options' order. With three items the new box goes to index 2; an empty layout gives -1,
    // which Qt takes as append.
    if (auto* vertical = qobject_cast<QBoxLayout*>(layout)) vertical->insertWidget(vertical->count() - 1, box);
  }
}

// The options take the boxes' values; a box that is missing keeps the
// option's default.
void ReadTextExportOptions(const TDlgExportProducts& dialog, TRVForm& sheet) {
  TRVTextFileDefs2009& defs = sheet.TextFileDefs2009();
  for (int i = 0; i < defs.CheckBoxes.Count(); ++i) {
    TRVTextFileCheckBox& option = defs.CheckBoxes.GetItem(i);
    const auto* box = dialog.TextPage->findChild<QCheckBox*>(ToQString(kTextBoxPrefix + option.Name));
    if (box == nullptr) {
      TraceWrite("ERROR ****: Cannot find value for " + option.Name + ".");
      continue;
    }
    // Writes into the sheet's own definitions, so the next dialog for this loaded sheet starts
    // with these ticks.
    option.Checked = box->isChecked();
  }
}

}  // namespace

// The selection gets a function, not a sheet, so the master sheet is looked up at each use and may
// be loaded or replaced later. An unset source counts as no master sheet.
TWindowOutput::TWindowOutput(TClientMainWindow& window, TRVUserDef& user, TSheetProductBinding& products,
                             TWindowOutputSources sources)
    : window_(window),
      user_(user),
      products_(products),
      sources_(std::move(sources)),
      selection_(window, products, [this] { return sources_.MasterSheet ? sources_.MasterSheet() : nullptr; }) {}

TWindowOutput::~TWindowOutput() = default;

int TWindowOutput::Ask(const TClientMessage& message) { return AskClientMessage(window_.Prompts(), message); }

std::string TWindowOutput::SheetFilePath(TRVForm& sheet) {
  // In master mode the file name comes from the version information, otherwise from the quote.
  // Folder and name are joined as they are, so the folder must end with its separator.
  const std::string name = products_.MasterMode() ? RVVersionInfo().MasterSheetName : sheet.QuoteInfo().FileName;
  return window_.Session().Prefs.Dirs.GetFormsDir() + name + ".rvx";
}

// Gathers the facts DecideExport works from, so that the decision itself needs neither the sheet
// nor the window.
TOutputSheet TWindowOutput::OutputSheetOf(TRVForm& sheet) {
  TOutputSheet out;
  const TRVQuoteInfo& info = sheet.QuoteInfo();
  out.Caption = info.GetCaption();
  out.MasterMode = products_.MasterMode();
  out.SubmissionFormats = info.SubmissionFormats;
  out.OutputFormats = info.OutputFormats;
  out.Pages.HasExcelTemplate = sheet.HasExcelOutput();
  out.Pages.ExcelTemplateName = sheet.ExcelDefinitions().OriginalFilename;
  out.Pages.BridgeInstalled = IsBridgeInstalled();
  out.Pages.MasterEntrySheet = out.MasterMode;
  out.Pages.FullEdition = RVVersionInfo().VersionType == vtFull;
  return out;
}

std::vector<std::string> TWindowOutput::AttachmentTitles() {
  // An unset source and a source without a report list both come out as no attachments.
  TRVReportList* reports = sources_.Reports ? sources_.Reports() : nullptr;
  return reports ? AttachmentReportTitles(*reports) : std::vector<std::string>{};
}

// ---- the commands -------------------------------------------------------------

void TWindowOutput::ExportProducts(bool fromPrint) {
  LogEvent("Export Products");
  TRVForm* sheet = products_.ActiveSheet();
  if (sheet == nullptr) return;
  // The decision may put questions to the user through Ask before it answers.
  const TExportDecision decision = DecideExport(OutputSheetOf(*sheet), fromPrint, [this](const TClientMessage& m) {
    return Ask(m);
  });
  // The print command takes over here; any other answer but ShowDialog ends the command with
  // nothing changed.
  if (decision.Next == TOutputNext::RunPrint) return PrintProducts(true);
  if (decision.Next != TOutputNext::ShowDialog) return;
  ShowExportDialog(*sheet, decision);
}

void TWindowOutput::ShowExportDialog(TRVForm& sheet, const TExportDecision& decision) {
  // A product review still on screen is cancelled first, since this export makes its own choice of
  // products further down.
  if (selection_.ReviewShowing()) selection_.CancelReview();
  // Held in a member, so the dialog outlives this call until the next export replaces it. The
  // reference below stays valid through RunExport.
  exportDialog_ = std::make_unique<TDlgExportProducts>(&window_);
  TDlgExportProducts& dialog = *exportDialog_;
  dialog.Prompts = &window_.Prompts();
  dialog.OptionsIni = window_.OptionFiles().OptionsFile();
  const TRVQuoteInfo& info = sheet.QuoteInfo();
  dialog.SheetFile = info.FileName;
  dialog.RetailerCaption = info.GetCaption();
  dialog.DefaultName = products_.MasterMode() ? "Master" : info.Company;
  dialog.SetQuotedDefault = decision.ForBuyer;
  dialog.SetTabVisible(TDlgExportProducts::tabExcel, decision.Pages.Excel);
  dialog.SetTabVisible(TDlgExportProducts::tabPDF, decision.Pages.PDF);
  dialog.SetTabVisible(TDlgExportProducts::tabXML, decision.Pages.XML);
  dialog.SetTabVisible(TDlgExportProducts::tabText, decision.Pages.Text);
  dialog.SetExcelVersionLabel(decision.Pages.ExcelVersionLabel);
  dialog.SetStatusChangeAllowed(decision.StatusChangeAllowed);
  // Pictures can be asked for when the active sheet has at least one picture field.
  dialog.SetPicturesAllowed(!PictureFields().empty());
  const std::string original = sheet.ExcelDefinitions().OriginalFilename;
  dialog.ExcelExtension = std::filesystem::path(original).extension().string();
  // One product per file is forced by the template's limit or by the decision, and then both
  // choices below are off and the new-files box is ticked. Otherwise the template decides:
  // repeated pages allow the multi-line choice, a template without them allows separate files. So
  // a limit of 0 with repeated pages gives multi-line on, separate files off.
  const bool onePerFile = sheet.ExcelDefinitions().MaxQuotesPerFile == 1 || decision.ForQTX;
  const bool repeated = sheet.ExcelDefinitions().HasRepeatedPages();
  dialog.SetMultilineAllowed(!onePerFile && repeated);
  dialog.SetSeparateFilesAllowed(!onePerFile && !repeated);
  dialog.ChkExcelNewFiles->setChecked(onePerFile);
  dialog.SetRevisedDateAllowed(true);
  if (repeated) {
    const TRVProduct current = selection_.SelectedProduct();
    dialog.CurrentProduct = current.ModelNumber + " " + current.ProductName;
  }
  // OutputFormats holds one bit per format; the text options are added when the text bit is set.
  if ((info.OutputFormats & FormatBit(sfTextFiles)) != 0) AddTextExportOptions(dialog, sheet);
  attachments_ = AttachmentTitles();
  dialog.SetAttachments(attachments_);
  // RunExportDialog, when set, answers in place of the modal dialog. A refusal ends the export
  // before any product is asked for.
  if (!(RunExportDialog ? RunExportDialog(dialog) : dialog.exec() == QDialog::Accepted)) return;
  // XML from the master sheet exports through the database source, so no products are chosen and
  // no job is made.
  if (dialog.ExportKind == kExportXML && products_.MasterMode()) {
    if (sources_.ExportDatabaseToXML) sources_.ExportDatabaseToXML();
    return;
  }
  TProductKeys chosen;
  // Asked after the dialog because the choice depends on the export kind picked there.
  if (!ChooseProducts(dialog.ExportKind, decision.ForBuyer, chosen)) return;
  RunExport(sheet, dialog, chosen);
}

// Each case fills the job's flags to match the options given to its run: the job tells
// RunProductOutput what to prepare, the run does the writing. A change to one must be made in the
// other.
void TWindowOutput::RunExport(TRVForm& sheet, TDlgExportProducts& dialog, const TProductKeys& chosen) {
  const int count = static_cast<int>(chosen.size());
  TProductOutputJob job;
  job.FileName = dialog.FileName;
  job.SetQuoted = dialog.QuotedChecked();
  job.Attachments = dialog.CheckedAttachments();
  const std::string temp = window_.Session().Prefs.Dirs.GetTempDir();
  switch (dialog.ExportKind) {
    case kExportExcel: {
      job.Kind = TOutputKind::Excel;
      TExcelOutputSetup setup = ExcelSetup(sheet, dialog, count);
      job.Pictures = (setup.Options & kExcelPictures) != 0;
      // A template limit above 0 sets this even with the option off: a limit of 5 still marks the
      // job as split into files.
      job.FilePerProduct = (setup.Options & kExcelFilePerProduct) != 0 || sheet.ExcelDefinitions().MaxQuotesPerFile > 0;
      std::vector<std::string> errors;
      // The setup keeps a pointer to the local list, which remains valid after the setup is moved
      // because the worker finishes before this block ends.
      setup.ErrorsOut = &errors;
      TRVFormExcelSheet input(sheet, SheetFilePath(sheet));
      // The setup is moved away here, so its options have to be read before this line.
      RunWorker(job, chosen, ExcelOutputRun(input, *this, std::move(setup)));
      if (!errors.empty()) ShowWorkbookErrors(errors, temp);
      return;
    }
    case kExportPDF: {
      job.Kind = TOutputKind::PDF;
      const int options = PDFJobOptions(dialog.PDFBoxes(), count);
      job.Pictures = (options & pdoPictures) != 0;
      job.FilePerProduct = (options & pdoFilePerProduct) != 0;
      // The PDF run works on the sheet itself and takes the attachments directly, where Excel
      // carries them in its setup.
      RunWorker(job, chosen, PdfOutputRun(sheet, *this, options, Attachments(sheet, job.Attachments)));
      return;
    }
    case kExportXML: {
      job.Kind = TOutputKind::XML;
      // Overrides what was read from the dialog: an XML export does not mark products as quoted.
      job.SetQuoted = false;
      const int options = XMLJobOptions(dialog.XMLBoxes());
      job.Pictures = (options & 2) != 0;
      TRVFormExportSheet input(sheet);
      RunWorker(job, chosen, XmlOutputRun(input, options));
      return;
    }
    case kExportText: {
      job.Kind = TOutputKind::Text;
      // Must come before the run is made, so that the sheet's definitions hold the user's ticks
      // when the export starts.
      ReadTextExportOptions(dialog, sheet);
      // The box alone is not enough: a sheet that doesn't ask for pictures gets none.
      job.Pictures = sheet.TextFileDefs2009().AskForPics && dialog.ChkTextPictures->isChecked();
      TRVFormExportSheet input(sheet);
      auto query = [this](TRVTextFileExporter2009&, const std::string& database, TRVDataGrid& grid,
                          const std::string& sql) {
        // Override cursors stack in Qt, so the one set here has to be removed on both ways out.
        // The exception is passed on after the cursor is restored, and the run sees the failed
        // query.
        SetBusyCursor(true);
        try {
          CheckAnswer(window_.Session().Port.RunQuery(database, sql, grid), "The query");
        } catch (...) {
          SetBusyCursor(false);
          throw;
        }
        SetBusyCursor(false);
      };
      RunWorker(job, chosen, TextOutputRun(input, query, job.Pictures, temp));
      return;
    }
    default:
      return;
  }
}

TExcelOutputSetup TWindowOutput::ExcelSetup(TRVForm& sheet, const TDlgExportProducts& dialog, int productCount) {
  TExcelOutputSetup setup;
  setup.Options = ExcelJobOptions(dialog.ExcelBoxes(), productCount);
  setup.TempFolder = window_.Session().Prefs.Dirs.GetTempDir();
  // A disabled sheet has no product to name, so model and dash code keep their defaults.
  if (sheet.Enabled()) {
    setup.CurrentModel = sheet.GetModelNumber();
    setup.CurrentDash = sheet.GetDashCode();
  }
  TOutputAttachments attachments = Attachments(sheet, dialog.CheckedAttachments());
  setup.Attachments = std::move(attachments.Titles);
  setup.Source = std::move(attachments.Source);
  return setup;
}

TOutputAttachments TWindowOutput::Attachments(TRVForm& sheet, std::vector<std::string> titles) {
  TRVReportList* reports = sources_.Reports ? sources_.Reports() : nullptr;
  // The source gets the sheet's address and the database current at this moment; the sheet must
  // outlive the returned attachments. The report list may be null.
  return {std::move(titles), AttachmentSource(window_, reports, &sheet, sources_.Companies, sources_.Contacts,
                                              window_.Session().Port.CurrentDatabase)};
}

void TWindowOutput::ShowWorkbookErrors(const std::vector<std::string>& errors, const std::string& tempFolder) {
  TRVClientPrefs& prefs = window_.Session().Prefs.ClientPrefs;
  // The list of workbook errors appears in debug mode, and there until the user ticks the box that
  // turns it off.
  if (!RVDebugMode() || !prefs.ShowExportErrors) return;
  TdlgExportErrors dialog(prefs.SupportEmail, prefs.SupportMailBodyLimit, &window_);
  dialog.Prompts = &window_.Prompts();
  try {
    dialog.ShowErrors(errors, "Excel Export Errors", tempFolder + "Debug.txt");
  } catch (const std::exception& e) {
    // Leaves before the preference is touched, so a dialog that failed to show its list can't
    // change the setting.
    ShowError("Excel Export Errors", e.what());
    return;
  }
  prefs.ShowExportErrors = !dialog.cbNoShow->isChecked();
  prefs.Save();
}

void TWindowOutput::RunWorker(const TProductOutputJob& job, const TProductKeys& products, const TOutputJobRun& run) {
  // Clears the previous run's cancel, which Aborted would otherwise keep reporting, and the new
  // run would stop at once.
  aborted_ = false;
  // This object is passed twice because it fills two roles for the worker. The outcome is kept for
  // later reading.
  lastOutcome_ = RunProductOutput(*this, *this, job, products, run);
}

// ---- the frame ------------------------------------------------------------------

void TWindowOutput::LogEvent(const std::string& line) { window_.Session().EventLog.Add(line, lkEvent); }

// Each true must be matched by one false: Qt stacks override cursors and there is no guard here
// against repeated calls.
void TWindowOutput::SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TWindowOutput::BeginProgress(const std::string& caption) {
  TdlgClientProgress& progress = window_.ProgressWindow();
  progress.SetMode(0);
  progress.setWindowTitle(ToQString(caption));
  progress.show();
  TProgressArgs args;
  args.State = psStart;
  // The start report goes to the window after its mode is set and it is shown; EndProgress mirrors
  // this with the end report before hiding.
  progress.Progress(args);
}

void TWindowOutput::Progress(int position, int max, int state, const std::string& text) {
  TProgressArgs args;
  args.Title = text;
  // Without a maximum there is no share to show, so the position is sent as -1: position 3 of 0
  // becomes -1, 3 of 10 stays 3.
  args.Position = max > 0 ? position : -1;
  args.MaxPosition = max;
  args.State = static_cast<std::uint8_t>(state);
  window_.ProgressWindow().Progress(args);
}

bool TWindowOutput::Aborted() {
  // Latches the cancel: once seen it holds for the rest of the run, even if the progress window's
  // flag is set back for a later stage. RunWorker clears it.
  aborted_ = aborted_ || !window_.ProgressWindow().ContinueFlag();
  return aborted_;
}

void TWindowOutput::EndProgress() {
  TdlgClientProgress& progress = window_.ProgressWindow();
  TProgressArgs args;
  args.State = psEnd;
  progress.Progress(args);
  progress.hide();
}

void TWindowOutput::PostCurrentProduct() { products_.PostEdits(false); }

void TWindowOutput::SetLinkNotify(bool on) {
  TRVForm* sheet = products_.ActiveSheet();
  // Without a sheet there are no links to switch, so the call passes quietly.
  if (sheet == nullptr) return;
  if (on)
    sheet->GetLinks().EnableNotify();
  else
    sheet->GetLinks().DisableNotify();
}

int TWindowOutput::FetchProducts(TRVProductDataGrid& grid) {
  TRVForm* sheet = products_.ActiveSheet();
  // Potential assortments are fetched when the active sheet needs them; without a sheet the flag
  // is false and the table name empty.
  const bool potential = sheet != nullptr && sheet->NeedPotentialAssortments();
  const int code = window_.Session().Port.RetrieveMultipleProducts(selection_.TreeIsMaster(), MainTable(), grid, potential);
  // Any failure is thrown, so the code returned is RESULT_OK whenever the caller gets one.
  CheckAnswer(code, "Fetching the products");
  return code;
}

void TWindowOutput::SaveProducts(TRVProductDataGrid& output) {
  // The engine stamps each saved row's revision into its stdLastRevised
  // cell and refuses a save without that column.
  if (output.IndexOfColumn("*", "stdLastRevised") < 0) {
    // The new column goes to the table that holds the status column, so that status and revision
    // belong to the same table; the sheet's main table serves when there is no status column.
    const int status = output.IndexOfColumn("*", "stdRVStatus");
    output.AddColumn(status >= 0 ? output.GetColumn(status).TableName() : MainTable(), "stdLastRevised", dtDateTime);
  }
  CheckAnswer(window_.Session().Port.SetProducts(selection_.TreeIsMaster(), output, 0, 0), "Saving the Quoted status");
}

void TWindowOutput::ReloadCurrentProduct() { window_.ProductTree().Model().DoSelectProduct(true); }

void TWindowOutput::ShowError(const std::string& caption, const std::string& text) {
  // The message is markup: the size tag stays outside the escaping, while the text is escaped so
  // that its own "<" or "&" shows as written.
  Ask({mkError, caption, "<fs9>" + EscapeMarkupText(text), {"OK"}});
}

void TWindowOutput::ShowErrors(const std::string& caption, const std::string& instructions,
                               const std::vector<std::string>& labels, const std::vector<std::string>& messages) {
  std::string text = instructions;
  // Labels and messages pair by index and the loop ends at the shorter list, so it can't read past
  // either. Label "A12" with message "No price" adds the line "A12: No price".
  for (std::size_t i = 0; i < labels.size() && i < messages.size(); ++i) text += "\n" + labels[i] + ": " + messages[i];
  ShowError(caption, text);
}

std::string TWindowOutput::MainTable() {
  TRVForm* sheet = products_.ActiveSheet();
  return sheet ? sheet->QuoteInfo().MainTable : std::string();
}

std::string TWindowOutput::UserName() { return window_.Session().Port.UserName(); }

std::vector<std::string> TWindowOutput::PictureFields() {
  std::vector<std::string> names;
  // Without a sheet the list is empty, which also turns off the pictures choice in the export
  // dialog.
  if (TRVForm* sheet = products_.ActiveSheet()) GetPictureFieldNames(*sheet, names);
  return names;
}

void TWindowOutput::FetchMasterProducts(TRVProductDataGrid& grid) {
  TRVForm* master = sources_.MasterSheet ? sources_.MasterSheet() : nullptr;
  // No master sheet leaves the grid as it came, without an error.
  if (master == nullptr) return;
  // The master rows carry the master sheet's fields; the batch's master
  // overrides replace them, as the attachment reports expect.
  TFormToGridOptions columns;
  columns.Mode = 0;
  // The columns have to stand before the fetch, which fills rows into them.
  FormToProductGrid(grid, *master, columns);
  CheckAnswer(window_.Session().Port.RetrieveMultipleProducts(true, master->QuoteInfo().MainTable, grid, false),
              "Fetching the master products");
  // Runs last because overrides need fetched rows to replace values in.
  ApplyActiveBatchOverrides(grid);
}

bool TWindowOutput::ConfirmMultipleFiles(const std::string& folderName) {
  // A set handler answers in place of the dialog.
  if (AskMultipleFiles) return AskMultipleFiles(folderName);
  TDlgOutputMultipleExcels dialog(&window_);
  return dialog.Execute(folderName) == mrOk;
}

// The full qualification matters: inside the class a plain Now() would find this method and call
// itself without end.
TDateTime TWindowOutput::Now() { return ::rv::Now(); }

}  // namespace rv
