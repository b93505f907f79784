/*
 * Runs the PDF job on a small two-page sheet and a product grid, then inspects the files it
 * leaves. Execute takes the sheet, the grid, a path and option bits; it fills the sheet product by
 * product, calls the progress and product callbacks on the way, and returns an empty string on
 * success or a message on refusal. Most checks go through outside tools such as qpdf, pdfimages
 * and pdftotext, so they hold for the written file. A change to the sheet's controls or scripts is
 * followed by PrepareAfterLoad before the job runs.
 */
#include "output/pdf/RVPDFJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgShape.h"
#include "output/pdf/tests/PdfTestFiles.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVPictureHolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using test::Tool;

// A sheet of two pages ("Front" with the product's name, "Back" with its
// model number) over a background box, and a product grid.
class PdfJob : public ::testing::Test {
protected:
  // Builds the sheet from the bottom up: a graphics page with its background layer, the sheet page
  // over it, then the controls with their data links. PrepareAfterLoad comes last, once the links
  // are in place.
  void SetUp() override {
    RegisterSheetControlClasses();
    sheet.QuoteInfo().MainTable = "Products";
    for (const char* caption : {"Front", "Back"}) {
      TNgGraphicsPage& g = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
      g.GetLayer(g.AddLayer("Background")).Add(std::make_unique<TNgBox>(0.5, 0.5, 8, 10.5));
      TRVPage& page = sheet.AddPage(caption, &g);
      auto edit = std::make_unique<TRvcEdit>();
      edit->Left = 96;
      edit->Top = 96;
      edit->Width = 400;
      edit->Height = 24;
      edit->RVLink().SetDataName(page.Caption == "Front" ? "stdProductName" : "ModelNumber");
      page.AddControl(std::move(edit));
    }
    auto weight = std::make_unique<TRvcEdit>();
    // A float field on the second page. The grid has no such column until the test of field types
    // adds one as a string.
    weight->RVLink().SetDataName("Weight");
    weight->RVLink().SetDataType(dtFloat);
    sheet.GetPage(1).AddControl(std::move(weight));
    products.AddColumn("Products", "stdProductName", dtString);
    sheet.PrepareAfterLoad(true, false);
  }
  void AddProduct(const std::string& model, const std::string& dash, const std::string& name) {
    // The grid sorts by model number, so the new row need not be the last one; the name goes to
    // the row AddKeyRow returns. A row number kept from an earlier call may be out of date after
    // the next product.
    const int row = products.AddKeyRow(model, dash, false);
    products.SetCell(products.IndexOfColumn("Products", "stdProductName"), row, name);
  }
  // A picture slot 2 by 1 inches on the first page and the grid's column
  // it shows.
  int AddPictureSlot() {
    auto slot = std::make_unique<TrvcPicture>();
    slot->Left = 96, slot->Top = 300, slot->Width = 192, slot->Height = 96;
    slot->RVLink().SetDataName("MainPicture");
    slot->RVLink().SetDataTable("Picture");
    sheet.GetPage(0).AddControl(std::move(slot));
    // SetUp has already prepared the sheet without this control, so it is prepared again.
    sheet.PrepareAfterLoad(true, false);
    return products.AddPictureColumn("MainPicture");
  }
  // Throws when qpdf prints no number, which fails the test instead of giving a false count.
  static int Pages(const std::string& path) { return std::stoi(Tool("qpdf --show-npages", path)); }
  static void CheckClean(const std::string& path) {
    const std::string check = Tool("qpdf --check", path);
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  }
  // Reads the outline titles in file order by searching the JSON text. A title ends at the next
  // quote, so this suits titles that contain none.
  static std::vector<std::string> Titles(const std::string& path) {
    const std::string json = Tool("qpdf --json --json-key=outlines", path);
    std::vector<std::string> titles;
    for (std::size_t at = json.find("\"title\": \""); at != std::string::npos; at = json.find("\"title\": \"", at + 1)) {
      // The search text is 10 characters long, its closing quote included, so this is the title's
      // first character.
      const std::size_t from = at + 10;
      titles.push_back(json.substr(from, json.find('"', from) - from));
    }
    return titles;
  }

  test::TempFolder folder;
  TRVForm sheet;
  TRVProductDataGrid products;
  TRVPDFJob job;
};

TEST_F(PdfJob, OneFileWithSharedBackgroundsTitlesAndProgress) {
  AddProduct("RVD-100", "A", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  AddProduct("RVD-300", "B", "Mixer");
  std::vector<int> percents;
  std::vector<std::string> texts, events;
  // The bool is the flag to go on. Leaving it untouched lets the job run to the end.
  job.OnProgress = [&](TRVPDFJob&, const std::string& text, bool&, int percent) {
    texts.push_back(text);
    percents.push_back(percent);
  };
  job.OnBeforeProduct = [&](TRVPDFJob& j, const std::string& model, const std::string&) {
    // The document exists only while the job runs: callbacks may use it, and after Execute it is
    // null again.
    EXPECT_NE(j.Document, nullptr);
    events.push_back("before " + model);
  };
  job.OnAfterProduct = [&](TRVPDFJob&, const std::string& model, const std::string&) { events.push_back("after " + model); };
  const std::string path = folder / "quote.pdf";
  EXPECT_EQ(job.Execute(sheet, products, path, pdoPictures), "");
  EXPECT_EQ(job.Document, nullptr);
  CheckClean(path);
  EXPECT_EQ(Pages(path), 6);
  // Rounded to the nearest: two of three products is 66.7 and gives 67.
  EXPECT_EQ(percents, (std::vector<int>{33, 67, 100}));
  EXPECT_EQ(texts, (std::vector<std::string>{"RVD-100 (A) Kettle", "RVD-200 Toaster", "RVD-300 (B) Mixer"}));
  EXPECT_EQ(events.size(), 6u);
  // A product's first page takes the product's title, with the dash in brackets only when there is
  // one; its second page keeps the caption.
  EXPECT_EQ(Titles(path), (std::vector<std::string>{"RVD-100 (A) Kettle", "Back", "RVD-200 Toaster", "Back",
                                                    "RVD-300 (B) Mixer", "Back"}));
  // The two backgrounds are objects 2 and 3; every page lists its own first.
  const std::string json = Tool("qpdf --json --json-key=pages", path);
  // The comma after the reference matches an entry that has another behind it, as a background
  // listed before the page's own contents has. Three products give three uses of each.
  for (const char* ref : {"\"2 0 R\",", "\"3 0 R\","}) {
    std::size_t n = 0;
    for (std::size_t at = json.find(ref); at != std::string::npos; at = json.find(ref, at + 1)) ++n;
    EXPECT_EQ(n, 3u) << ref << json;
  }
  const std::string text = Tool("pdftotext", path, "-");
  for (const char* value : {"Kettle", "Toaster", "Mixer", "RVD-300"}) EXPECT_NE(text.find(value), std::string::npos);
}

TEST_F(PdfJob, FilePerProduct) {
  AddProduct("RVD-100", "A", "Kettle");
  // A dash of one blank counts as none: the file name below has no brackets.
  AddProduct("RVD-200", " ", "Toaster");
  // Characters with a meaning in paths become underscores, so "../a/b:c*?" turns into ".._a_b_c__"
  // and the file stays in the out folder.
  AddProduct("../a/b:c*?", "<x>", "Hostile");
  std::vector<int> percents;
  job.OnProgress = [&](TRVPDFJob&, const std::string&, bool&, int percent) { percents.push_back(percent); };
  const std::string path = folder / "out/quote.pdf";
  EXPECT_EQ(job.Execute(sheet, products, path, pdoFilePerProduct), "");
  EXPECT_FALSE(fs::exists(path)) << "several products never write the name itself";
  // In the grid's order (it sorts by model number).
  const std::vector<std::string> expected{folder / "out/quote_.._a_b_c__ (_x_).pdf",
                                          folder / "out/quote_RVD-100 (A).pdf", folder / "out/quote_RVD-200.pdf"};
  EXPECT_EQ(job.FilesWritten(), expected);
  for (const std::string& file : expected) {
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(Pages(file), 2);
  }
  // Exactly the three expected files: nothing temporary remains and nothing was written under
  // another name.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 3);
  EXPECT_EQ(percents, (std::vector<int>{33, 67, 100})) << "each file reports its row in the whole grid";
  EXPECT_EQ(Titles(expected[2]), (std::vector<std::string>{"RVD-200 Toaster", "Back"}));

  // One product: the name itself.
  products.ClearRows();
  AddProduct("RVD-100", "A", "Kettle");
  const std::string single = folder / "single.pdf";
  job.Execute(sheet, products, single, pdoFilePerProduct);
  // The list holds the last run's files only; the three from the run before are gone.
  EXPECT_EQ(job.FilesWritten(), std::vector<std::string>{single});
  EXPECT_EQ(Pages(single), 2);
}

TEST_F(PdfJob, EmbeddedProductData) {
  AddProduct("RVD-100", "A", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  struct Case {
    const char* name;
    bool oneProduct;
    std::uint8_t options;
    bool kettle, toaster;
  };
  // The last case empties the grid down to one product, so it has to stay last.
  const Case cases[] = {
      {"all rows", false, pdoEmbedXML, true, true},
      {"one file per product holds its row", false, pdoEmbedXML | pdoFilePerProduct, false, true},
      {"one product with a file of its own", true, pdoEmbedXML | pdoFilePerProduct, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.oneProduct) {
      products.ClearRows();
      AddProduct("RVD-100", "A", "Kettle");
    }
    job.Execute(sheet, products, folder / "data.pdf", c.options);
    // With a file per product this is the file of RVD-200, the last in the grid's order, hence
    // only Toaster in the second case.
    const std::string file = job.FilesWritten().back();
    CheckClean(file);
    const std::string xml = test::EmbeddedXML(file, folder / "data.xml");
    EXPECT_EQ(xml.find("Kettle") != std::string::npos, c.kettle) << xml;
    EXPECT_EQ(xml.find("Toaster") != std::string::npos, c.toaster) << xml;
  }
  job.Execute(sheet, products, folder / "plain.pdf", 0);
  EXPECT_EQ(test::ReadFileBytes(folder / "plain.pdf").find("%NORVANE XML"), std::string::npos);
}

TEST_F(PdfJob, EmbeddedDataTakesTheTypesOfTheSheetsFields) {
  // A string in the grid but a float in the sheet, and the sheet's type must win in the XML.
  products.AddColumn("Products", "Weight", dtString);
  products.AddColumn("Products", "Extra", dtInteger);
  AddProduct("RVD-100", "A", "Kettle");
  products.SetCell(products.IndexOfColumn("Products", "Weight"), 0, "2.5");
  job.Execute(sheet, products, folder / "typed.pdf", pdoEmbedXML);
  const std::string xml = test::EmbeddedXML(folder / "typed.pdf", folder / "typed.xml");
  EXPECT_NE(xml.find("<Field name=\"Weight\" type=\"float\">2.5</Field>"), std::string::npos) << xml;
  // A column the sheet has no field of keeps its type.
  EXPECT_NE(xml.find("<Field name=\"Extra\" type=\"integer\""), std::string::npos) << xml;
}

TEST_F(PdfJob, CancelCompletesTheFileWithTheProductsDone) {
  AddProduct("RVD-100", "A", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  AddProduct("RVD-300", "", "Mixer");
  // Stops at the third product. Progress is reported before that product's pages are written, so
  // its file ends up with none.
  job.OnProgress = [&](TRVPDFJob&, const std::string& text, bool& cont, int) { cont = text.find("Mixer") == std::string::npos; };
  const std::string path = folder / "cancel.pdf";
  EXPECT_EQ(job.Execute(sheet, products, path, pdoEmbedXML | pdoFilePerProduct), "");
  EXPECT_TRUE(job.Cancelled());
  EXPECT_EQ(job.FilesWritten().size(), 3u) << "the cancelled file is completed too";
  const std::string last = job.FilesWritten().back();
  CheckClean(last);
  EXPECT_EQ(Pages(last), 0);
  EXPECT_EQ(test::ReadFileBytes(last).find("%NORVANE XML"), std::string::npos) << "no data after a cancel";

  job.Execute(sheet, products, path, 0);
  // The same callback stops this run at Mixer as well, now in one file: two products of two pages
  // are kept. The earlier cancel does not carry over, or there would be fewer.
  EXPECT_EQ(Pages(path), 4);
}

TEST_F(PdfJob, AnErrorKeepsTheOlderFile) {
  AddProduct("RVD-100", "A", "Kettle");
  AddProduct("RVD-200", "", "Toaster");
  const std::string path = folder / "keep.pdf";
  { std::ofstream(path) << "older"; }
  // The sheet's script fails while the second product fills it.
  sheet.CalcBlocks().Add("OnSetQuoteData", "If Q.stdProductName = \"Toaster\" Then\r\n  Q.ModelNumber = 1 / 0\r\nEnd If",
                         cdirAll);
  sheet.PrepareAfterLoad(true, false);
  int done = 0;
  job.OnAfterProduct = [&](TRVPDFJob&, const std::string&, const std::string&) { ++done; };
  EXPECT_THROW(job.Execute(sheet, products, path, 0), ERVScriptError);
  EXPECT_EQ(done, 1) << "the first product was written before the script failed";
  EXPECT_EQ(job.Document, nullptr);
  // The old contents survive although one product was already done, so the target may be replaced
  // only after the whole job succeeds.
  EXPECT_EQ(test::ReadFileBytes(path), "older");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST_F(PdfJob, MultiLineSheetsAreRefused) {
  AddProduct("RVD-100", "A", "Kettle");
  sheet.GetPage(0).MultiLineCountY = 3;
  const std::string path = folder / "multi.pdf";
  // The refusal comes back as a message, not an exception, and before a file is created.
  EXPECT_EQ(job.Execute(sheet, products, path, pdoMultiLine), kMultilinePDFMessage);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(job.Execute(sheet, products, path, 0), "") << "without grouping the sheet is written";
  EXPECT_EQ(Pages(path), 2);
}

TEST_F(PdfJob, PicturesOnlyWithTheirOption) {
  const int col = AddPictureSlot();
  AddProduct("RVD-100", "A", "Kettle");
  TRVPictureInfo info;
  info.ModelNumber = "RVD-100";
  // Row 0 is right because the grid has a single product.
  products.SetCell(col, 0, PackPicture(info, EncodeJPEG(test::FilledImage(300, 150, qRgb(200, 0, 0)))));
  struct Case {
    std::uint8_t options;
    int images;
  };
  // Both runs write the same path, so the second also shows that no picture is left from the
  // first.
  for (const Case& c : {Case{pdoPictures, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.options);
    const std::string path = folder / "pictures.pdf";
    job.Execute(sheet, products, path, c.options);
    const std::string list = Tool("pdfimages -list", path);
    int images = 0;
    for (std::size_t at = list.find(" jpeg "); at != std::string::npos; at = list.find(" jpeg ", at + 1)) ++images;
    EXPECT_EQ(images, c.images) << list;
  }
}

TEST_F(PdfJob, APictureSeveralProductsShowIsWrittenOnce) {
  const int col = AddPictureSlot();
  // Whether a picture is shared depends on how many products show it: one use stays inline,
  // repeated use gives one object that the pages refer to.
  struct Case {
    const char* name;
    std::vector<QRgb> pictures;  // one product each
    int width, height;           // the picture's pixels
    bool shared;
  } cases[] = {
      {"one product: inline", {qRgb(200, 0, 0)}, 300, 150, false},
      {"three products, one picture: one image object", {qRgb(200, 0, 0), qRgb(200, 0, 0), qRgb(200, 0, 0)}, 300, 150,
       true},
      {"a picture shrunk to its slot: one image object too", {qRgb(0, 0, 200), qRgb(0, 0, 200)}, 1600, 800, true},
      {"different pictures: each inline", {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200)}, 300, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the rows but keeps the columns, so col stays valid from case to case.
    products.ClearRows();
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
      const std::string model = "RVD-" + std::to_string(100 + i);
      AddProduct(model, "", "Kettle");
      TRVPictureInfo info;
      // The packed cells therefore differ even where the pictures are equal. Sharing has to go by
      // the picture itself, not by the cell's bytes.
      info.ModelNumber = model;  // every product's picture names its product
      products.SetCell(col, products.FindProduct(model, ""),
                       PackPicture(info, EncodeJPEG(test::FilledImage(c.width, c.height, c.pictures[i]))));
    }
    const std::string path = folder / "shared.pdf";
    job.Execute(sheet, products, path, pdoPictures);
    CheckClean(path);
    const std::vector<std::string> objects = test::ImageObjects(path);
    // One entry for each picture drawn, not for each object stored, so a shared picture still
    // counts once per product.
    ASSERT_EQ(objects.size(), c.pictures.size());
    for (const std::string& object : objects) {
      if (c.shared) {
        EXPECT_NE(object, "inline");
        EXPECT_EQ(object, objects[0]) << "every page draws the one object";
      } else {
        EXPECT_EQ(object, "inline");
      }
    }
    // The contents are deflated and read back as they were drawn.
    EXPECT_NE(test::ReadFileBytes(path).find("/Filter /FlateDecode"), std::string::npos);
    EXPECT_NE(Tool("pdftotext", path, "-").find("Kettle"), std::string::npos);
  }
}

TEST_F(PdfJob, LandscapePagesKeepTheirSize) {
  // The size is set on both the graphics page and the sheet page's Background, and only for the
  // second page. 11 by 8.5 inches is 792 by 612 points, while the first page must stay upright.
  sheet.QuoteGraphics().GetPage(1).Width = 11;
  sheet.QuoteGraphics().GetPage(1).Height = 8.5;
  sheet.GetPage(1).Background.Width = 11;
  sheet.GetPage(1).Background.Height = 8.5;
  AddProduct("RVD-100", "A", "Kettle");
  const std::string path = folder / "landscape.pdf";
  job.Execute(sheet, products, path, 0);
  const std::string info = Tool("pdfinfo -f 1 -l 2", path);
  EXPECT_NE(info.find("Page    1 size:  612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  792 x 612 pts"), std::string::npos) << info;
}

}  // namespace
}  // namespace rv
