// Choosing products against the real server: the demo database's product
// list searched through the find dialog lands on the side bar's find page
// exactly as a LIKE over the same table finds it, and three products
// chosen in the selection dialog are the ones a bulk command visits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <set>

#include "client/BulkProductFrame.h"
#include "client/ClientSession.h"
#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/FrmFindResults.h"
#include "core/datawidgets/ProductTree.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/Prefs.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The frame's host for a command that only counts: fetches go through the
// real port, nothing is saved.
class TCountingHost : public TBulkFrameHost {
public:
  // Keeps a reference to the port, so the session that owns it must outlive the host.
  explicit TCountingHost(TRVClientPort& port) : port_(port) {}
  // A set, so it can be compared with the chosen models whatever order the command visits them in.
  std::set<std::string> Visited;
  void LogEvent(const std::string&) override {}
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string&) override {}
  void Progress(int, int, int, const std::string&) override {}
  // The command asks this to learn whether to stop; false lets it run through the whole selection.
  bool Aborted() override { return false; }
  void EndProgress() override {}
  void PostCurrentProduct() override {}
  void SetLinkNotify(bool) override {}
  int FetchProducts(TRVProductDataGrid& grid) override {
    return port_.RetrieveMultipleProducts(true, "General", grid, false);
  }
  // The visit itself: the row's model number is noted and nothing is edited, which is why a call
  // to SaveProducts below counts as a failure.
  void LoadProduct(TRVProductDataGrid& grid, int row) override { Visited.insert(grid.GetModelNumber(row)); }
  void StoreProduct(TRVProductDataGrid&) override {}
  void ClearModified() override {}
  void SaveProducts(TRVProductDataGrid&) override { ADD_FAILURE() << "nothing to save"; }
  void ReloadCurrentProduct() override {}
  void ShowError(const std::string&, const std::string& text) override { ADD_FAILURE() << text; }
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>& labels,
                  const std::vector<std::string>&) override {
    ADD_FAILURE() << labels.size() << " products failed";
  }

private:
  TRVClientPort& port_;
};

// Walks the server's folder tree for Tables.sqlite directly inside a Demo.RV5 folder. The result
// is empty when there is none, which the caller has to check.
std::string FindDemoTables(const std::string& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.path().filename() == "Tables.sqlite" && entry.path().parent_path().filename() == "Demo.RV5")
      return entry.path().string();
  return {};
}

// A word of three letters or more from the first name that has one.
std::string NamePart(const TRVProductList& list) {
  for (const auto& product : list.Snapshot()) {
    std::string word;
    // The added space closes a word that ends the name. For "TV Stand", TV is dropped at the first
    // space for having two letters, and Stand is returned at the added one.
    for (char c : product->ProductName + " ") {
      // std::isalpha is undefined for negative values, which a plain char can have outside ASCII,
      // hence the cast.
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
      } else if (word.size() >= 3) {
        return word;
      } else {
        word.clear();
      }
    }
  }
  return {};
}

// Both halves use the same master list from the server: the first compares the find dialog with
// SQL, the second marks three products and runs a command over the list.
TEST(ProductChoiceJourneyTest, FindListsWhatLikeFindsAndTheFrameVisitsTheChosenThree) {
  test::App();
  test::TClientJourney journey({"fin0:pw0"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey.Port();
  {
    // The block ends the session before FreeRVPrefs releases the preferences it was built on.
    TClientSession session(prefs);
    session.Open();
    session.Port.SetUserName("fin0");
    bool administrator = false;
    ASSERT_EQ(session.Port.Logon("pw0", administrator), RESULT_OK);
    ASSERT_EQ(session.Port.ChangeDatabase("Demo"), RESULT_OK);
    TRVProductList master;
    ASSERT_EQ(session.Port.RetrieveProductList(true, master), RESULT_OK);
    ASSERT_GE(master.Count(), 3);
    const std::string part = NamePart(master);
    ASSERT_FALSE(part.empty());

    TDlgFindProduct find;
    find.Prepare(master, true, EncodeDate(2026, 12, 28));
    find.show();
    // The star puts no limit on the model number, so the name part alone decides, as in the SQL
    // below.
    QTest::keyClicks(find.EditModelNum(), "*");
    QTest::keyClicks(find.EditProductName(), QString::fromLatin1(part));
    QTest::keyClick(find.EditProductName(), Qt::Key_Return);
    ASSERT_EQ(find.result(), QDialog::Accepted);
    TFrmFindResults bar(383);
    bar.SetFindResults(find.FoundProducts());
    ASSERT_TRUE(bar.PageShown(TFrmFindResults::pgFind));
    std::set<std::string> shown;
    // Model and dash code together identify a product, since one model can have several dash
    // codes. The text has the same form as the SQL's output.
    for (const auto& p : bar.FindTree()->Model().ShownList.Snapshot()) shown.insert(p->ModelNumber + "|" + p->DashCode);

    const std::string tables = FindDemoTables(journey.ServerRoot());
    ASSERT_FALSE(tables.empty());
    test::TempFolder temp("rv_findjourney_");
    // The sqlite3 tool works on a copy, away from the file that belongs to the running server.
    std::filesystem::copy_file(tables, temp / "copy.sqlite");
    // The part holds letters only, so it can go between the quotes as it is. SQLite's LIKE ignores
    // case for ASCII letters, and the find dialog has to match that.
    const std::string sql = "SELECT ModelNumber || '|' || DashCode FROM Master_General WHERE stdProductName LIKE '%" +
                            part + "%' ORDER BY 1";
    const auto like = test::RunCommand("sqlite3 " + test::ShellQuote(temp / "copy.sqlite") + " " + test::ShellQuote(sql));
    ASSERT_EQ(like.exitCode, 0);
    std::set<std::string> liked;
    std::string line;
    for (char c : like.output) {
      if (c == '\n') {
        // sqlite3 ends each row with a newline, so the last row is stored too.
        liked.insert(line);
        line.clear();
      } else {
        line += c;
      }
    }
    // Two empty sets would be equal, so the comparison below means something only if products were
    // found.
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, liked);

    TDlgSelectProducts select;
    select.Prepare(master, 6, false, nullptr);
    select.show();
    std::set<std::string> chosen;
    for (int row : {0, 1, 2}) {
      select.ClickIndex(select.View()->model()->index(row, 0), false);
      // Noted by model number only. Two rows with the same model would merge in the set, which the
      // later check for three entries would reveal.
      chosen.insert(select.Model().Product(row).ModelNumber);
    }
    // Must come before the copies are made: the whole master list goes to the command, and the
    // choice travels as a mark on its products.
    select.accept();
    std::vector<TRVProduct> selection;
    for (const auto& p : master.Snapshot()) selection.push_back(*p);
    TCountingHost host(session.Port);
    TBulkCommand command;
    RunBulkCommand(host, command, selection);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(host.Visited, chosen);
    session.Port.Logoff();
  }
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
