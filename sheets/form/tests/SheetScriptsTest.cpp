// What a loaded sheet's own calc blocks reach through the sheet: RVForm
// (its controls and fields) and the folder pictures are saved in.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "core/data/PictureInfo.h"
#include "core/pictures/Pictures.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::LoadedSheet;

// Replaces the whole text of a block. The name must be one the sheet already has, because the
// index found goes straight to GetBlock.
void SetBlock(TRVForm& sheet, const char* block, const std::string& text) {
  TRVCalcBlockList& blocks = sheet.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf(block)).SetText(text);
}

TEST(SheetScripts, RVFormIsTheSheetItself) {
  auto sheet = LoadedSheet(nullptr, [](TRVForm& s) {
    test::DesignSheet(s);
    // Each statement takes a different way through RVForm: reading a control's property by its
    // dotted path, calling a method that changes a link, and writing data through a link object.
    SetBlock(s, "ForwardCalcs",
             "Q.Note = RVForm.GetControlProperty(\"edSupplier\", \"RVLink.DataName\")\r\n"
             "RVForm.SetRequired \"Supplier\", False\r\n"
             "RVForm.Link(\"Price\", 0).Data = \"7.25\"");
  });
  sheet->RunCalcBlock("ForwardCalcs", false);
  TRVControlLinkList& links = sheet->GetLinks();
  // The path RVLink.DataName on edSupplier yields the field's name, not its content, so Note
  // receives the word Supplier.
  EXPECT_EQ(links.GetData("Note", 0), "Supplier");
  EXPECT_FALSE(links.FindLink("Supplier", 0)->Required);
  EXPECT_EQ(links.GetData("Price", 0), "7.25");
}

// A master row whose picture field holds a packed JPEG.
class SheetPictures : public ::testing::Test {
protected:
  void SetUp() override {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 90));
    // The encoded bytes are kept so that the saved file can be compared with them.
    jpeg = EncodeJPEG(image, 90);
    TRVPictureInfo info;
    info.FoundStep = 1;
    master.AddColumn(test::kTable, "Pic", dtString);
    master.AddRow({"M-100", "A", PackPicture(info, jpeg)});
    env->PictureFolder = pictures.path();
  }
  // The sheet with the block (one the main block does not run), its
  // master data given to the scripts.
  std::unique_ptr<TRVForm> Sheet(void (*design)(TRVForm&)) {
    auto sheet = LoadedSheet(env, design);
    // The scripts read this data as M. The sheet is given a pointer to the fixture's grid, which
    // outlives the sheets made inside a test.
    sheet->ApplyTranslations(&master, false);
    return sheet;
  }

  test::TempFolder pictures{"rvsheetpics"};
  std::shared_ptr<SheetEnvironment> env = std::make_shared<SheetEnvironment>();
  TRVProductDataGrid master;
  std::string jpeg;
};

TEST_F(SheetPictures, SavedBelowThePictureRoot) {
  auto sheet = Sheet([](TRVForm& s) {
    test::DesignSheet(s);
    // Nothing in the test creates the folder "saved", so saving has to create it below the root.
    SetBlock(s, "ReverseCalcs", "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"saved/front.jpg\", 0");
  });
  sheet->RunCalcBlock("ReverseCalcs", false);
  std::ifstream in(pictures / "saved/front.jpg", std::ios::binary);
  // The file must match byte for byte: the packed JPEG is written as it is, not decoded and
  // encoded again.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), jpeg);
}

TEST_F(SheetPictures, NamesOutsideThePictureRootAndSheetsWithoutOneAreRefused) {
  auto escape = Sheet([](TRVForm& s) {
    test::DesignSheet(s);
    SetBlock(s, "ReverseCalcs", "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"../escape.jpg\", 0");
  });
  EXPECT_THROW(escape->RunCalcBlock("ReverseCalcs", false), ERVScriptError);
  // The relative name would land beside the picture folder, so that is where the test looks to see
  // that nothing was written before the error.
  EXPECT_FALSE(fs::exists(fs::path(pictures.path()).parent_path() / "escape.jpg"));

  // The environment is shared with the sheets, and the next one is loaded with no picture folder.
  // Its file name is a plain one, so the refusal can only come from the empty folder.
  env->PictureFolder.clear();
  auto none = Sheet([](TRVForm& s) {
    test::DesignSheet(s);
    SetBlock(s, "ReverseCalcs", "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"front.jpg\", 0");
  });
  EXPECT_THROW(none->RunCalcBlock("ReverseCalcs", false), ERVScriptError);
}

}  // namespace
}  // namespace rv
