// Fill Data on a sheet saved and loaded again: every empty field gets a
// value of its kind, the keys, the notes and filled fields stay, and the
// decimal places become 0.
#include "client/ProductTestData.h"

#include <gtest/gtest.h>

#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Builds a control tied to a field of Master_General, the sheet's main table. A size of 0 leaves
// the control's data size as it was made, which the numeric, date, memo and boolean fields use.
template <class T>
T& Add(TRVPage& page, const std::string& field, TRVDataType type, int size = 0) {
  auto control = std::make_unique<T>();
  control->Name = "ed" + field;
  control->RVLink().SetDataName(field);
  control->RVLink().SetDataTable("Master_General");
  control->RVLink().SetDataType(type);
  if (size > 0) control->RVLink().SetDataSize(size);
  // The reference is taken before the move, because control is null afterwards. It lets a caller
  // set more in the same statement, as the bar code type, the option list and the rate name are,
  // and it holds as long as the page keeps the control.
  T& made = *control;
  page.AddControl(std::move(control));
  return made;
}

TEST(ProductTestDataTest, EmptyFieldsGetValuesOfTheirKind) {
  test::TempFolder folder("rvfill");
  {
    // This sheet lives in its own block and is gone before the second one loads, so the test fills
    // a sheet that knows nothing but what the file holds.
    TRVForm sheet;
    sheet.QuoteInfo().MainTable = "Master_General";
    TRVPage& page = sheet.AddPage("Page");
    for (const char* key : {"ModelNumber", "DashCode", "stdNotes"}) Add<TRvcEdit>(page, key, dtString, 20);
    Add<TRvcEdit>(page, "Colour", dtString, 15);
    Add<TRvcBarcodeEdit>(page, "Barcode", dtString, 20).SetBarcodeType(bcEAN);
    Add<TRvcPopupListEdit>(page, "Size", dtString, 10).SetOptionList({"S", "M", "L"});
    Add<TRvcEdit>(page, "CasePack", dtInteger);
    Add<TRvcEdit>(page, "Pallet", dtInt64);
    Add<TRvcFloatEdit>(page, "Weight", dtFloat);
    Add<TRvcFloatEdit>(page, "Freight", dtFloat).RateName = "Sea";
    Add<TRvcFloatEdit>(page, "Price", dtCurrency);
    Add<TRvcEdit>(page, "Ships", dtDateTime);
    Add<TRvcMemoEdit>(page, "Story", dtMemo);
    Add<TRvcEdit>(page, "Flag", dtBoolean);
    Add<TRvcEdit>(page, "stdDecimalPlacesFloat", dtInteger);
    Add<TRvcEdit>(page, "Filled", dtString, 10);
    sheet.SaveToFile(folder / "Fill.rvx", false, true);
  }
  TRVForm sheet;
  sheet.LoadFromFile(folder / "Fill.rvx");
  TRVControlLinkList& links = sheet.GetLinks();
  // Both values go in after loading, so neither field is empty when the fill runs: "kept" must
  // survive, while the 7 must still give way to 0.
  links.SetData("kept", "Filled", 0);
  links.SetData("7", "stdDecimalPlacesFloat", 0);
  // The fixed seed makes mt19937 yield the same numbers in every run, so a failure can be
  // repeated.
  std::mt19937 random(42);
  FillTestData(sheet, random, 46000.0);
  const auto value = [&links](const char* field) { return links.GetData(field, 0); };
  for (const char* key : {"ModelNumber", "DashCode", "stdNotes"}) EXPECT_EQ(value(key), "") << key;
  // The name is repeated while it fits the size of 15: two make 13 characters, a third would make
  // 20.
  EXPECT_EQ(value("Colour"), "Colour Colour");
  const std::string barcode = value("Barcode");
  int digits = 0;
  for (char c : barcode) digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  EXPECT_EQ(digits, 13) << barcode;
  EXPECT_TRUE(value("Size") == "S" || value("Size") == "M" || value("Size") == "L") << value("Size");
  // The integers count up, in the order of the sheet's fields.
  const int pack = std::stoi(value("CasePack")), pallet = std::stoi(value("Pallet"));
  // Either field may come first, so the difference is compared without its sign.
  EXPECT_EQ(std::abs(pack - pallet), 1);
  EXPECT_GE(std::stod(value("Weight")), 0.0);
  EXPECT_LE(std::stod(value("Weight")), 9.9);
  EXPECT_GT(std::stod(value("Freight")), std::min(pack, pallet));
  EXPECT_GT(std::stod(value("Ships")), 46000.0);
  EXPECT_EQ(value("Story").size(), 197u);  // "Story" and 32 more, each after a blank
  EXPECT_EQ(value("Story").rfind("Story Story ", 0), 0u);
  EXPECT_TRUE(value("Flag") == "T" || value("Flag") == "F") << value("Flag");
  EXPECT_EQ(value("stdDecimalPlacesFloat"), "0");
  EXPECT_EQ(value("Filled"), "kept");
}

}  // namespace
}  // namespace rv
