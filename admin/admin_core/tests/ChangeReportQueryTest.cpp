// The report query on a report made by Python, its row counts against the
// same conditions written by hand and run by the sqlite3 shell; then the
// viewer's summary and tree from it.
#include <gtest/gtest.h>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "admin/admin_core/tests/ChangeReportFixture.h"
#include "platform/text/DateText.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

class ChangeReportQueryTest : public ::testing::Test {
protected:
  // DateOf drops the time of day, so the report's offsets count from midnight, as do the limits
  // the tests work out.
  void SetUp() override { test::MakeStandardReport(folder_.path(), DateOf(Now())); }

  // The groups the hand-written condition selects.
  int ShellCount(const std::string& condition) {
    // Grouping makes the count one per user, sheet and product, not one per changed field: alice's
    // two changes to Bolt count once. The condition goes into the SQL as it stands, so a quote
    // inside a name must already be doubled.
    const std::string sql =
        "SELECT COUNT(*) FROM (SELECT 1 FROM changes_data d JOIN changes_tables t ON d.TableID = t.TableID "
        "JOIN changes_users u ON d.UserID = u.UserID WHERE " + condition +
        " GROUP BY u.UserName, t.TableDatabase, t.TableDescription, d.ModelNumber, d.DashCode, d.ProductName);";
    const test::TCommandResult r =
        test::RunCommand("sqlite3 " + test::ShellQuote(folder_ / "Changes.db") + " " + test::ShellQuote(sql) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Throws if the shell printed something other than a number, such as an error message.
    return std::stoi(r.output);
  }

  test::TempFolder folder_{"rvchangeq"};
  // Must stay below folder_, because members are built in the order they are declared and this one
  // needs the path.
  TChangeReportAdministrator admin_{folder_.path()};
};

// A database without an entry in Fields takes all its changes, while an entry that names no field
// takes none. Thus "Hardware=" leaves only Lighting's four products, and Hardware's Price alone
// gives four: Bolt and Washer for alice, Screw and Bolt for bob.
TEST_F(ChangeReportQueryTest, SelectsTheFieldsAddressesAndDatesAsHandWrittenSql) {
  // With a 30-day limit the changes from about 5 days ago stay and those from about 60 days ago
  // drop out.
  const std::string since = std::to_string(DateOf(Now()) - 30);
  struct {
    const char* Name;
    std::vector<std::string> Databases;
    std::vector<std::string> Fields;
    int LastDays;
    std::string Condition;
  } const cases[] = {
      {"fields only", {"Hardware"}, {"Hardware=Price;"}, 0,
       "t.TableDatabase = 'Hardware' AND UPPER(d.ChangeFieldName) = 'PRICE'"},
      {"addresses only", {"Lighting"}, {"Lighting=Addresses;"}, 0,
       "t.TableDatabase = 'Lighting' AND d.ChangeFieldType = 'A'"},
      {"a field or an address", {"Hardware"}, {"Hardware=Price;Addresses;"}, 0,
       "t.TableDatabase = 'Hardware' AND (UPPER(d.ChangeFieldName) = 'PRICE' OR d.ChangeFieldType = 'A')"},
      {"two databases, 30 days", {"Hardware", "Lighting"}, {}, 30,
       "t.TableDatabase IN ('Hardware', 'Lighting') AND d.QuoteLastRevised > " + since},
      {"all fields beside some, 30 days", {"Hardware", "Lighting"}, {"Lighting=PRICE;"}, 30,
       "(t.TableDatabase = 'Hardware' OR (t.TableDatabase = 'Lighting' AND UPPER(d.ChangeFieldName) = 'PRICE')) "
       "AND d.QuoteLastRevised > " + since},
      {"a name with a quote", {"O'Neil"}, {}, 0, "t.TableDatabase = 'O''Neil'"},
      {"a name that would be SQL", {"x\") OR (\"1\"=\"1"}, {}, 0, "0"},
      {"an entry naming no field", {"Hardware", "Lighting"}, {"Hardware="}, 0, "t.TableDatabase = 'Lighting'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    admin_.Prefs.Databases = c.Databases;
    admin_.Prefs.SelectedFields = c.Fields;
    // Zero days is passed on as date 0, which sets no limit; those cases have no date in their
    // condition.
    admin_.BuildQuery(true, c.LastDays ? DateOf(Now()) - c.LastDays : 0);
    const int expected = ShellCount(c.Condition);
    EXPECT_EQ(admin_.RecordCount(), expected);
    // The name made of SQL must match nothing. The others must find rows, or two empty results
    // would agree and prove nothing.
    if (std::string(c.Name) != "a name that would be SQL") {
      EXPECT_GT(expected, 0);
    }
  }
}

// The database is deselected in another case, so the match must ignore case for the error to
// arise.
TEST_F(ChangeReportQueryTest, NoSelectedDatabaseIsAnError) {
  admin_.Prefs.Databases = {"Hardware"};
  admin_.Prefs.DeselectedDatabases = {"hardware"};
  try {
    admin_.BuildQuery(true, 0);
    // Reached only if BuildQuery returns normally; FAIL records the failure and leaves the test.
    FAIL() << "no error";
  } catch (const EChangeReportError& e) {
    EXPECT_STREQ(e.what(), "You must select at least one database");
  }
  EXPECT_FALSE(admin_.QueryOpen());
}

// The numbers agree with the changed quote sheets, not the changed fields: Hardware has two sheets
// and Lighting one. "lighting" finds its database in another case yet is shown as the preferences
// spell it, and no BuildQuery is needed first.
TEST_F(ChangeReportQueryTest, SummaryCountsEachDatabase) {
  admin_.Prefs.Databases = {"Hardware|a", "lighting|b", "Garden|c"};
  const TChangeSummary s = admin_.SummaryText();
  EXPECT_EQ(s.Header, "<B>3 databases.</B>  (2 changed)");
  EXPECT_EQ(s.Body,
            "<IMG src=\"idx:0\"> <B>Hardware</B>: <Font color=\"clRed\">2 changes</Font><BR>"
            "<IMG src=\"idx:0\"> <B>lighting</B>: <Font color=\"clRed\">1 changes</Font><BR>"
            "<IMG src=\"idx:1\"> <B>Garden</B>: 0 changes<BR>");
}

// The tree as indented lines of mark-up.
void Dump(const TChangeTreeNode& node, int depth, std::string& out) {
  // The node passed in is not printed itself, so the root stays out of the text and its children
  // start without indent.
  for (const auto& child : node.Children) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + child->Text + "\n";
    Dump(*child, depth + 1, out);
  }
}

TEST_F(ChangeReportQueryTest, TreeLevelsCountsAndAnnotations) {
  admin_.Prefs.Databases = {"Hardware", "Lighting"};
  admin_.BuildQuery(true, 0);
  TChangeTreeNode root;
  // Reads the query that BuildQuery just opened; both calls get the same flag, true for users at
  // the top level.
  admin_.FillTree(root, true);
  std::string byUser;
  Dump(root, 0, byUser);
  const std::string grey = "<FONT color=\"clGray\">", red = "<FONT color=\"clRed\">", end = "</FONT>";
  // Alice's Spring Quote has three change rows but two products, as both Bolt rows fold into one.
  // Sheets come in order of description, so Autumn Quote precedes Spring Quote despite its higher
  // id, and a user without an address still gets the Email label.
  EXPECT_EQ(byUser,
            "alice " + grey + "(Name: Alice Archer   Email: alice@example.com)" + end + " " + red + "(2 Databases)" + end + "\n"
            "  Hardware " + red + "(2 QuoteSheets)" + end + "\n"
            "    Autumn Quote " + red + "(1 Product)" + end + "\n"
            "      M3 (03) - Washer\n"
            "    Spring Quote " + red + "(2 Products)" + end + "\n"
            "      M1 (01) - Bolt\n"
            "      M2 (02) - Nut\n"
            "  Lighting " + red + "(1 QuoteSheet)" + end + "\n"
            "    Lamps Quote " + red + "(1 Product)" + end + "\n"
            "      L1 (01) - Lamp\n"
            "bob " + grey + "(Name: Bob Baker   Email: )" + end + " " + red + "(1 Database)" + end + "\n"
            "  Hardware " + red + "(1 QuoteSheet)" + end + "\n"
            "    Spring Quote " + red + "(2 Products)" + end + "\n"
            "      M1 (01) - Bolt\n"  // alice changed it too: each user sees their own change
            "      M4 (04) - Screw\n"
            "carol " + grey + "(Name: Carol Cole   Email: carol@example.com)" + end + " " + red + "(1 Database)" + end + "\n"
            "  Lighting " + red + "(1 QuoteSheet)" + end + "\n"
            "    Lamps Quote " + red + "(3 Products)" + end + "\n"
            "      L2 (02) - Shade\n"
            "      L3 (03) - Bulb\n"
            "      L4 (04) - Base\n");

  // By sheet, each product carries its user.
  admin_.Prefs.Databases = {"Lighting"};
  admin_.BuildQuery(false, 0);
  // The root still holds the tree by user. The expected text has none of it, so FillTree must
  // replace the old nodes.
  admin_.FillTree(root, false);
  std::string bySheet;
  Dump(root, 0, bySheet);
  EXPECT_EQ(bySheet,
            "Lighting " + red + "(1 QuoteSheet)" + end + "\n"
            "  Lamps Quote " + red + "(4 Products)" + end + "\n"
            "    L1 (01) - Lamp " + grey + "(Name: Alice Archer   Email: alice@example.com)" + end + "\n"
            "    L2 (02) - Shade " + grey + "(Name: Carol Cole   Email: carol@example.com)" + end + "\n"
            "    L3 (03) - Bulb " + grey + "(Name: Carol Cole   Email: carol@example.com)" + end + "\n"
            "    L4 (04) - Base " + grey + "(Name: Carol Cole   Email: carol@example.com)" + end + "\n");
}

// The callback turns the image index into a path, and the Delphi colour names become hex values.
// Closing tags and bold tags pass through unchanged.
TEST(ChangeMarkupTest, BecomesRichTextWithReportTextsEscaped) {
  EXPECT_EQ(ChangeMarkupToRichText("<IMG src=\"idx:1\"> <B>a</B>: <Font color=\"clRed\">2</Font><BR>"
                                   "<FONT color=\"clGray\">x</FONT>",
                                   [](int n) { return ":/changes/" + std::to_string(n) + ".png"; }),
            "<img src=\":/changes/1.png\"> <B>a</B>: <font color=\"#ff0000\">2</Font><BR>"
            "<font color=\"#808080\">x</FONT>");
  // The ampersands of the inserted entities must not be escaped a second time.
  EXPECT_EQ(EscapeChangeMarkup("<B>R&D</B>"), "&lt;B&gt;R&amp;D&lt;/B&gt;");
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

// The digits are year, month, day, then hour, minute, second: 171500 shows as 5:15 pm and 000509
// as 12:05 am, without the seconds. A name that does not parse, such as one with month 13 and day
// 99, is shown unchanged.
TEST(ChangeReportNameTest, ShowsTheTimeItsNameCarries) {
  struct {
    const char* Name;
    const char* Shown;
  } const cases[] = {
      {"Changes_20261228_171500.zip", "December 28, 2026 5:15 pm"},
      {"Changes_20260301_000509.zip", "March 1, 2026 12:05 am"},
      {"Changes_2026.zip", "Changes_2026.zip"},             // too short
      {"Changes_20261399_171500.zip", "Changes_20261399_171500.zip"},  // no such date
  };
  for (const auto& c : cases) EXPECT_EQ(FormatChangeReportName(c.Name), c.Shown) << c.Name;
}

}  // namespace
}  // namespace rv
