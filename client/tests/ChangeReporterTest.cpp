// The definitions file and the reporter's runs against the real server
// program: a master sheet and a retailer sheet whose script copies master
// fields, products saved on the retailer sheet, then master values changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/ChangeReporter.h"
#include "client/tests/ChangeReportServer.h"
#include "core/base/LocalTime.h"
#include "testsupport/ShellCommand.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// Resolved from the path of this source file, so the fixtures are found whatever folder the test
// is started in.
std::string Fixture(const char* name) { return fs::path(__FILE__).parent_path() / "fixtures" / name; }

// Checks that the masks of a group are gathered under one name in order, that groups are looked up
// ignoring case, and that a limit that is no number reads as 0.
TEST(ChangeReportDefinitions, GroupsMergeByNameAndTheLimitIsRead) {
  const std::string file = Fixture("ChangeReportDefinitions.xml");
  // Makes sure the fixture itself is well-formed, so a failure further down points to the loader.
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
  // The handlers capture this, so the log must stay in place and alive for as long as the reporter
  // may run, and must not be copied in between.
  explicit TRunLog(TRVChangeReporter& reporter) {
    reporter.OnError = [this](TRVChangeReporter&, const std::string& where, const std::string& message) {
      Errors.push_back({where, message});
    };
    reporter.OnChange = [this](TRVChangeReporter&, const TRVQuoteInfo& info, const TChangeReportGroupList& map,
                               const std::string& groups, const TRVProduct& product) {
      // Feeds the same results model the host would use, so the tests see changes after its
      // merging and sorting.
      Results.AddChange(info, product, &map, groups);
    };
    reporter.OnFinished = [this](TRVChangeReporter&) { ++Finished; };
    reporter.OnSheetStart = [this](TRVChangeReporter&, const std::string&, const std::string& name, int, int) {
      Started.push_back(name);
    };
  }
  // "model:groups" of every change of the sheet, in view order.
  std::vector<std::string> Changes(const std::string& sheet) const {
    // Only the file name is filled in, as that is what a sheet is found by.
    TRVQuoteInfo info;
    info.FileName = sheet;
    std::vector<std::string> lines;
    const TChangeReportSheet* found = Results.FindSheet(info);
    // The pointer is tested in the loop condition, so a sheet without changes gives an empty list.
    for (int i = 0; found && i < found->ViewCount(); ++i)
      lines.push_back(found->ViewItems(i).Product.ModelNumber + ":" + found->ViewItems(i).GetGroupsText());
    return lines;
  }
  std::vector<TError> Errors;
  std::vector<std::string> Started;
  TChangeReportResults Results;
  int Finished = 0;
};

// Each test gets a server of its own with freshly saved products, so no test sees the changes of
// another.
class ChangeReporterTest : public ::testing::Test {
protected:
  static constexpr const char* kPassword = test::TChangeReportServer::kPassword;

  std::string FormsFolder() const { return server_.FormsFolder(); }

  // The reporter starts with empty definitions and reads them from the fixture afterwards, as its
  // constructor takes only a ready list.
  std::unique_ptr<TRVChangeReporter> Reporter(const char* definitions, std::vector<std::string> sheets) {
    auto reporter = std::make_unique<TRVChangeReporter>(port_, kPassword, "Alpha", TChangeReportDefinitions(),
                                                        sheets, FormsFolder());
    reporter->LoadDefinitions(Fixture(definitions));
    return reporter;
  }

  test::TChangeReportServer server_;
  // Refers into server_ and is therefore declared after it.
  TRVClientPort& port_ = server_.Port();
};

// A run that found changes lists them and ends without "No Changes found.";
// one that met errors says so, with the errors as text.
TEST(ChangeReportEndMessageTest, OnlyACleanRunWithoutChangesSaysNoChanges) {
  // The cases hold references to these two lists, which must outlive them. The angle brackets of
  // the error text come out as the bytes 8F and 90, while the message's own size tags stay as they
  // are. In the expected texts the literals are split after 8F because a following b would be read
  // as another hex digit of the escape.
  const std::vector<std::string> none, failed = {"Retail: Error loading sheet <b>x</b>"};
  const struct {
    int result, changes;
    const std::vector<std::string>& errors;
    const char* text;  // nullptr: nothing is said
  } cases[] = {{-1, 0, none, "<fs9>Error running Change Report"},
               {0, 0, none, "<fs9>No Changes found."},
               {0, 2, none, nullptr},
               {-2, 0, none, nullptr},
               {0, 0, failed, "<fs9>Some sheets could not be checked for changes<fs8>Retail: Error loading sheet "
                              "\x8F" "b\x90" "x\x8F" "/b\x90"},
               {-1, 0, failed, "<fs9>Error running Change Report<fs8>Retail: Error loading sheet "
                               "\x8F" "b\x90" "x\x8F" "/b\x90"}};
  // Result 0 without changes says that there were none only if no errors came up either. Result -1
  // reports the failed run and appends the errors, if there are some; -2 says nothing.
  for (const auto& c : cases) {
    const std::optional<TClientMessage> message = ChangeReportEndMessage(c.result, c.changes, c.errors);
    // Fatal on a mismatch, because the text is read from the message right after.
    ASSERT_EQ(message.has_value(), c.text != nullptr) << c.result << " " << c.changes;
    if (c.text) {
      EXPECT_EQ(message->Text, c.text);
    }
  }
}

// The server fixture raised P1's master price from 10 to 12 and P2's case pack from 4 to 6 after
// the retailer sheet was saved. The sheet's script ties those fields to Q.Price and Q.Pack, so P1
// and P2 are reported with the groups whose masks match, and P3, which nobody touched, is not.
TEST_F(ChangeReporterTest, ReportsEachChangedProductWithTheGroupsOfItsFields) {
  auto reporter = Reporter("ChangeReportTwoGroups.xml", {"RVMaster", "Missing", "Retail"});
  TRunLog log(*reporter);
  std::vector<std::uint16_t> sent;
  reporter->Port().Tracing = true;
  // Collects the code of each call made through the reporter's own port, to be counted after the
  // run.
  reporter->Port().OnTraceCall = [&](int code, std::int64_t) { sent.push_back(static_cast<std::uint16_t>(code)); };
  // The answer is 0 although one sheet could not be loaded; such a failure is visible only through
  // OnError.
  EXPECT_EQ(reporter->Run(), 0);
  // The master sheet is skipped silently; a missing sheet does not stop the run.
  ASSERT_EQ(log.Errors.size(), 1u);
  EXPECT_EQ(log.Errors[0].Where, "Missing");
  // A reverse search limited to position 0 tests for a prefix, leaving the detail after it open.
  EXPECT_EQ(log.Errors[0].Message.rfind("Error loading sheet ", 0), 0u) << log.Errors[0].Message;
  // Neither the master nor the sheet that failed to load is announced as started.
  EXPECT_EQ(log.Started, (std::vector<std::string>{"Retail"}));
  EXPECT_EQ(log.Finished, 1);
  // Q.Price matches a mask of Pricing and two of Costs: each group once.
  EXPECT_EQ(log.Changes("Retail"), (std::vector<std::string>{"P1:pricing;costs", "P2:packaging"}));
  EXPECT_EQ(reporter->ChangeCount(), 2);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 1015), 1) << "one keep-alive within the minute";
  // The caller's session is untouched by the reporter's own log-off.
  TRVProductList stillThere;
  // The reporter works on a session of its own, so a further call on the caller's port must still
  // be answered, with all three products.
  EXPECT_EQ(port_.RetrieveProductList(true, stillThere), RESULT_OK);
  EXPECT_EQ(stillThere.Count(), 3);
  // The typed password is written nowhere.
  const auto found = test::RunCommand("grep -rl " + test::ShellQuote(kPassword) + " " +
                                      test::ShellQuote(server_.Folder()) + " --exclude=RVUsers.bin");
  // grep lists the names of matching files, so empty output means no match. The user file is left
  // out of the search, as the account itself is stored there.
  EXPECT_EQ(found.output, "");
}

// Runs the same report twice with different clocks: at 29 days both changes are within the limit,
// at 31 days both are beyond it.
TEST_F(ChangeReporterTest, TheAgeLimitLeavesOutEntriesRevisedLongerAgo) {
  for (const double days : {29.0, 31.0}) {
    auto reporter = Reporter("ChangeReportTwoGroups.xml", {"Retail"});
    // The server stamps each save, so the age is made by moving the reporter's clock ahead instead
    // of the saved times back.
    reporter->Clock = [days] { return Norv_NowUTC() + days; };
    TRunLog log(*reporter);
    std::vector<std::uint16_t> sent;
    reporter->Port().Tracing = true;
    reporter->Port().OnTraceCall = [&](int code, std::int64_t) { sent.push_back(static_cast<std::uint16_t>(code)); };
    EXPECT_EQ(reporter->Run(), 0);
    // Leaving products out for their age is not an error, so both rounds must stay silent.
    EXPECT_TRUE(log.Errors.empty());
    EXPECT_EQ(log.Changes("Retail").size(), days < 30 ? 2u : 0u) << days;
    // No product left: no product rows are fetched at all.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 1020), days < 30 ? 2 : 0) << days;
  }
}

// Each case breaks one precondition: usable definitions, the right password or an existing
// database. All of them must give -1 and exactly one error, and the finished event must not come.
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
    // The log is attached only after this call, so a file that cannot be read must not throw here;
    // the failure has to surface when Run is called.
    reporter.LoadDefinitions(Fixture(c.Definitions));
    TRunLog log(reporter);
    EXPECT_EQ(reporter.Run(), -1) << c.Definitions;
    ASSERT_EQ(log.Errors.size(), 1u) << c.Definitions;
    // The error belongs to the run as a whole, so this name takes the place of a sheet's.
    EXPECT_EQ(log.Errors[0].Where, "ChangeReport");
    EXPECT_EQ(log.Errors[0].Message.rfind(c.Message, 0), 0u) << log.Errors[0].Message;
    EXPECT_EQ(log.Finished, c.Finished);
  }
  // Confirms that the first case fails for the reason it is meant to: the fixture is readable XML
  // and really contains no Group element.
  const auto count = test::RunCommand("xmllint --xpath 'count(//Group)' " +
                                      test::ShellQuote(Fixture("ChangeReportNoGroups.xml")));
  EXPECT_EQ(count.output, "0\n");
}

}  // namespace
}  // namespace rv
