// "Update Loads and Rates" end to end on the real server with the demo
// database: a retailer sheet with a freight rate (shown first without a
// product, it asks for its rates at once), two products created on
// it by choosing them and a third one Locked; a new freight typed into the
// rate dialog through QTest for all products; sqlite3 then shows the rate
// and the recalculated field on both Work In Progress products and neither
// on the Locked one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/DlgUpdateRates.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/tests/JourneyDatabase.h"
#include "client/tests/ClientJourney.h"
#include "core/base/LocalTime.h"
#include "core/codes/RequestCodes.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ShellCommand.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// Puts a small calculating sheet on the server, creates three products on it through the client,
// changes one rate for all of them and compares the stored values before and after. The order is
// fixed: the sheet must exist before the client starts, the products before one is locked, and the
// lock before the update. This table name ties the parts together, as the sheet's main table, the
// table its fields link to and the one the queries read. The queries go through sqlite3 and not
// through the client, so they show what was really stored.
constexpr const char* kShopTable = "RateShop_General";

// Messages are recorded and answered with their first button.
class TAnsweringPrompts : public TDialogPrompts {
public:
  std::vector<std::string> Captions;
  int Message(const TMessageDlgOptions& options) override {
    Captions.push_back(options.Caption);
    // With no results to choose from the answer is 1.
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

using test::AnswerDatabaseDialog;
using test::AnswerModal;

// Tries the files of the folder one after another and returns the output of the first on which the
// statement runs. A file without the table makes sqlite3 fail and is passed over, so the caller
// need not know which file holds it.
std::string QueryDatabase(const std::string& folder, const std::string& sql) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Path and statement are quoted because the SQL has spaces and quotes of its own. Error output
    // is dropped, as failures are expected along the way.
    auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) + " " +
                                test::ShellQuote(sql) + " 2>/dev/null");
    if (run.exitCode != 0) continue;
    while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run.output;
  }
  // Differs from an empty result, which means that the statement ran but found no row or an empty
  // value.
  return "(no table)";
}

// A retailer sheet with a price, a freight rate and the landed cost.
void WriteRateShopSheet(const std::string& formsFolder) {
  TRVForm sheet;
  sheet.QuoteInfo().Company = "Rate";
  sheet.QuoteInfo().Name = "rate shop";
  sheet.QuoteInfo().MainTable = kShopTable;
  TRVPage& page = sheet.AddPage("Page");
  int top = 20;
  for (const char* field : {"Price", "Freight", "Landed"}) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    edit->Name = std::string("ed") + field;
    edit->Top = top;
    edit->Width = 120;
    edit->Height = 21;
    // The tops are 20, 50 and 80; with a height of 21 the fields do not overlap.
    top += 30;
    // Freight alone names a rate, so it is the row 0 that the test edits in the rate dialog.
    if (std::string(field) == "Freight") {
      edit->RateName = "Ocean Freight";
      edit->CurrencySymbol = "$";
    }
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataTable(kShopTable);
    page.AddControl(std::move(edit));
  }
  // Price becomes twice the master's price and Landed adds the freight: a master price of 10 gives
  // 20, and a freight of 7.5 then gives 27.5.
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText("Q.Price = M.Price * 2\n");
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("ForwardCalcs")).SetText("Q.Landed = Q.Price + Q.Freight");
  // RateShop, the file name without its ending, is what SelectSheet() is given later.
  sheet.SaveToFile(formsFolder + "RateShop.rvx", false, true);
}

TEST(RatesJourneyTest, ANewFreightForAllProductsReachesEveryWorkInProgressProductButNotALockedOne) {
  test::App();
  test::TClientJourney journey({"adm:pwa:admin"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey.Port();
  WriteRateShopSheet(journey.ServerRoot() + "System/Forms/");
  {
    TAnsweringPrompts prompts;
    TClientSession session(prefs);
    TClientMainWindow window(session, prompts);
    TRVUserDef user;
    TMainWindowSession shell(window, user);
    session.Open([&window](bool busy) { window.SetBusy(busy); });
    shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    shell.RunLogonForm = [&] {
      session.Port.SetUserName("adm");
      bool administrator = false;
      if (session.Port.Logon("pwa", administrator) != RESULT_OK) return false;
      session.EventLog.UserName = "adm";
      std::vector<std::string> files;
      // The logon passes only when the list of system files has arrived too.
      return session.Port.RetrieveSystemVersionList(files) == RESULT_OK;
    };
    window.show();
    AnswerDatabaseDialog("Demo");
    ASSERT_TRUE(shell.Start()) << ::testing::PrintToString(prompts.Captions);
    // A new sheet whose rates were never set asks for them at once.
    bool firstAsked = false;
    // Armed before SelectSheet(), which brings up the dialog. The flag stays false if no dialog
    // comes or if it has another caption.
    AnswerModal<TDlgUpdateRates>([&firstAsked](TDlgUpdateRates& dialog) {
      firstAsked = dialog.windowTitle() == "Update Loads and Rates";
      test::SaveScreenshot(dialog, "DlgUpdateRates_NewRetailerSheet");
      // Rejected, so that the freight is still to be set by the update below.
      dialog.reject();
    });
    ASSERT_TRUE(window.RetailerTree().Model().SelectSheet("RateShop"));
    EXPECT_TRUE(firstAsked);
    TRVProductTreeModel& tree = window.ProductTree().Model();
    // Three master products chosen: each is created on the sheet.
    std::vector<std::string> models;
    // Opening a product that the sheet does not have yet creates its row there. The order in
    // models matters later: 0 and 1 must take the new rate, 2 gets locked.
    for (int i = 0; i < 3; ++i) {
      tree.SelectNext();
      tree.DoSelectProduct(false);
      ASSERT_NE(tree.GetSelectedProduct(), nullptr);
      models.push_back(tree.GetSelectedProduct()->ModelNumber);
    }
    const std::string folder = journey.ServerRoot() + "Databases/Demo.RV5";
    // The text in what goes into the statement as it stands, so it can be an expression such as
    // Price + 7.5 as well as a column.
    auto field = [&](const std::string& model, const std::string& what) {
      return QueryDatabase(folder, "SELECT " + what + " FROM " + kShopTable + " WHERE ModelNumber = '" + model + "'");
    };
    // The mask keeps the low eight bits, where a product just created has 3 and the locked one
    // gets 1 below.
    ASSERT_EQ(field(models[2], "stdRVStatus & 255"), "3");
    // The third one is Locked by another session.
    {
      // The grid goes straight to the server's port and not through the open sheet. It carries the
      // key, the status and the revision time, and none of the sheet's own fields.
      TRVProductDataGrid status;
      status.AddColumn(kShopTable, "stdRVStatus", dtInteger);
      status.AddColumn(kShopTable, "stdLastRevised", dtDateTime);
      const int row = status.AddKeyRow(models[2], "", false);
      status.SetCellInt(status.IndexOfColumn(kShopTable, "stdRVStatus"), row, 1);
      status.SetCell(status.IndexOfColumn(kShopTable, "stdLastRevised"), row, FloatToStr(Norv_NowUTC()));
      ASSERT_EQ(session.Port.SetProducts(false, status, 0, 0), RESULT_OK);
    }
    // Read after the lock and before the update, as these are the values that must survive; ifnull
    // turns an unset field into empty text.
    const std::string lockedFreight = field(models[2], "ifnull(Freight, '')");
    const std::string lockedLanded = field(models[2], "ifnull(Landed, '')");
    QAction* update = window.Actions().Action(TClientAction::UpdateRates);
    ASSERT_TRUE(update->isEnabled());
    bool answered = false;
    AnswerModal<TDlgUpdateRates>([&answered](TDlgUpdateRates& dialog) {
      QTableWidget* grid = dialog.Grid();
      grid->setCurrentCell(0, 1);
      grid->editItem(grid->item(0, 1));
      auto* editor = grid->findChild<QLineEdit*>("RatesInlineEditor");
      // Rejecting ends the dialog, which would otherwise keep trigger() from returning; answered
      // stays false and the test reports it.
      if (!editor) return dialog.reject();
      editor->selectAll();
      QTest::keyClicks(editor, "7.5");
      // The third radio button stands for all products, which the caption of the confirmation
      // bears out afterwards.
      dialog.findChildren<QRadioButton*>().at(2)->click();
      test::SaveScreenshot(dialog, "DlgUpdateRates_JourneyAllProducts");
      answered = true;
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    update->trigger();
    EXPECT_TRUE(answered);
    // Captions are not cleared in this test, so this also shows that starting up and choosing
    // products raised no message.
    EXPECT_EQ(prompts.Captions, std::vector<std::string>{"Update Rates for All Products"});
    // The rate is also kept once for the whole sheet, under the name of its table, besides the
    // value on each product.
    EXPECT_EQ(QueryDatabase(folder, "SELECT RateValue FROM Master_Rates WHERE RateSheetName = 'RateShop_General'"),
              "7.5");
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(models[i]);
      const std::string price = field(models[i], "Price");
      EXPECT_EQ(field(models[i], "Freight"), "7.5");
      // SQLite adds 7.5 to the stored price itself, so no demo price has to be known here.
      EXPECT_EQ(field(models[i], "Landed"), field(models[i], "Price + 7.5"));
      // A NULL price would make the sum NULL as well, and two empty results would compare as equal
      // above.
      EXPECT_FALSE(price.empty());
    }
    EXPECT_EQ(field(models[2], "ifnull(Freight, '')"), lockedFreight);
    // Had the locked product held 7.5 beforehand, finding it unchanged would prove nothing.
    EXPECT_NE(lockedFreight, "7.5");
    EXPECT_EQ(field(models[2], "ifnull(Landed, '')"), lockedLanded);
    test::SaveScreenshot(window, "ClientMainWindow_RatesUpdated");
    window.close();
    session.Port.Logoff();
  }
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
