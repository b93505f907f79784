/*
 * Drives CustomizeCustomReport with a scripted host in place of the user's dialogs and checks both
 * the order of the questions and what lands on disk. The host logs the calls it gets and answers
 * from fields the test sets beforehand, so a case is a set of answers plus an expected log. Each
 * test passes a temporary folder as the root, and a result of "" means that nothing was saved.
 * Where the contents matter, the written file is read back with xmllint or by loading the report
 * again.
 */
#include "client/CustomReportSave.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/data/QuoteInfo.h"
#include "output/reports/RVCustomReports.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The user's answers, and what the flow did.
class TSaveAnswers : public TCustomReportSaveHost {
public:
  bool edit = true, change = true, named = true;
  TReportSaveAnswer save = TReportSaveAnswer::SaveAsNew;
  TReportScopeAnswer scope = TReportScopeAnswer::ThisSheet;
  std::string name = "Q1 Costs & Rates";
  std::vector<std::string> calls;

  bool EditReport(TRVCustomReport& copy) override {
    calls.push_back("edit");
    // Leaving the copy untouched is how a test plays an edit without changes: the flow must then
    // stop after "edit", although EditReport still returns true.
    if (change) copy.HeaderText = "Costs of " + copy.Title;
    return edit;
  }
  TReportSaveAnswer AskSave() override {
    calls.push_back("save?");
    return save;
  }
  TReportScopeAnswer AskScope() override {
    calls.push_back("scope?");
    return scope;
  }
  bool AskName(std::string& chosen) override {
    calls.push_back("name?");
    // The name is handed over even when named is false, so the unnamed case shows that the return
    // value, not an empty name, stops the save.
    chosen = name;
    return named;
  }
  void ReportSaved() override { calls.push_back("menu"); }
  void RunReport(TRVCustomReport& report) override { calls.push_back("run " + report.Title); }
};

// A report saved for one sheet or for every sheet of its template: the
// file is named from the key and the title inside the user-reports
// folder, and its root carries both.
TEST(CustomReportSave, ANewReportIsSavedUnderItsSheetKeyAndTitle) {
  struct TCase {
    const char* Name;
    std::string Template;
    TReportScopeAnswer Scope;
    // "Q1 Costs & Rates" ends up as "Q1_Costs___Rates": the space, the ampersand and the next
    // space each turn into an underscore, hence three in a row.
    std::string File;  // below the root; "" for none
    std::vector<std::string> Calls;
  } cases[] = {
      {"sheet without template", "", TReportScopeAnswer::ThisSheet, "Admin/UserReports/RetailerA_Q1_Costs___Rates.scrx",
       {"edit", "save?", "name?", "menu", "run Q1 Costs & Rates"}},
      {"all sheets of the template", "Buyers.rvt", TReportScopeAnswer::AllSheetsOfTemplate,
       "Admin/UserReports/Buyers_Q1_Costs___Rates.scrx",
       {"edit", "save?", "scope?", "name?", "menu", "run Q1 Costs & Rates"}},
      {"just this sheet", "Buyers.rvt", TReportScopeAnswer::ThisSheet, "Admin/UserReports/RetailerA_Q1_Costs___Rates.scrx",
       {"edit", "save?", "scope?", "name?", "menu", "run Q1 Costs & Rates"}},
      {"not saved", "Buyers.rvt", TReportScopeAnswer::DontSave, "", {"edit", "save?", "scope?"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TempFolder root{"customsave"};
    TRVQuoteInfo sheet;
    sheet.FileName = "RetailerA";
    sheet.Template = c.Template;
    TRVCustomReport report;
    report.Title = "RetailerA Custom Report";
    TSaveAnswers answers;
    answers.scope = c.Scope;
    std::string file;
    const std::string saved = CustomizeCustomReport(answers, report, sheet, root.path(), file);
    EXPECT_EQ(answers.calls, c.Calls);
    if (c.File.empty()) {
      EXPECT_EQ(saved, "");
      EXPECT_TRUE(fs::is_empty(root.path()) || !fs::exists(root / "Admin/UserReports"));
      continue;
    }
    EXPECT_EQ(saved, root / c.File);
    ASSERT_TRUE(fs::exists(saved));
    // The key of a template is its name without the extension, so "Buyers.rvt" gives "Buyers".
    const std::string key = c.Scope == TReportScopeAnswer::AllSheetsOfTemplate ? "Buyers" : "RetailerA";
    const auto attributes = test::RunCommand("xmllint --xpath '/*/@*' " + test::ShellQuote(saved) + " 2>&1").output;
    EXPECT_NE(attributes.find("\"" + key + "\""), std::string::npos) << attributes;
    // The attribute keeps the title's ampersand, which xmllint prints in its escaped form; only
    // the file name replaces it.
    EXPECT_NE(attributes.find("\"Q1 Costs &amp; Rates\""), std::string::npos) << attributes;
  }
}

// A sheet key that climbs out of the folder stays inside it.
TEST(CustomReportSave, ASheetKeyWithParentStepsStaysInTheFolder) {
  test::TempFolder root{"customsave"};
  TRVQuoteInfo sheet;
  sheet.FileName = "../../outside";
  TRVCustomReport report;
  TSaveAnswers answers;
  std::string file;
  const std::string saved = CustomizeCustomReport(answers, report, sheet, root.path(), file);
  EXPECT_EQ(fs::path(saved).parent_path(), fs::path(root / "Admin/UserReports"));
  EXPECT_TRUE(fs::exists(saved));
}

// Unchanged, discarded or unnamed reports save nothing; "Save changes"
// rewrites the report's own file and shows it again.
TEST(CustomReportSave, OnlyAChangeTheUserKeepsIsWritten) {
  test::TempFolder root{"customsave"};
  TRVQuoteInfo sheet;
  sheet.FileName = "RetailerA";
  TRVCustomReport report;
  report.Title = "Weekly";
  std::string file;
  TSaveAnswers unchanged;
  unchanged.change = false;
  EXPECT_EQ(CustomizeCustomReport(unchanged, report, sheet, root.path(), file), "");
  EXPECT_EQ(unchanged.calls, (std::vector<std::string>{"edit"}));
  TSaveAnswers discarded;
  discarded.save = TReportSaveAnswer::Discard;
  EXPECT_EQ(CustomizeCustomReport(discarded, report, sheet, root.path(), file), "");
  TSaveAnswers unnamed;
  unnamed.named = false;
  EXPECT_EQ(CustomizeCustomReport(unnamed, report, sheet, root.path(), file), "");
  // Checked after all three calls, so none of them may even have created the folder for the
  // reports.
  EXPECT_FALSE(fs::exists(root / "Admin"));

  // The path passed in decides which file "Save changes" writes. The expected calls hold no
  // "name?" and no "menu", since the report keeps its title and its file.
  file = root / "Weekly.scrx";
  TSaveAnswers changes;
  changes.save = TReportSaveAnswer::SaveChanges;
  EXPECT_EQ(CustomizeCustomReport(changes, report, sheet, root.path(), file), root / "Weekly.scrx");
  EXPECT_EQ(changes.calls, (std::vector<std::string>{"edit", "save?", "run Weekly"}));
  TRVCustomReport reread;
  reread.LoadFromFile(file, false);
  EXPECT_EQ(reread.HeaderText, "Costs of Weekly");
}

}  // namespace
}  // namespace rv
