// Finding products by patterns and advanced criteria.
#include <gtest/gtest.h>

#include "client/ProductFind.h"
#include "core/base/LocalTime.h"

namespace rv {
namespace {

// An asterisk decides how a pattern is cut. Without one, blanks and commas separate words and both
// ends stay open, shown by an empty first and last piece. With one, the text is cut at the
// asterisks alone, and other delimiters are dropped. Letters become upper case either way.
TEST(ProductFindTest, PiecesOfPatterns) {
  using V = std::vector<std::string>;
  EXPECT_EQ(BuildPieces(" ab "), (V{"", "AB", ""}));
  EXPECT_EQ(BuildPieces("red, chair"), (V{"", "RED", "CHAIR", ""}));
  EXPECT_EQ(BuildPieces("*a-b*"), (V{"", "AB", ""}));
  // There is no empty piece in front, so the value must begin with AB, while the empty last piece
  // lets anything follow.
  EXPECT_EQ(BuildPieces("ab*"), (V{"AB", ""}));
  // The blank between b and c does not separate here, because the pattern holds asterisks: "b c"
  // becomes the single piece BC. With no empty piece at either end, both ends are fixed.
  EXPECT_EQ(BuildPieces("a*b c*d"), (V{"A", "BC", "D"}));
}

TEST(ProductFindTest, FieldPatterns) {
  // The answer has three grades: no match, a match, and an exact hit where nothing of the value is
  // left over. FindProducts treats an exact model differently, so the two kinds of hit must stay
  // distinct. With "|", an alternative may sit anywhere in the model, as "ab|cd" on XCDX shows,
  // whereas a lone "ab" misses XAB.
  struct TCase {
    const char* Pattern;
    TFindField Field;
    const char* Value;
    int Answer;
  } cases[] = {
      // A lone model pattern is a prefix, compared without delimiters.
      {"ab", TFindField::Model, "AB12", maMatch},
      {"ab", TFindField::Model, "A-B9", maMatch},
      {"ab", TFindField::Model, "XAB", maNone},
      {"ab*", TFindField::Model, "ab", maMatch},
      {"*ab*", TFindField::Model, "XABY", maMatch},
      {"*ab*", TFindField::Model, "AB", maExact},
      {"*ab*", TFindField::Model, "A.B", maExact},
      {"ab|cd", TFindField::Model, "XCDX", maMatch},
      {"ab|cd", TFindField::Model, "CD", maExact},
      {"ab|cd", TFindField::Model, "EF", maNone},
      // The name: every word is checked, in any order.
      {"red chair", TFindField::Name, "Chair, Red", maMatch},
      {"red chair", TFindField::Name, "Red", maNone},
      {"red chair", TFindField::Name, "Red Sofa", maNone},
      {"red", TFindField::Name, "Red", maExact},
      {"*chair", TFindField::Name, "Red Chair", maMatch},
      {"*chair", TFindField::Name, "Chair Red", maNone},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchFindField(c.Pattern, c.Value, c.Field), c.Answer) << c.Pattern << " on " << c.Value;
}

TRVProduct Product(const std::string& model, const std::string& dash, const std::string& name) {
  TRVProduct p(model, dash, name);
  // Date criteria compare against this fixed day, so a product that needs another date must set it
  // before being added to a list.
  p.LastRevised = EncodeDate(2026, 3, 10);
  p.LastQuoted = 0;
  return p;
}

class FindProductsTest : public ::testing::Test {
protected:
  // The order of the rows matters: CD stands between AB100 and AB200, so a search that ends at CD
  // visibly loses AB200.
  void SetUp() override {
    for (const TRVProduct& p : {Product("AB100", "", "Red Chair"), Product("CD", "", "Blue Lamp"),
                                Product("AB200", "X", "Red Table"), Product("EF", "", "Green Chair")})
      list.AddCopy(p);
  }
  std::vector<std::string> Models(const TFindCriteria& c) {
    std::vector<std::string> out;
    for (const TRVProduct& p : FindProducts(list, c)) out.push_back(p.ModelNumber);
    return out;
  }
  TRVProductList list;
};

TEST_F(FindProductsTest, AlternativesAndExactHits) {
  using V = std::vector<std::string>;
  TFindCriteria c;
  c.ModelNumber = "ab";
  EXPECT_EQ(Models(c), (V{"AB100", "AB200"}));
  // An exact alternative without a dash code ends the search; the hits
  // before it stay.
  c.ModelNumber = "ab|cd";
  // AB200 also fits "ab", but it is the third row and the exact hit on CD in the second ends the
  // search first.
  EXPECT_EQ(Models(c), (V{"AB100", "CD"}));
  c.ModelNumber = "*cd*";
  EXPECT_EQ(Models(c), (V{"CD"}));
  c = {};
  c.DashCode = "x";
  EXPECT_EQ(Models(c), (V{"AB200"}));
  c = {};
  c.ProductName = "chair red";
  EXPECT_EQ(Models(c), (V{"AB100"}));
}

// CD's model is an exact hit, but its name "Blue Lamp" fails "chair", so the result is empty.
TEST_F(FindProductsTest, AnExactModelThatFailsLaterCriteriaEndsNothing) {
  TFindCriteria c;
  c.ModelNumber = "*cd*";
  c.ProductName = "chair";
  EXPECT_TRUE(FindProducts(list, c).empty());
  c.ModelNumber = "*";
  // AB100 and EF are the two chairs. EF is the last row, so the search ran through the whole list.
  EXPECT_EQ(FindProducts(list, c).size(), 2u);
}

TEST_F(FindProductsTest, AdvancedCriteriaOnlyWhenShown) {
  TRVProductList more;
  TRVProduct lamp = Product("L1", "", "Lamp");
  lamp.Category = "Lamps";
  lamp.SetQuoteStatus(1);
  lamp.LastRevised = EncodeDate(2026, 5, 1);
  more.AddCopy(lamp);
  TRVProduct sofa = Product("S1", "", "Sofa");
  sofa.InList = false;
  more.AddCopy(sofa);
  TFindCriteria c;
  c.Category = {2, "lamps", {}};
  EXPECT_EQ(FindProducts(more, c).size(), 2u);  // not shown: ignored
  c.Advanced = true;
  // Switching the advanced criteria on also brings the date range into play, so both ends are
  // taken from the gathered choices, which cover the two products.
  const TFindChoices choices = GatherFindChoices(more, EncodeDate(2026, 12, 1));
  c.EarliestDate = choices.EarliestDate;
  c.LatestDate = choices.LatestDate;
  ASSERT_EQ(FindProducts(more, c).size(), 1u);
  c.Category = {};
  c.StatusItem = fsSelected;
  c.SelectedStatuses = {fsUncreated};
  // The sofa has InList false and therefore counts as uncreated; the lamp does not.
  ASSERT_EQ(FindProducts(more, c).size(), 1u);
  EXPECT_EQ(FindProducts(more, c)[0].ModelNumber, "S1");
  c.StatusItem = fsAny;
  c.LatestDate = EncodeDate(2026, 4, 1);
  // The lamp was revised on 1 May, after the new end of 1 April, so only the sofa of 10 March is
  // left.
  EXPECT_EQ(FindProducts(more, c).size(), 1u);
  EXPECT_TRUE(choices.AnyUncreated);
  // The sofa has no category and adds no blank entry to the choices.
  EXPECT_EQ(choices.Categories, std::vector<std::string>{"Lamps"});
}

TEST(ProductFindChoicesTest, AnEmptyListStartsTheDatesAtToday) {
  TRVProductList empty;
  const TDateTime today = EncodeDate(2026, 12, 28);
  const TFindChoices choices = GatherFindChoices(empty, today);
  EXPECT_EQ(choices.EarliestDate, today);
  EXPECT_EQ(choices.LatestDate, today);
}

}  // namespace
}  // namespace rv
