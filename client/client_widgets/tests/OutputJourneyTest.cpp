// Printing and exporting from the running main window against the real
// server: two products of the demo database exported to PDF through the
// window's action, the export dialog and the product selection, the file
// checked with qpdf and pdftotext; the product on screen and a blank sheet
// printed to a PDF printer (pages of pictures, counted with qpdf); and without a printer nothing is printed;
// products missing required information held on the side bar's review list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgExportProducts.h"
#include "client/client_widgets/DlgPrintProducts.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/WindowOutput.h"
#include "client/client_widgets/tests/JourneyDatabase.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "client/client_widgets/ReportMenuView.h"
#include "output/print/PrintDevice.h"
#include "output/reports/RVReportOutputUI.h"
#include "platform/stream/AtomicFile.h"
#include "output/print/SharedPrinter.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Messages are recorded and answered with the button the test chose
// (the first unless told).
class TAnsweringPrompts : public TDialogPrompts {
public:
  // Kept in the order shown; a test clears the list before an action so that what it reads
  // afterwards belongs to that action.
  std::vector<TMessageDlgOptions> Messages;
  // An index into the options' Results, not a result code. In the buyer question 0 answers for the
  // buyer and 1 for internal use.
  int Button = 0;
  // Returns at once without a window. An index past the offered results gives 1: with Button 1 and
  // a single result the answer is 1, not that result. A negative Button becomes a huge index in
  // the cast and ends the same way.
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options);
    const std::size_t at = static_cast<std::size_t>(Button);
    return at < options.Results.size() ? options.Results[at] : 1;
  }
  // Marks the test as failed but lets it run on, so the checks after it still report.
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TMessageDlgOptions& m : Messages) captions.push_back(m.Caption);
    return captions;
  }
};

// The order of the members matters: Window is built from Session and Prompts, and Shell from
// Window and User, so each must stand after what it is given. Destruction runs in reverse, taking
// Shell down first.
struct TOutputRun {
  TAnsweringPrompts Prompts;
  TClientSession Session;
  TClientMainWindow Window;
  TRVUserDef User;
  TMainWindowSession Shell;

  // Opens the session and sets up the log-on, but does not log on; that is left to Shell.Start.
  // The callbacks capture this, so the object has to stay where it was built.
  explicit TOutputRun(TRVPrefs& prefs) : Session(prefs), Window(Session, Prompts), Shell(Window, User) {
    Session.Open([this](bool busy) { Window.SetBusy(busy); });
    Shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    // Takes the place of the log-on form with the account the journey servers are started with.
    // The administrator flag is received and dropped; any result but RESULT_OK counts as a refused
    // log-on.
    Shell.RunLogonForm = [this] {
      Session.Port.SetUserName("adm");
      bool administrator = false;
      return Session.Port.Logon("pwa", administrator) == RESULT_OK;
    };
  }
  // Runs before the members are destroyed, also when an ASSERT leaves the test early. The window
  // closes while the session is still logged on, and the log-off is skipped if the log-on never
  // succeeded.
  ~TOutputRun() {
    Window.close();
    if (Session.Port.LoggedOn()) Session.Port.Logoff();
  }
};

using test::AnswerDatabaseDialog;

// Chooses the first two products of different model numbers.
bool ChooseTwo(TDlgSelectProducts& dialog, std::vector<std::string>& chosen) {
  dialog.show();
  TSelectionModel& model = dialog.Model();
  // Clears what the dialog checked beforehand, such as the product on screen, so the two picks are
  // the whole selection.
  model.SelectAll(false);
  // Stops at two picks and passes over rows repeating the first number: for rows A, A, B it clicks
  // rows 0 and 2. With fewer than two numbers the list stays short, which the caller checks by its
  // size.
  for (int row = 0; row < model.RowCount() && chosen.size() < 2; ++row) {
    const std::string number = model.Product(row).ModelNumber;
    if (!chosen.empty() && chosen.front() == number) continue;
    model.ClickRow(row, 0, false);
    // The number is recorded once the row really shows as checked, so the list holds what was
    // selected and not what was clicked.
    if (model.Product(row).Checked) chosen.push_back(number);
  }
  dialog.accept();
  // Asks the dialog for its result after accept, so a dialog that did not close as accepted is
  // reported as cancelled.
  return dialog.result() == QDialog::Accepted;
}

// The lone dash sends the text to standard output, where it is captured. Error output is joined to
// it, so a failed conversion shows up in the message of the check that searches the text.
std::string PdfText(const std::string& file) {
  return test::RunCommand("pdftotext " + test::ShellQuote(file) + " - 2>&1").output;
}

// Looks for qpdf's success sentence instead of the exit code and prints the whole report if it is
// absent. The failure is not fatal, so the caller's later checks still run.
void ExpectCleanPdf(const std::string& file) {
  const std::string check = test::RunCommand("qpdf --check " + test::ShellQuote(file) + " 2>&1").output;
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

// One server and one set of preferences serve the whole suite, so changes to the demo database
// carry over from test to test. The output folder and the printer are new for each test.
class OutputJourneyTest : public ::testing::Test {
protected:
  // The application comes first because widgets need it, and the journey before the preferences
  // because they are read from its client root. InitRVPrefsAt returns an error text, empty on
  // success.
  static void SetUpTestSuite() {
    test::App();
    journey_ = new test::TClientJourney({"adm:pwa:admin"});
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  // The preferences go first, while the client root they were set up with still exists.
  static void TearDownTestSuite() {
    FreeRVPrefs();
    delete journey_;
  }
  // The preferences are shared by the whole process, so the connection is set again before each
  // test. The port is known only from the running journey.
  void SetUp() override {
    RVPrefs()->ClientPrefs.CommunicationMode = cmRemote;
    RVPrefs()->ClientPrefs.HostName = "127.0.0.1";
    RVPrefs()->ClientPrefs.HostPort = journey_->Port();
    // The printer writes to a fixed name in this test's own folder; the tests look for that same
    // name.
    SetPrinter(std::make_unique<TPdfPrintDevice>(out_ / "printed.pdf"));
  }
  // The installed printer is process-wide and points into this test's folder, so it is taken out
  // before the folder goes with the fixture.
  void TearDown() override { SetPrinter(nullptr); }
  // The window on the Demo database with the first product on screen.
  void Start(TOutputRun& run) {
    run.Window.show();
    // Arranged ahead of Shell.Start, because the database question comes up while that call is
    // running.
    AnswerDatabaseDialog("Demo");
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Prompts.Captions());
    ASSERT_EQ(run.Session.Port.CurrentDatabase, "Demo");
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    // Nothing is selected yet, so the next product is the first one; DoSelectProduct then brings
    // the selection on screen.
    tree.SelectNext();
    tree.DoSelectProduct(false);
    ASSERT_NE(tree.GetSelectedProduct(), nullptr);
  }
  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite, so it is valid
  // in the tests and in SetUp.
  static test::TClientJourney* journey_;
  // Googletest builds a new fixture for each test, so a file found here was written by the running
  // test.
  test::TempFolder out_{"outputjourney"};
};
test::TClientJourney* OutputJourneyTest::journey_ = nullptr;

TEST_F(OutputJourneyTest, TwoProductsExportedToPdfAndTheCurrentOnePrinted) {
  TOutputRun run(*RVPrefs());
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TWindowOutput& output = run.Shell.Output();
  const std::string file = out_ / "Two Products.pdf";
  std::vector<std::string> chosen;
  // Stands in for running the dialog modally: it is shown, driven by code and its result handed
  // back. The captured locals must outlive the trigger calls below, which return after the output
  // is done.
  output.RunExportDialog = [&](TDlgExportProducts& dialog) {
    dialog.show();
    test::SaveScreenshot(dialog, "ClientMainWindow_ExportProducts_Master");
    // The current page decides the format and the caption of the export button, so it is set
    // before the click.
    dialog.PagesExport->setCurrentIndex(TDlgExportProducts::tabPDF);
    EXPECT_EQ(dialog.BtnExport->text().toStdString(), "Export to Adobe PDF");
    // Has to be in place before the click, since the export asks for the file name while the click
    // is handled.
    dialog.AskFile = [&](const TExportSaveRequest&) { return file; };
    QTest::mouseClick(dialog.BtnExport, Qt::LeftButton);
    return dialog.result() == QDialog::Accepted;
  };
  output.RunSelectDialog = [&](TDlgSelectProducts& dialog) { return ChooseTwo(dialog, chosen); };
  run.Window.Actions().Action(TClientAction::ExportQuotes)->trigger();
  // Two picks prove that the selection dialog was reached. The captions are printed because a
  // message that stopped the export earlier would explain a shorter list.
  ASSERT_EQ(chosen.size(), 2u) << ::testing::PrintToString(run.Prompts.Captions());
  ASSERT_TRUE(output.LastOutcome().Error.empty()) << output.LastOutcome().Error;
  ASSERT_TRUE(fs::exists(file));
  ExpectCleanPdf(file);
  const std::string text = PdfText(file);
  for (const std::string& model : chosen) EXPECT_NE(text.find(model), std::string::npos) << model << "\n" << text;

  // The product on screen, printed.
  const std::string current = run.Window.ProductTree().Model().GetSelectedProduct()->ModelNumber;
  // Accepts the dialog as it opens, so the printing runs with its starting settings.
  output.RunPrintDialog = [](TDlgPrintProducts& dialog) {
    dialog.show();
    test::SaveScreenshot(dialog, "ClientMainWindow_PrintProducts_Master");
    return true;
  };
  output.RunSelectDialog = [](TDlgSelectProducts& dialog) {
    dialog.show();
    dialog.accept();  // the product on screen is pre-checked
    return true;
  };
  run.Window.Actions().Action(TClientAction::PrintQuotes)->trigger();
  ASSERT_TRUE(output.LastOutcome().Error.empty()) << output.LastOutcome().Error;
  const std::string printed = out_ / "printed.pdf";
  ASSERT_TRUE(fs::exists(printed)) << ::testing::PrintToString(run.Prompts.Captions());
  ExpectCleanPdf(printed);
  // The printer draws its pages as pictures: the pages are counted.
  EXPECT_EQ(test::RunCommand("qpdf --show-npages " + test::ShellQuote(printed)).output, "1\n");
  // The outcome is now that of the printing: one product, where the export before it had two. The
  // first part of the entry is the model number.
  ASSERT_EQ(output.LastOutcome().Written.size(), 1u);
  EXPECT_EQ(output.LastOutcome().Written.front().first, current);
}

TEST_F(OutputJourneyTest, ABlankSheetPrintsAndWithoutAPrinterNothingIsPrinted) {
  TOutputRun run(*RVPrefs());
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TWindowOutput& output = run.Shell.Output();
  bool blankDialog = false;
  // The finding is stored and checked after the trigger: the flag stays false if the dialog never
  // opens, so one expectation covers both cases. The quoted box must be disabled here.
  output.RunPrintDialog = [&](TDlgPrintProducts& dialog) {
    blankDialog = dialog.windowTitle() == "Print Blank Quote Sheet" && !dialog.ChkStatusQuoted->isEnabled();
    return true;
  };
  run.Window.Actions().Action(TClientAction::PrintBlankQuote)->trigger();
  EXPECT_TRUE(blankDialog);
  ASSERT_TRUE(fs::exists(out_ / "printed.pdf")) << ::testing::PrintToString(run.Prompts.Captions());
  ExpectCleanPdf(out_ / "printed.pdf");

  // Without a printer Print Products says so and prints nothing.
  SetConfiguredPrinter("pdf:0:" + (out_ / "refused.pdf"));
  // Takes away the PDF printer installed by SetUp, leaving no print device for the next action.
  SetPrinter(nullptr);
  // The blank sheet's messages are dropped, so the caption searched for below can come only from
  // Print Products.
  run.Prompts.Messages.clear();
  run.Window.Actions().Action(TClientAction::PrintQuotes)->trigger();
  // The configured printer outlives this test's objects, so it is put back before the checks.
  SetConfiguredPrinter("");
  const std::vector<std::string> captions = run.Prompts.Captions();
  // Searches among the captions instead of comparing the whole list, so further messages do not
  // fail the test.
  EXPECT_NE(std::find(captions.begin(), captions.end(), "No Default Printer"), captions.end())
      << ::testing::PrintToString(captions);
}

// The report output's questions answered: the workbook goes to file.
class TWorkbookAnswer : public TReportOutputUI {
public:
  explicit TWorkbookAnswer(std::string file) : file_(std::move(file)) {}
  // Collected in order; the test expects exactly one, the completion message.
  std::vector<std::string> Messages;
  // Gives the same path whatever the request asks, so the report is written without a file dialog.
  std::string AskSaveFileName(const TReportFileRequest&) override { return file_; }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
  void SetBusy(bool) override {}

private:
  std::string file_;
};

// A master report of the product on screen: its name in one cell.
void WriteMasterReport(const std::string& formsFolder) {
  // The folder must end with a separator, as the name is appended directly. The Title becomes the
  // text of the menu item and the Type puts it under Master Reports. The script adds one column
  // and one row and fills row 0 with the product name from the input.
  WriteFileAtomic(formsFolder + "Journey.rvr",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVReportList Version=\"1\">"
                  "<TRVReport Title=\"Product Card\" Type=\"Master\"><Options>[roSingleItemReport]</Options>"
                  "<DataNames>stdProductName</DataNames><Script>Report.AddColumn(\"Product\", 1, 0, \"\")\r\n"
                  "Report.AddRow\r\nReport.SetDataByIndex(0, dgData.GetData(InputRow, \"stdProductName\", 0))"
                  "</Script></TRVReport></TRVReportList>");
}

// With the workbook preference a master report from the menu writes a
// workbook that LibreOffice opens, holding the product's name.
TEST_F(OutputJourneyTest, AMasterReportRunsToAWorkbookThatLibreOfficeOpens) {
  // Written before the window starts, so the report is there when the menu is filled.
  WriteMasterReport(journey_->ClientRoot() + "System/Forms/");
  TOutputRun run(*RVPrefs());
  ASSERT_NO_FATAL_FAILURE(Start(run));
  // The preference sends the report to a workbook and has to be set before the menu item is
  // triggered.
  run.Session.Prefs.ClientPrefs.ReportExport = reExcel;
  const std::string file = out_ / "Product Card.xlsx";
  // Shared, so the test can still read the recorded messages after the report output has let go of
  // it.
  auto answers = std::make_shared<TWorkbookAnswer>(file);
  SetReportOutputUI(answers);
  QMenu* master = FindReportHolder(*run.Window.menuBar(), "Master Reports");
  ASSERT_NE(master, nullptr);
  // Guards the calls to front() below, which need a menu with at least one item.
  ASSERT_FALSE(master->actions().isEmpty());
  EXPECT_EQ(master->actions().front()->text().toStdString(), "Product Card");
  master->actions().front()->trigger();
  // Taken out before the checks, so an ASSERT that ends the test early cannot leave it installed
  // for the tests after it.
  SetReportOutputUI(nullptr);
  EXPECT_EQ(answers->Messages, (std::vector<std::string>{"Report complete."}));
  ASSERT_TRUE(fs::exists(file));
  const std::string converted = out_ / "csv";
  // A profile of its own in the test folder keeps this run apart from a LibreOffice the user has
  // open, which would otherwise hold the shared profile. Converting to CSV proves that the
  // workbook opens and gives plain text to search.
  const auto open = test::RunCommand("soffice -env:UserInstallation=file://" + out_.path() +
                                     "/profile --headless --norestore --convert-to csv --outdir " +
                                     test::ShellQuote(converted) + " " + test::ShellQuote(file) + " 2>&1");
  ASSERT_EQ(open.exitCode, 0) << open.output;
  // The converter keeps the base name and changes the extension: "Product Card.xlsx" becomes
  // "csv/Product Card.csv".
  const std::string csv = test::RunCommand("cat " + test::ShellQuote(converted + "/Product Card.csv")).output;
  const std::string name = run.Window.ProductTree().Model().GetSelectedProduct()->ProductName;
  EXPECT_NE(csv.find(name), std::string::npos) << csv;
}

using test::QueryDatabase;

// A retailer sheet whose buyer takes PDF: the model number, a price and,
// when given, a field the buyer requires.
void WriteShopSheet(const std::string& formsFolder, const std::string& company, const char* required = nullptr) {
  TRVForm sheet;
  sheet.QuoteInfo().Company = company;
  sheet.QuoteInfo().Name = company;
  // The table is named after the company, as in "PdfShop_General". The fields below must be linked
  // to the same name, and the tests query it.
  sheet.QuoteInfo().MainTable = company + "_General";
  sheet.QuoteInfo().SubmissionFormats = FormatBit(sfPDF);
  sheet.QuoteInfo().OutputFormats = FormatBit(sfPrint) | FormatBit(sfPDF);
  TRVPage& page = sheet.AddPage("Page");
  // The fields stand 28 apart from 20 down: ModelNumber at 20, Price at 48 and a required field at
  // 76.
  int top = 20;
  std::vector<const char*> fields = {"ModelNumber", "Price"};
  if (required) fields.push_back(required);
  for (const char* field : fields) {
    auto edit = std::make_unique<TRvcEdit>();
    edit->Name = std::string("ed") + field;
    edit->Top = top;
    edit->Width = 200;
    edit->Height = 21;
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(company + "_General");
    // The null check must come first: comparing a string with a null pointer is undefined, and &&
    // skips the comparison when no field is required.
    edit->RVLink().Required = required != nullptr && std::string(field) == required;
    // The page takes ownership, so edit must not be used after this.
    page.AddControl(std::move(edit));
    top += 28;
  }
  sheet.SaveToFile(formsFolder + company + ".rvx", false, true);
}

// Without a required field no product is held back for review, so this sheet suits a plain export.
void WritePdfShopSheet(const std::string& formsFolder) { WriteShopSheet(formsFolder, "PdfShop"); }

// The window on the Demo database showing a retailer sheet written after
// the server started: the log-on's check of the system files makes the
// server list it.
void StartOnRetailerSheet(TOutputRun& run, const std::string& sheet) {
  // Wraps the log-on set by TOutputRun. The capture copies the old function before the assignment
  // replaces it, so the new one does not call itself. The list is asked for only after a
  // successful log-on.
  run.Shell.RunLogonForm = [&run, logon = run.Shell.RunLogonForm] {
    std::vector<std::string> files;
    return logon() && run.Session.Port.RetrieveSystemVersionList(files) == RESULT_OK;
  };
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Prompts.Captions());
  ASSERT_TRUE(run.Window.RetailerTree().Model().SelectSheet(sheet));
  // Confirms that choosing the sheet switched the product tree away from the master products.
  ASSERT_FALSE(run.Window.ProductTree().Model().IsMasterTree);
}

// Exported for the buyer with "Set Status as Quoted" ticked, the two
// products are stored Quoted by the user, each keeping its product status.
TEST(OutputBuyerJourneyTest, ProductsExportedForTheBuyerAreStoredQuoted) {
  // This test has its own journey because it writes a sheet to the server and creates products on
  // it.
  test::App();
  test::TClientJourney journey({"adm:pwa:admin"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  RVPrefs()->ClientPrefs.CommunicationMode = cmRemote;
  RVPrefs()->ClientPrefs.HostName = "127.0.0.1";
  RVPrefs()->ClientPrefs.HostPort = journey.Port();
  WritePdfShopSheet(journey.ServerRoot() + "System/Forms/");
  test::TempFolder out{"buyerjourney"};
  {
    // The inner scope ends the window and the session before the preferences are freed and the
    // server goes down.
    TOutputRun run(*RVPrefs());
    ASSERT_NO_FATAL_FAILURE(StartOnRetailerSheet(run, "PdfShop"));
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    // Chosen in the tree, two master products are created on the sheet.
    for (int i = 0; i < 2; ++i) {
      tree.SelectNext();
      tree.DoSelectProduct(false);
    }
    const std::string folder = journey.ServerRoot() + "Databases/Demo.RV5";
    ASSERT_EQ(QueryDatabase(folder, "SELECT COUNT(*) FROM PdfShop_General"), "2");
    // Both new rows start with status 3; after the export the same rows are expected with 2.
    ASSERT_EQ(QueryDatabase(folder, "SELECT COUNT(*) FROM PdfShop_General WHERE stdRVStatus = 3"), "2");
    // The prices joined into one string, taken before the export to be compared with the same
    // query after it.
    const std::string prices = QueryDatabase(folder, "SELECT group_concat(Price) FROM PdfShop_General");
    TWindowOutput& output = run.Shell.Output();
    const std::string file = out / "Buyer.pdf";
    bool quotedTicked = false;
    output.RunExportDialog = [&](TDlgExportProducts& dialog) {
      dialog.show();
      test::SaveScreenshot(dialog, "ClientMainWindow_ExportProducts_ForBuyer");
      // Needs the box to be both enabled and ticked, and stays false if the dialog never opens.
      quotedTicked = dialog.ChkPDFStatus->isEnabled() && dialog.ChkPDFStatus->isChecked();
      // No page is chosen, unlike in the master export: the dialog must already stand on the
      // buyer's format for the file to be a PDF.
      dialog.AskFile = [&](const TExportSaveRequest&) { return file; };
      dialog.ExportClick();
      return dialog.result() == QDialog::Accepted;
    };
    output.RunSelectDialog = [&](TDlgSelectProducts& dialog) {
      dialog.show();
      dialog.Model().SelectAll(true);
      dialog.accept();
      return true;
    };
    // Button is still 0, so the question that comes first is answered for the buyer.
    run.Prompts.Messages.clear();
    run.Window.Actions().Action(TClientAction::ExportQuotes)->trigger();
    const std::vector<std::string> captions = run.Prompts.Captions();
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), "Export Products for Buyer?");
    EXPECT_TRUE(quotedTicked) << "for the buyer the status box starts ticked";
    ASSERT_TRUE(output.LastOutcome().Error.empty()) << output.LastOutcome().Error;
    EXPECT_EQ(output.LastOutcome().QuotedSaved, 2);
    ExpectCleanPdf(file);
    // Status and author are asked for in one condition, so both must hold in the same row, for
    // both products.
    EXPECT_EQ(QueryDatabase(folder, "SELECT COUNT(*) FROM PdfShop_General WHERE stdRVStatus = 2 AND stdLastAuthor = 'adm'"),
              "2");
    EXPECT_EQ(QueryDatabase(folder, "SELECT group_concat(Price) FROM PdfShop_General"), prices)
        << "the status save leaves the other fields alone";
  }
  FreeRVPrefs();
}

// The products chosen for an output are the side bar's review list.  A
// product missing required information holds the output there: for
// internal use "Continue Output" writes the file anyway; for the buyer it
// warns and writes nothing until the information is filled in.
class ReviewListJourney {
public:
  // Googletest's ASSERT macros cannot be used in a constructor, so a failure here is reported
  // without stopping. The sheet requires "Remark", which new products lack.
  ReviewListJourney() : journey_({"adm:pwa:admin"}), out_("reviewjourney") {
    EXPECT_EQ(InitRVPrefsAt({}, journey_.ClientRoot()), "");
    RVPrefs()->ClientPrefs.CommunicationMode = cmRemote;
    RVPrefs()->ClientPrefs.HostName = "127.0.0.1";
    RVPrefs()->ClientPrefs.HostPort = journey_.Port();
    WriteShopSheet(journey_.ServerRoot() + "System/Forms/", "ReviewShop", "Remark");
  }
  // The body runs before the members are destroyed, so the preferences are freed while the journey
  // still stands, also after an early return from the test.
  ~ReviewListJourney() { FreeRVPrefs(); }
  test::TClientJourney journey_;
  test::TempFolder out_;
};

// Does what typing into the field would do on the sheet now shown. Its ASSERTs leave only this
// function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void FillField(TClientMainWindow& window, const std::string& field, const std::string& value) {
  ASSERT_NE(window.SheetView(), nullptr);
  TRVForm& sheet = window.SheetView()->Form();
  const int at = sheet.GetLinks().IndexOf(field, 0);
  ASSERT_GE(at, 0) << field;
  TRVLink* link = sheet.GetLinks().GetLinkList(at)->GetLink(0);
  link->SetData(value);
  // The field and the sheet are both marked as modified, so there is an edit to save when another
  // product is selected.
  link->SetModified(true);
  sheet.SetModified(true);
}

TEST(OutputReviewJourneyTest, AProductMissingRequiredInfoHoldsTheOutputOnTheReviewList) {
  test::App();
  ReviewListJourney setup;
  {
    TOutputRun run(*RVPrefs());
    ASSERT_NO_FATAL_FAILURE(StartOnRetailerSheet(run, "ReviewShop"));
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    // Two products created on the sheet; the first gets its remark, the
    // second (selecting it saves the first) has none.
    tree.SelectNext();
    tree.DoSelectProduct(false);
    // Copied by value, since the selection moves on and both products are needed again later.
    const TRVProduct filled = *tree.GetSelectedProduct();
    ASSERT_NO_FATAL_FAILURE(FillField(run.Window, "Remark", "Checked"));
    tree.SelectNext();
    tree.DoSelectProduct(false);
    const TRVProduct missing = *tree.GetSelectedProduct();
    // The two are found again by model number and dash code, so together these have to tell them
    // apart.
    ASSERT_NE(filled.ModelNumber + filled.DashCode, missing.ModelNumber + missing.DashCode);
    const std::string folder = setup.journey_.ServerRoot() + "Databases/Demo.RV5";
    // Shows that moving to the second product saved the first one's remark.
    ASSERT_EQ(QueryDatabase(folder, "SELECT COUNT(*) FROM ReviewShop_General WHERE Remark = 'Checked'"), "1");

    TWindowOutput& output = run.Shell.Output();
    TFrmFindResults& bar = run.Window.SideBar();
    // The export callback reads this by reference, so each run writes to the name set just before
    // it.
    std::string file;
    output.RunExportDialog = [&](TDlgExportProducts& dialog) {
      dialog.AskFile = [&](const TExportSaveRequest&) { return file; };
      dialog.ExportClick();
      return dialog.result() == QDialog::Accepted;
    };
    output.RunSelectDialog = [&](TDlgSelectProducts& dialog) {
      dialog.Model().SelectAll(true);
      dialog.accept();
      return true;
    };
    // Sets the file, the answer and an empty message list before the trigger. It returns even when
    // the output is held, so the caller checks whether the file exists.
    auto exportFor = [&](int button, const std::string& name) {
      file = setup.out_ / name;
      run.Prompts.Button = button;
      run.Prompts.Messages.clear();
      run.Window.Actions().Action(TClientAction::ExportQuotes)->trigger();
    };
    auto reviewShown = [&] {
      std::vector<std::string> shown;
      for (const auto& p : bar.ReviewTree()->Model().ShownList.Snapshot()) shown.push_back(p->ModelNumber);
      return shown;
    };

    // For internal use the review is shown, and continuing writes both.
    exportFor(1, "Internal.pdf");
    ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview)) << ::testing::PrintToString(run.Prompts.Captions());
    // Both products were chosen, yet the list holds just the one without a remark.
    EXPECT_EQ(reviewShown(), std::vector<std::string>{missing.ModelNumber});
    EXPECT_FALSE(fs::exists(file)) << "the output waits for the review";
    EXPECT_EQ(bar.BtnReviewContinue()->text().toStdString(), "Continue Output to PDF");
    QTest::mouseClick(bar.BtnReviewContinue(), Qt::LeftButton);
    ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(run.Prompts.Captions());
    EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgReview));
    std::string text = PdfText(file);
    for (const TRVProduct* p : {&filled, &missing})
      EXPECT_NE(text.find(p->ModelNumber), std::string::npos) << p->ModelNumber << "\n" << text;

    // For the buyer "Continue Output" only warns while the remark is missing.
    exportFor(0, "Buyer.pdf");
    ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview)) << ::testing::PrintToString(run.Prompts.Captions());
    EXPECT_EQ(reviewShown(), std::vector<std::string>{missing.ModelNumber});
    test::SaveScreenshot(bar, "SideBar_OutputReviewList");
    // The bar stands inside the window, right of the sheet, at its width.
    QApplication::processEvents();
    ASSERT_TRUE(bar.isVisible());
    // The bar's place in window coordinates. QRect::right() is left plus width minus one, so a bar
    // ending at the window's edge gives the width less one and passes.
    const QRect inWindow(bar.mapTo(&run.Window, QPoint(0, 0)), bar.size());
    EXPECT_GT(inWindow.left(), run.Window.width() / 2) << inWindow.left();
    EXPECT_LE(inWindow.right(), run.Window.width());
    EXPECT_GE(inWindow.width(), 200);
    test::SaveScreenshot(run.Window, "ClientMainWindow_OutputReview");
    // Cleared so that the warning from the click must be the sole message.
    run.Prompts.Messages.clear();
    QTest::mouseClick(bar.BtnReviewContinue(), Qt::LeftButton);
    EXPECT_EQ(run.Prompts.Captions(), std::vector<std::string>{"Review Products"});
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgReview));

    // The remark typed in and saved, the refreshed lists review it anew and
    // the output continues.
    tree.SelectProduct(missing.ModelNumber, missing.DashCode, true);
    tree.DoSelectProduct(false);
    ASSERT_NO_FATAL_FAILURE(FillField(run.Window, "Remark", "Now checked"));
    // Moving to the other product is what saves the remark just filled in.
    tree.SelectProduct(filled.ModelNumber, filled.DashCode, true);
    tree.DoSelectProduct(false);
    ASSERT_EQ(QueryDatabase(folder, "SELECT COUNT(*) FROM ReviewShop_General WHERE Remark <> ''"), "2");
    // Reviews the chosen products again with the saved remark; the held output stays waiting for
    // its button.
    run.Shell.ProductSelection().RefreshProductLists();
    EXPECT_TRUE(reviewShown().empty());
    run.Prompts.Messages.clear();
    QTest::mouseClick(bar.BtnReviewContinue(), Qt::LeftButton);
    // An empty list shows that the output went through without the warning.
    EXPECT_EQ(run.Prompts.Captions(), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(file));
    ExpectCleanPdf(file);
    text = PdfText(file);
    for (const TRVProduct* p : {&filled, &missing})
      EXPECT_NE(text.find(p->ModelNumber), std::string::npos) << p->ModelNumber << "\n" << text;
    EXPECT_FALSE(bar.PageShown(TFrmFindResults::pgReview));
  }
}

}  // namespace
}  // namespace rv
