/*
 * Drives TSheetSelection::Select against a host that answers with set rights and a set caption and
 * writes down what it is asked to do. Select reads the rights first, which may end the opening or
 * lock the sheet, then loads the sheet, compares the loaded caption with the expected one, and has
 * the product list fetched and the window switched. The tests read the host's Calls, Captions and
 * Disabled lists to see which steps ran and where an opening stopped. A selection remembers its
 * loaded sheet between calls, so the order of Select calls on one object matters.
 */
#include "client/SheetSelection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/ClientError.h"
#include "client/ProductSheetWork.h"
#include "core/data/QuoteInfo.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// Records what the selection asks of the window; the sheet file loads
// with the caption given.
class TRecordingHost : public TSheetSelectionHost {
public:
  int Rights = srView | srEdit | srPictures;
  // Has to equal the caption the selection builds from RetailerSheet(), where Acme and shoes
  // become "ACME :  Shoes" with two spaces after the colon. Any other text counts as a renamed
  // sheet.
  std::string LoadedCaption = "ACME :  Shoes";
  bool ReadOnly = false, PicturesLocked = false;
  std::vector<std::string> Calls, Captions, Disabled;

  void LogProcess(const std::string&) override {}
  void BeginLoading(const std::string& text) override { Calls.push_back("begin " + text); }
  void EndLoading() override { Calls.push_back("end"); }
  // Keeps only the caption and answers 1 at once, so no test waits for a user.
  int ShowMessage(const TClientMessage& message) override {
    Captions.push_back(message.Caption);
    return 1;
  }
  void CloseMain() override { Calls.push_back("close"); }
  void PostCurrentProduct() override { Calls.push_back("post"); }
  void StoreSheetDefaults() override {}
  void LoadSheetDefaults(bool) override {}
  bool IsRemote() const override { return true; }
  void RetrieveUserInfo() override { Calls.push_back("1010"); }
  int SheetRights(const std::string&) override { return Rights; }
  bool MayEditMaster() override { return true; }
  bool AllowMultiItemEdit() const override { return true; }
  void FillSheetList() override { Calls.push_back("sheet list"); }
  // Fills both out parameters, as the selection compares the caption with the one it expects.
  void FetchAndLoadRetailerSheet(const std::string&, std::string& caption, std::uint64_t& version) override {
    Calls.push_back("1042");
    caption = LoadedCaption;
    version = 7;
  }
  void DeleteSheetListCache() override { Calls.push_back("delete FormsList.xml"); }
  int OpenSheetOnEngine(const std::string&, std::uint64_t) override {
    Calls.push_back("1013");
    return 2000;
  }
  void FetchProductLists(bool master) override { Calls.push_back(master ? "1014" : "1075"); }
  void SetRetailerSheetAccess(bool readOnly, bool picturesLocked) override {
    ReadOnly = readOnly;
    PicturesLocked = picturesLocked;
  }
  void ShowMode(bool master, const std::string&) override { Calls.push_back(master ? "master" : "retailer"); }
  // Only switching off is recorded. A group switched on again later would still be listed here.
  void SetGroupEnabled(const std::string& group, bool on) override {
    if (!on) Disabled.push_back(group);
  }
  void SetRatesCommandEnabled(bool) override {}
  void RefreshMissingData() override {}
  // Looks for a whole entry, so a "begin" call is found only with its full text.
  bool Called(const std::string& call) const { return std::find(Calls.begin(), Calls.end(), call) != Calls.end(); }
};

TRVQuoteInfo RetailerSheet() {
  TRVQuoteInfo sheet;
  sheet.FileName = "ACME_Shoes";
  sheet.Company = "Acme";
  sheet.Name = "shoes";
  return sheet;
}

TEST(SheetSelectionTest, RightsDecideHowARetailerSheetOpens) {
  struct TCase {
    const char* Name;
    // The bits add up: without 2 the sheet is read-only, without 4 its pictures are locked, and 8
    // overrules both. So 1 | 2 | 4 | 8 still opens, but with everything locked and a message.
    int Rights;
    bool ReadOnly, PicturesLocked;
    const char* Message;
  } cases[] = {
      {"editable", 1 | 2 | 4, false, false, nullptr},
      {"view only", 1, true, true, nullptr},
      {"no pictures", 1 | 2, false, true, nullptr},
      {"obsolete", 1 | 8, true, true, "Obsolete Retail Form"},
      {"obsolete though editable", 1 | 2 | 4 | 8, true, true, "Obsolete Retail Form"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    host.Rights = c.Rights;
    TSheetSelection selection(host);
    // The second argument says that the master sheet is meant, the third turns on debug mode.
    selection.Select(RetailerSheet(), false, false);
    EXPECT_EQ(host.ReadOnly, c.ReadOnly);
    EXPECT_EQ(host.PicturesLocked, c.PicturesLocked);
    EXPECT_EQ(host.Captions, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
    const bool editingOff = std::find(host.Disabled.begin(), host.Disabled.end(), "FormEditable") != host.Disabled.end();
    EXPECT_EQ(editingOff, c.ReadOnly);
    EXPECT_TRUE(host.Called("retailer"));
    // The first and last calls must be the loading pair, so that the rest of the work happens
    // while the loading text is up.
    EXPECT_EQ(host.Calls.front(), "begin Loading ACME :  Shoes");
    EXPECT_EQ(host.Calls.back(), "end");
  }
}

TEST(SheetSelectionTest, ADeletedSheetNeverLoadsAndRaises3017) {
  TRecordingHost host;
  // Bit 16 marks the sheet as deleted and wins over the view right in bit 1.
  host.Rights = 1 | 16;
  TSheetSelection selection(host);
  try {
    selection.Select(RetailerSheet(), false, false);
    FAIL() << "no error";
  } catch (const ERVClientError& e) {
    EXPECT_EQ(e.Code, 3017);
    EXPECT_EQ(e.SubCode, 5001);
  }
  EXPECT_EQ(host.Captions, std::vector<std::string>{"Form Deleted"});
  EXPECT_TRUE(host.Called("sheet list"));
  EXPECT_FALSE(host.Called("1042"));
  // The error leaves Select by a throw, yet the loading state must still be ended, or the window
  // would stay in it.
  EXPECT_EQ(host.Calls.back(), "end");
}

TEST(SheetSelectionTest, TheLoadedSheetIsOnlyReloadedInDebugMode) {
  TRecordingHost host;
  TSheetSelection selection(host);
  selection.Select(RetailerSheet(), false, false);
  ASSERT_TRUE(host.Called("1042"));
  // Cleared so that the next check sees the second selection alone.
  host.Calls.clear();
  selection.Select(RetailerSheet(), false, false);
  // The full order counts: the product being edited is posted before the list is fetched again.
  // The sheet itself is neither fetched nor opened on the engine, as it is already loaded.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"begin Loading ACME :  Shoes", "post", "1075", "retailer", "end"}));
  host.Calls.clear();
  selection.Select(RetailerSheet(), false, true);
  EXPECT_TRUE(host.Called("1042"));
  EXPECT_TRUE(host.Called("1013"));
}

TEST(SheetSelectionTest, ARenamedSheetDropsTheCachedListAndChangesNothingElse) {
  TRecordingHost host;
  // The selection expects "ACME :  Shoes" from the list entry, so this caption tells it that the
  // cached list is out of date. It stops before opening the sheet on the engine.
  host.LoadedCaption = "ACME :  Boots";
  TSheetSelection selection(host);
  selection.Select(RetailerSheet(), false, false);
  EXPECT_EQ(host.Captions, std::vector<std::string>{"Form Renamed"});
  EXPECT_TRUE(host.Called("delete FormsList.xml"));
  EXPECT_TRUE(host.Called("sheet list"));
  EXPECT_FALSE(host.Called("1013"));
  EXPECT_FALSE(host.Called("retailer"));
}

TEST(SheetSelectionTest, TheMasterSheetFetchesTheMasterList) {
  TRecordingHost host;
  TSheetSelection selection(host);
  TRVQuoteInfo master;
  master.FileName = "RVMaster";
  selection.Select(master, true, false);
  EXPECT_TRUE(host.Called("1014"));
  EXPECT_TRUE(host.Called("master"));
  // Unlike a retailer sheet, the master sheet opens without a sheet fetch.
  EXPECT_FALSE(host.Called("1042"));
}

}  // namespace
}  // namespace rv
