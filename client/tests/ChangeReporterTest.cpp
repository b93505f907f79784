// The definitions file and the reporter's runs against the real server
// program: a master sheet and a retailer sheet whose script copies master
// fields, products saved on the retailer sheet, then master values changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "client/ChangeReporter.h"
#include "core/base/LocalTime.h"
#include "core/data/ProductDataGrid.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

std::string Fixture(const char* name) { return fs::path(__FILE__).parent_path() / "fixtures" / name; }

TEST(ChangeReportDefinitions, GroupsMergeByNameAndTheLimitIsRead) {
  const std::string file = Fixture("ChangeReportDefinitions.xml");
  ASSERT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(file)).exitCode, 0);
  TChangeReportDefinitions definitions;
  definitions.LoadFromFile(file);
  ASSERT_EQ(definitions.Count(), 2);
  EXPECT_EQ(definitions.Items(0).Name, "Pricing");
  EXPECT_EQ(definitions.Items(0).Masks, (std::vector<std::string>{"M.Price*", "M.Cost*", "M.Duty"}));
  EXPECT_EQ(definitions.Items(1).Masks, (std::vector<std::string>{"M.Pack*"}));
  EXPECT_EQ(definitions.IndexOfGroup("packaging"), 1);
  EXPECT_EQ(definitions.Limit, 30);

  TChangeReportDefinitions none;
  none.LoadFromFile(Fixture("ChangeReportNoGroups.xml"));
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.Limit, 0);  // "x" is no number
  EXPECT_ANY_THROW(none.LoadFromFile(Fixture("ChangeReportMalformed.xml")));
  EXPECT_ANY_THROW(none.LoadFromFile(Fixture("NoSuchFile.xml")));
}

struct TError {
  std::string Where, Message;
};

// A run's events as the host sees them.
struct TRunLog {
  explicit TRunLog(TRVChangeReporter& reporter) {
    reporter.OnError = [this](TRVChangeReporter&, const std::string& where, const std::string& message) {
      Errors.push_back({where, message});
    };
    reporter.OnChange = [this](TRVChangeReporter&, const TRVQuoteInfo& info, const TChangeReportGroupList& map,
                               const std::string& groups, const TRVProduct& product) {
      Results.AddChange(info, product, &map, groups);
    };
    reporter.OnFinished = [this](TRVChangeReporter&) { ++Finished; };
    reporter.OnSheetStart = [this](TRVChangeReporter&, const std::string&, const std::string& name, int, int) {
      Started.push_back(name);
    };
  }
  // "model:groups" of every change of the sheet, in view order.
  std::vector<std::string> Changes(const std::string& sheet) const {
    TRVQuoteInfo info;
    info.FileName = sheet;
    std::vector<std::string> lines;
    const TChangeReportSheet* found = Results.FindSheet(info);
    for (int i = 0; found && i < found->ViewCount(); ++i)
      lines.push_back(found->ViewItems(i).Product.ModelNumber + ":" + found->ViewItems(i).GetGroupsText());
    return lines;
  }
  std::vector<TError> Errors;
  std::vector<std::string> Started;
  TChangeReportResults Results;
  int Finished = 0;
};

class ChangeReporterTest : public ::testing::Test {
protected:
  static constexpr const char* kPassword = "Typed-Secret-7";

  void SetUp() override {
    for (const char* folder : {"root/Admin", "root/System/Forms", "root/Databases/Alpha.RV5", "client"})
      fs::create_directories(temp_ / folder);
    TRVUserDefList users;
    users.AddUser("ann", kPassword);
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    SaveSheet("RVMaster", "Master_General", {"Price", "CasePack", "Weight"}, "");
    SaveSheet("Retail", "Retail_General", {"Price", "Pack", "Weight"}, "Q.Price = M.Price * 2\nQ.Pack = M.CasePack\nQ.Weight = M.Weight\n");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    client_.Dirs.SetRootDir(temp_ / "client");
    port_.Prefs = &client_;
    port_.Port = server_->Port();
    port_.SetUserName("ann");
    bool administrator = false;
    ASSERT_EQ(port_.Logon(kPassword, administrator), RESULT_OK);
    ASSERT_EQ(port_.ChangeDatabase("Alpha"), RESULT_OK);
    const TDateTime now = Norv_NowUTC();
    for (const char* model : {"P1", "P2", "P3"}) SaveMaster(model, "10", "4", "2.5", now);
    TRVForm retail;
    retail.LoadFromFile(FormsFolder() + "Retail.rvx");
    ASSERT_GE(port_.SetSheet("Retail", static_cast<std::int64_t>(retail.QuoteInfo().FileVersion)), RESULT_OK);
    for (const char* model : {"P1", "P2", "P3"}) SaveOnSheet(model, "20", "4", "2.5", now);
    // The server stamps each save: the master changes after the sheet was saved.
    SaveMaster("P1", "12", "4", "2.5", now);
    SaveMaster("P2", "10", "6", "2.5", now);
  }

  std::string FormsFolder() const { return temp_ / "root/System/Forms/"; }

  void SaveSheet(const std::string& name, const std::string& table, const std::vector<std::string>& fields,
                 const std::string& script) {
    TRVForm sheet;
    sheet.QuoteInfo().Name = name;
    sheet.QuoteInfo().MainTable = table;
    TRVPage& page = sheet.AddPage("Page");
    for (const std::string& field : fields) {
      auto edit = std::make_unique<TRvcFloatEdit>();
      edit->Name = "ed" + field;
      edit->RVLink().SetDataName(field);
      edit->RVLink().SetDataTable(table);
      page.AddControl(std::move(edit));
    }
    if (!script.empty()) {
      const int block = sheet.CalcBlocks().IndexOf("Translations");
      sheet.CalcBlocks().GetBlock(block).SetText(script);
    }
    sheet.SaveToFile(FormsFolder() + name + ".rvx", false, true);
  }

  void Save(bool master, const std::string& table, const std::string& model,
            const std::map<std::string, std::string>& values, TDateTime revised) {
    TRVProductDataGrid grid;
    for (const auto& [field, value] : values) grid.AddColumn(table, field, dtFloat);
    grid.AddColumn(table, "stdLastRevised", dtDateTime);
    const int row = grid.AddKeyRow(model, "", false);
    for (const auto& [field, value] : values) grid.SetCell(grid.IndexOfColumn(table, field), row, value);
    grid.SetCell(grid.IndexOfColumn(table, "stdLastRevised"), row, FloatToStr(revised));
    ASSERT_EQ(port_.SetProducts(master, grid, 0, 1), RESULT_OK);
  }
  void SaveMaster(const char* model, const char* price, const char* pack, const char* weight, TDateTime revised) {
    Save(true, "Master_General", model, {{"Price", price}, {"CasePack", pack}, {"Weight", weight}}, revised);
  }
  void SaveOnSheet(const char* model, const char* price, const char* pack, const char* weight, TDateTime revised) {
    Save(false, "Retail_General", model, {{"Price", price}, {"Pack", pack}, {"Weight", weight}}, revised);
  }

  std::unique_ptr<TRVChangeReporter> Reporter(const char* definitions, std::vector<std::string> sheets) {
    auto reporter =
        std::make_unique<TRVChangeReporter>(port_, kPassword, "Alpha", TChangeReportDefinitions(), sheets, FormsFolder());
    reporter->LoadDefinitions(Fixture(definitions));
    return reporter;
  }

  test::TempFolder temp_{"rv_changereporter_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVPrefs client_;
  TRVClientPort port_;
};

TEST_F(ChangeReporterTest, ReportsEachChangedProductWithTheGroupsOfItsFields) {
  auto reporter = Reporter("ChangeReportTwoGroups.xml", {"RVMaster", "Missing", "Retail"});
  TRunLog log(*reporter);
  std::vector<std::uint16_t> sent;
  reporter->Port().Tracing = true;
  reporter->Port().OnTraceCall = [&](int code, std::int64_t) { sent.push_back(static_cast<std::uint16_t>(code)); };
  EXPECT_EQ(reporter->Run(), 0);
  // The master sheet is skipped silently; a missing sheet does not stop the run.
  ASSERT_EQ(log.Errors.size(), 1u);
  EXPECT_EQ(log.Errors[0].Where, "Missing");
  EXPECT_EQ(log.Errors[0].Message.rfind("Error loading sheet ", 0), 0u) << log.Errors[0].Message;
  EXPECT_EQ(log.Started, (std::vector<std::string>{"Retail"}));
  EXPECT_EQ(log.Finished, 1);
  // Q.Price matches a mask of Pricing and two of Costs: each group once.
  EXPECT_EQ(log.Changes("Retail"), (std::vector<std::string>{"P1:pricing;costs", "P2:packaging"}));
  EXPECT_EQ(reporter->ChangeCount(), 2);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 1015), 1) << "one keep-alive within the minute";
  // The caller's session is untouched; the reporter's own one has logged off.
  EXPECT_TRUE(port_.LoggedOn());
  // The typed password is written nowhere.
  const auto found = test::RunCommand("grep -rl " + test::ShellQuote(kPassword) + " " +
                                      test::ShellQuote(temp_.path()) + " --exclude=RVUsers.bin");
  EXPECT_EQ(found.output, "");
}

TEST_F(ChangeReporterTest, TheAgeLimitLeavesOutEntriesRevisedLongerAgo) {
  for (const double days : {29.0, 31.0}) {
    auto reporter = Reporter("ChangeReportTwoGroups.xml", {"Retail"});
    reporter->Clock = [days] { return Norv_NowUTC() + days; };
    TRunLog log(*reporter);
    std::vector<std::uint16_t> sent;
    reporter->Port().Tracing = true;
    reporter->Port().OnTraceCall = [&](int code, std::int64_t) { sent.push_back(static_cast<std::uint16_t>(code)); };
    EXPECT_EQ(reporter->Run(), 0);
    EXPECT_TRUE(log.Errors.empty());
    EXPECT_EQ(log.Changes("Retail").size(), days < 30 ? 2u : 0u) << days;
    // No product left: no product rows are fetched at all.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 1020), days < 30 ? 2 : 0) << days;
  }
}

TEST_F(ChangeReporterTest, ARunThatCannotStartAnswersMinusOne) {
  struct TCase {
    const char* Definitions;
    const char* Password;
    const char* Database;
    const char* Message;  // the start of it
    int Finished;
  } cases[] = {
      {"ChangeReportNoGroups.xml", kPassword, "Alpha", "No Change Report Definitions defined", 0},
      {"ChangeReportMalformed.xml", kPassword, "Alpha", "Cannot read the Change Report Definitions: ", 0},
      {"NoSuchFile.xml", kPassword, "Alpha", "Cannot read the Change Report Definitions: ", 0},
      {"ChangeReportTwoGroups.xml", "wrong", "Alpha", "Unable to log onto Ravlen server", 0},
      {"ChangeReportTwoGroups.xml", kPassword, "Nowhere", "Cannot change databases", 0},
  };
  for (const TCase& c : cases) {
    TRVChangeReporter reporter(port_, c.Password, c.Database, TChangeReportDefinitions(), {"Retail"}, FormsFolder());
    reporter.LoadDefinitions(Fixture(c.Definitions));
    TRunLog log(reporter);
    EXPECT_EQ(reporter.Run(), -1) << c.Definitions;
    ASSERT_EQ(log.Errors.size(), 1u) << c.Definitions;
    EXPECT_EQ(log.Errors[0].Where, "ChangeReport");
    EXPECT_EQ(log.Errors[0].Message.rfind(c.Message, 0), 0u) << log.Errors[0].Message;
    EXPECT_EQ(log.Finished, c.Finished);
  }
  const auto count = test::RunCommand("xmllint --xpath 'count(//Group)' " +
                                      test::ShellQuote(Fixture("ChangeReportNoGroups.xml")));
  EXPECT_EQ(count.output, "0\n");
}

}  // namespace
}  // namespace rv
