// The dependency analysis of sheet scripts and the results model of a
// change report.
#include <gtest/gtest.h>

#include "client/ChangeReportResults.h"
#include "client/ChangeReportScriptParser.h"
#include "platform/script/Engine.h"

namespace rv {
namespace {

// The tree is handed over to the caller and read after the engine that built it is gone, so it
// must not depend on the engine.
std::unique_ptr<script::SyntaxNode> TreeOf(const std::string& source) {
  script::Engine engine;
  engine.SetSource(source);
  return engine.SyntaxTree();
}

// Dependencies are compared as a vector, so their order counts as well as their content.
struct TScriptCase {
  const char* Script;
  const char* Target;
  std::vector<std::string> Dependencies;
};

// An address call is split into the entity and field named by the method, each joined with every
// part of the argument. A.CompanyName(M.Vendor) gives A.Company.Name.M and A.Company.Name.Vendor,
// followed by the argument M.Vendor itself. The prefix is recognised in any case, as with
// contactPhone; a name with neither prefix, such as VendorCode, is marked ERROR.
TEST(ChangeReportAnalysis, TargetsAndTheirDependencies) {
  const TScriptCase cases[] = {
      {"Q.Total = M.Price * 2\n", "Q.Total", {"M.Price"}},
      {"If M.Kind = 1 Then Q.Ship = 3\n", "Q.Ship", {"M.Kind"}},
      // Own expression, then the ifs nearest first, then the case selectors.
      {"Select Case M.Size\nCase 1\n If M.Kind = 2 Then\n  If M.Color = 3 Then Q.X = M.Price\n End If\nEnd Select\n",
       "Q.X",
       {"M.Price", "M.Color", "M.Kind", "M.Size"}},
      {"Q.X = A.CompanyName(M.Vendor)\n", "Q.X", {"A.Company.Name.M", "A.Company.Name.Vendor", "M.Vendor"}},
      {"Q.X = A.contactPhone(M.Buyer)\n", "Q.X", {"A.Contact.Phone.M", "A.Contact.Phone.Buyer", "M.Buyer"}},
      {"Q.X = A.VendorCode(M.Vendor)\n", "Q.X", {"A.ERROR.VendorCode.M", "A.ERROR.VendorCode.Vendor", "M.Vendor"}},
      // Only the objects M and A are master and address data.
      {"Q.X = N.Price + Len(M.Name)\n", "Q.X", {"M.Name"}},
  };
  for (const TScriptCase& c : cases) {
    TChangeReportScriptParser parser;
    // The tree is a temporary that dies at the end of this statement, so the parser must keep its
    // own copies of the names read below.
    parser.Analyse(*TreeOf(c.Script));
    ASSERT_EQ(parser.Count(), 1) << c.Script;
    EXPECT_EQ(parser.Items(0).Target, c.Target) << c.Script;
    EXPECT_EQ(parser.Items(0).Dependencies, c.Dependencies) << c.Script;
  }
}

// A mask is matched against the whole dependency without regard to case: M.Price does not find
// M.PriceExtra, while a star or a set of letters in brackets widens it.
TEST(ChangeReportAnalysis, MasksFindAssignmentsIgnoringCase) {
  TChangeReportScriptParser parser;
  parser.Analyse(*TreeOf("Q.Total = M.Price * 2 + M.PriceExtra\nQ.Ship = M.Weight\nQ.Tax = M.price\n"));
  ASSERT_EQ(parser.Count(), 3);
  EXPECT_EQ(parser.Items(0).TargetParts, (std::vector<std::string>{"Q", "Total"}));
  const struct {
    const char* Mask;
    std::vector<std::string> Targets;
  } cases[] = {
      {"M.Pri*", {"Q.Total", "Q.Tax"}},  // Q.Total once although two texts match
      {"m.price", {"Q.Total", "Q.Tax"}},
      {"M.[vw]eight", {"Q.Ship"}},
      {"M.Size", {}},
  };
  for (const auto& c : cases) {
    // The pointers refer to assignments held by the parser, which must outlive this list.
    std::vector<const TChangeReportAssignment*> found;
    parser.FindAssignments(c.Mask, found);
    std::vector<std::string> targets;
    for (const auto* a : found) targets.push_back(a->Target);
    EXPECT_EQ(targets, c.Targets) << c.Mask;
  }
  // The result list is not searched: a second mask appends again.
  std::vector<const TChangeReportAssignment*> found;
  parser.FindAssignments("M.Price", found);
  parser.FindAssignments("M.Pri*", found);
  // Q.Total and Q.Tax are found by both masks, so 2 + 2 entries.
  EXPECT_EQ(found.size(), 4u);
}

TRVProduct Product(const char* model, const char* dash, std::uint8_t quoteStatus, const char* author = "ann") {
  TRVProduct p(model, dash, std::string("Name of ") + model);
  p.SetQuoteStatus(quoteStatus);
  p.LastAuthor = author;
  return p;
}

// Reads through the view, so the result reflects filters and sorting, unlike Count, which covers
// all changes of the sheet.
std::vector<std::string> ViewModels(const TChangeReportSheet& sheet) {
  std::vector<std::string> models;
  for (int i = 0; i < sheet.ViewCount(); ++i) models.push_back(sheet.ViewItems(i).Product.ModelNumber);
  return models;
}

class ChangeReportResultsTest : public ::testing::Test {
protected:
  void SetUp() override {
    info_.FileName = "Retail";
    info_.Name = "Retail";
  }
  // Dereferences the lookup without a check, so a change must have been added for info_ first.
  TChangeReportSheet& Sheet() { return *results_.FindSheet(info_); }
  TChangeReportResults results_;
  TRVQuoteInfo info_;
};

// Model and dash code together identify a product, ignoring case. Adding ab-1/X after AB-1/x still
// raises the change event, hence 3 events, but the sheet keeps 2 entries and the first one's
// group.
TEST_F(ChangeReportResultsTest, OneChangePerProductIgnoringCaseWithTheFirstGroups) {
  int sheetsAdded = 0, changesAdded = 0;
  results_.OnSheetAdded = [&](TChangeReportResults&, TChangeReportSheet&) { ++sheetsAdded; };
  results_.OnChangeAdded = [&](TChangeReportResults&, TChangeReportSheet&, TChangeReportChange&) { ++changesAdded; };
  results_.AddChange(info_, Product("AB-1", "x", 0), nullptr, "Pricing;");
  results_.AddChange(info_, Product("ab-1", "X", 0), nullptr, "Packaging;");
  TRVQuoteInfo sameSheet = info_;
  // Only the case of the file name differs, so this must land on the existing sheet and raise no
  // second sheet event.
  sameSheet.FileName = "RETAIL";
  results_.AddChange(sameSheet, Product("AB-2", "", 0), nullptr, "Packaging;");
  EXPECT_EQ(sheetsAdded, 1);
  EXPECT_EQ(changesAdded, 3);
  ASSERT_EQ(results_.Count(), 1);
  EXPECT_EQ(Sheet().Count(), 2);
  ASSERT_NE(Sheet().FindChange("Ab-1", "x"), nullptr);
  EXPECT_EQ(Sheet().FindChange("Ab-1", "x")->GetGroupsText(), "pricing");
  Sheet().DeleteChange("AB-1", "X");
  EXPECT_EQ(Sheet().Count(), 1);
  // The view has to follow the deletion without a filter being set again.
  EXPECT_EQ(ViewModels(Sheet()), (std::vector<std::string>{"AB-2"}));
}

// Groups keep the order of their first appearance. The text's closing semicolon adds no empty
// group, and an empty text gives none.
TEST_F(ChangeReportResultsTest, GroupsTextNamesEachGroupOnceInLowerCase) {
  const struct {
    const char* Text;
    const char* Groups;
  } cases[] = {
      {"Pricing;Packaging;", "pricing;packaging"},
      {"Pricing;Pricing;Packaging;pricing;", "pricing;packaging"},
      {"", ""},
  };
  for (const auto& c : cases) {
    TChangeReportChange change(nullptr, c.Text);
    EXPECT_EQ(change.GetGroupsText(), c.Groups) << c.Text;
  }
  TChangeReportChange change(nullptr, "Pricing;");
  EXPECT_TRUE(change.HasGroup("PRICING"));
  EXPECT_FALSE(change.HasGroup("Packaging"));
}

// Changes are added out of order so that the view's sorting shows. Filters alter only the view and
// combine with each other; each step changes one of them and reads the models back.
TEST_F(ChangeReportResultsTest, FiltersAndThePreferredGroupShapeTheView) {
  results_.AddChange(info_, Product("C", "", 3, "bob"), nullptr, "Packaging;");
  results_.AddChange(info_, Product("A", "", 1), nullptr, "Pricing;");
  results_.AddChange(info_, Product("B", "2", 2), nullptr, "Packaging;Pricing;");
  results_.AddChange(info_, Product("B", "1", 0), nullptr, "Packaging;");
  results_.AddChange(info_, Product("D", "", 9), nullptr, "Packaging;");
  // Default {0, 1, 2, 3}: by model, then dash; status 9 never shows.
  EXPECT_EQ(ViewModels(Sheet()), (std::vector<std::string>{"A", "B", "B", "C"}));
  EXPECT_EQ(Sheet().ViewItems(1).Product.DashCode, "1");

  // Changes in the preferred group move to the front: both B entries and C have packaging, A does
  // not. Within each part the order by model and dash code remains.
  results_.SetPreferredGroup("packaging");
  EXPECT_EQ(ViewModels(Sheet()), (std::vector<std::string>{"B", "B", "C", "A"}));
  results_.SetPreferredGroup("");

  results_.SetStatusFilter({1});
  EXPECT_EQ(ViewModels(Sheet()), (std::vector<std::string>{"A"}));
  // Asking for status 9 outright still does not show D.
  results_.SetStatusFilter({9});
  EXPECT_EQ(Sheet().ViewCount(), 0);
  // Has to let status 3 through again, or C would be absent from the user check that follows.
  results_.SetStatusFilter(QuoteStatusSetOf(15));

  // Compares with the product's last author, ignoring case; C is the only one by bob.
  results_.SetUserFilter("BOB");
  EXPECT_EQ(ViewModels(Sheet()), (std::vector<std::string>{"C"}));
  // A sheet added later takes the current filters.
  TRVQuoteInfo other;
  other.FileName = "Other";
  results_.AddChange(other, Product("E", "", 0, "ann"), nullptr, "Pricing;");
  EXPECT_EQ(results_.FindSheet(other)->ViewCount(), 0);
  // The change is stored although the user filter hides it, so only the view is empty.
  EXPECT_EQ(results_.FindSheet(other)->Count(), 1);
}

}  // namespace
}  // namespace rv
