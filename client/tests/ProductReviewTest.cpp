// The review of a loaded product on a small retailer sheet: a master
// revision asks and keeps the answer in stdNeedMasterReview, required
// fields left empty are named, differing rates open the rate dialog's
// confirm mode and the answer lands in stdNeedRatesReview, a Locked product
// is reviewed silently and one gone from the master is obsolete.
#include "client/ProductReview.h"

#include <gtest/gtest.h>

#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"

namespace rv {
namespace {

// Drives ReviewCurrentProduct through a fixture that owns a three-field sheet, a master grid and a
// rates grid. A case calls Load to put P1 into the sheet and the master grid, then Review, which
// hands them with the fake host to the code under test. The returned flags, the recorded captions
// and the sheet's fields are then compared. The host, sheet and product live across both calls,
// and the host only appends captions, so a case replaces it before a further review if anything
// was recorded.
constexpr const char* kShop = "Shop_General";

// Answers from preset fields and logs both kinds of question in the one Captions list, so a single
// comparison shows what was asked, in which order and that nothing else came up.
class TFakeReviewHost : public TReviewHost {
public:
  std::vector<std::string> Captions;
  // The index returned for a message box; in the master revision case 0 ends as "F" in
  // stdNeedMasterReview and 1 as "T".
  int Button = 0;
  TRatesAnswer Answer = TRatesAnswer::Update;
  TRatesDialogData Shown;
  int ShowMessage(const TClientMessage& message) override {
    Captions.push_back(message.Caption);
    return Button;
  }
  TRatesAnswer ConfirmRates(TRatesDialogData& data) override {
    Captions.push_back("rates dialog");
    // Keeps a copy, so the dialog's mode and rows can still be inspected after the review has
    // returned; data itself goes back unchanged.
    Shown = data;
    return Answer;
  }
  bool ReviewListShows(const TRVProduct&) override { return false; }
  void SetGroupEnabled(const std::string&, bool) override {}
  bool MasterUpdateEnabled() override { return true; }
};

class ProductReviewTest : public ::testing::Test {
protected:
  ProductReviewTest() {
    sheet_.QuoteInfo().Name = "Shop";
    sheet_.QuoteInfo().MainTable = kShop;
    TRVPage& page = sheet_.AddPage("Page");
    for (const char* field : {"Price", "Freight", "Colour"}) {
      std::unique_ptr<TRvcEdit> edit = std::string(field) == "Colour" ? std::make_unique<TRvcEdit>()
                                                                       : std::make_unique<TRvcFloatEdit>();
      // Only Freight gets a rate name, which is why the rates dialog is expected to hold exactly
      // one row although Price is a float edit too.
      if (auto* rate = dynamic_cast<TRvcFloatEdit*>(edit.get()); rate && std::string(field) == "Freight")
        rate->RateName = "Ocean Freight";
      edit->Name = std::string("ed") + field;
      edit->RVLink().SetDataName(field);
      edit->RVLink().SetDataTable(kShop);
      // Colour is the one required field, so loading an empty colour is enough to raise
      // rfMissingInfo.
      edit->RVLink().Required = std::string(field) == "Colour";
      page.AddControl(std::move(edit));
    }
    sheet_.CalcBlocks().GetBlock(sheet_.CalcBlocks().IndexOf("Translations")).SetText("Q.Price = M.Price\n");
    sheet_.PrepareAfterLoad(false, false);
    // The rate of 4 carries the same name as the Freight edit and differs from the freight of 1
    // that Load stores, so a review given this grid finds one difference.
    rates_.AddRate(kShop, "Freight", "Ocean Freight", 4, kRevised + 1, 0);
  }

  // Loads P1 (price 10, freight 1, the colour given) with the master's
  // price and revision date.
  void Load(const std::string& colour, const std::string& masterPrice, double masterRevised, int status = 3) {
    TRVProductDataGrid row, master;
    for (const char* field : {"Price", "Freight", "Colour"}) row.AddColumn(kShop, field, dtString);
    row.AddColumn(kShop, "stdLastRevised", dtDateTime);
    row.AddColumn(kShop, "stdRVStatus", dtInteger);
    const int r = row.AddKeyRow("P1", "", false);
    row.SetCell(row.IndexOfColumn(kShop, "Price"), r, "10");
    row.SetCell(row.IndexOfColumn(kShop, "Freight"), r, "1");
    row.SetCell(row.IndexOfColumn(kShop, "Colour"), r, colour);
    // The product's own date is fixed; only masterRevised moves, so kRevised + 1 means a master
    // newer than the product and kRevised - 1 an older one.
    row.SetCell(row.IndexOfColumn(kShop, "stdLastRevised"), r, FloatToStr(kRevised));
    row.SetCellInt(row.IndexOfColumn(kShop, "stdRVStatus"), r, status);
    // The grid is a member and is refilled on each pass of a loop, so the previous columns and P1
    // row have to go first.
    master_.Clear();
    master_.AddColumn("Master_General", "Price", dtString);
    master_.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    const int m = master_.AddKeyRow("P1", "", false);
    master_.SetCell(master_.IndexOfColumn("Master_General", "Price"), m, masterPrice);
    master_.SetCell(master_.IndexOfColumn("Master_General", "stdLastRevised"), m, FloatToStr(masterRevised));
    sheet_.SetQuoteData(row, &master_, nullptr, 0);
    // Cleared last, after the data is in place, so that a modified sheet later on can only be the
    // work of the review.
    sheet_.SetModified(false);
  }

  std::uint8_t Review(bool sameProduct, TRVRateDataGrid* rates = nullptr, bool inMaster = true) {
    // Set on each call because product_ outlives the review, and a false left from an earlier call
    // would make the product look obsolete.
    product_.InMaster = inMaster;
    TReviewRequest request{product_, sheet_};
    request.MasterGrid = &master_;
    request.Rates = rates;
    request.SameProduct = sameProduct;
    request.ProductText = "P1";
    return ReviewCurrentProduct(host_, request);
  }
  std::string Field(const char* name) { return sheet_.GetLinks().GetData(name, 0); }

  static constexpr double kRevised = 46000;
  TRVForm sheet_;
  TRVProductDataGrid master_;
  TRVRateDataGrid rates_;
  TRVProduct product_{"P1", "", ""};
  TFakeReviewHost host_;
};

TEST_F(ProductReviewTest, ARevisedMasterAsksAndKeepsTheAnswer) {
  struct TCase {
    int Button;
    const char* Need;
  } cases[] = {{0, "F"}, {1, "T"}};
  // Master date 46001 against 46000 raises rfMasterRevised. Both buttons modify the sheet, since
  // the answer itself is stored in a field.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Button);
    host_ = {};
    host_.Button = c.Button;
    Load("red", "12", kRevised + 1);
    EXPECT_EQ(Review(false), rfMasterRevised);
    EXPECT_EQ(host_.Captions, std::vector<std::string>{"Master Revised"});
    EXPECT_EQ(Field("stdNeedMasterReview"), c.Need);
    EXPECT_TRUE(sheet_.GetModified());
  }
  // Not revised since the save and the same product: nothing to say.
  host_ = {};
  // The prices still differ, 12 against 10, but the master date 45999 lies before 46000: the date
  // decides and not the value.
  Load("red", "12", kRevised - 1);
  EXPECT_EQ(Review(true), 0);
  EXPECT_TRUE(host_.Captions.empty());
}

TEST_F(ProductReviewTest, AnEmptyRequiredFieldIsNamedUnlessTheSameProductIsShownAgain) {
  Load("", "10", kRevised - 1);
  EXPECT_EQ(Review(false), rfMissingInfo);
  EXPECT_EQ(host_.Captions, std::vector<std::string>{"Missing Required Information"});
  EXPECT_FALSE(sheet_.GetModified());
  host_ = {};
  // The flag is still returned for the same product; only the message is held back.
  EXPECT_EQ(Review(true), rfMissingInfo);
  EXPECT_TRUE(host_.Captions.empty());
}

TEST_F(ProductReviewTest, DifferingRatesOpenTheConfirmModeAndTheAnswerIsKept) {
  struct TCase {
    TRatesAnswer Answer;
    const char* Freight;
    // Update writes the rate 4 into Freight, while Keep and WarnAgain leave the 1. WarnAgain alone
    // stores "T", so the question stays open for later.
    const char* Need;
  } cases[] = {{TRatesAnswer::Update, "4", "F"}, {TRatesAnswer::Keep, "1", "F"}, {TRatesAnswer::WarnAgain, "1", "T"}};
  for (const TCase& c : cases) {
    host_ = {};
    host_.Answer = c.Answer;
    Load("red", "10", kRevised - 1);
    EXPECT_EQ(Review(false, &rates_), rfRatesChanged);
    EXPECT_EQ(host_.Captions, std::vector<std::string>{"rates dialog"});
    EXPECT_EQ(host_.Shown.Mode, rmConfirmRates);
    ASSERT_EQ(host_.Shown.Rows.size(), 1u);
    EXPECT_EQ(host_.Shown.Rows[0].Value, "4");
    EXPECT_EQ(host_.Shown.Rows[0].ProductValue, "1");
    // Compared as numbers, so the way the sheet formats the text does not matter.
    EXPECT_EQ(StrToFloat(Field("Freight")), StrToFloat(c.Freight));
    EXPECT_EQ(Field("stdNeedRatesReview"), c.Need);
    EXPECT_TRUE(sheet_.GetModified());
  }
}

TEST_F(ProductReviewTest, ALockedProductIsReviewedSilentlyAndOneGoneFromTheMasterIsObsolete) {
  // Status 1 is Locked. All three conditions hold at once and their flags are combined, yet no
  // question is asked and Freight keeps its 1 in spite of the differing rate.
  Load("", "12", kRevised + 1, 1);
  EXPECT_EQ(Review(false, &rates_), rfMissingInfo | rfMasterRevised | rfRatesChanged);
  EXPECT_TRUE(host_.Captions.empty());
  EXPECT_EQ(Field("Freight"), "1");
  Load("red", "10", kRevised - 1);
  // Load has put the status back to its default 3, so messages appear again. Unlike the missing
  // field message, this one comes up even when the same product is shown.
  EXPECT_EQ(Review(true, nullptr, false), rfNotInMaster);
  EXPECT_EQ(host_.Captions, std::vector<std::string>{"Obsolete Product"});
}

}  // namespace
}  // namespace rv
