/*
 * Builds small quote sheets in memory, renders them into a page-model document and checks the
 * resulting objects by class, order, text and position. A test places controls on a page of
 * sheet_, renders into doc_ and reads the objects back from the page's last layer, where the
 * values go. Controls are placed in pixels and objects are checked in inches, at 96 pixels to the
 * inch. Each render clears doc_ first, so layers and objects taken from an earlier render must not
 * be used after the next one. The last test needs no sheet and checks the geometry and foot text
 * helpers directly.
 */
#include "output/render/SheetRender.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "core/pictures/Pictures.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgLine.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/render/OutputScriptObjects.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// A one-page sheet (8.5 x 11 unless told) built through the model, with a
// background of one box, and helpers to place controls on it.
class RenderFixture : public ::testing::Test {
protected:
  // Leaves one page, index 0, which Place and Data use by default. The environment is filled in
  // through a non-const pointer because env_ gives only const access afterwards.
  void SetUp() override {
    RegisterSheetControlClasses();
    auto env = std::make_shared<SheetEnvironment>();
    env->PictureFolder = root_.path();
    env_ = env;
    sheet_ = std::make_unique<TRVForm>(env_);
    AddPage("Front", 8.5, 11);
  }
  // Adds the page twice, once to the sheet's drawing and once to the sheet itself, which is given
  // the drawing page. Both lists therefore keep the same indexes. A test that wants a sheet page
  // without a drawing page has to call sheet_->AddPage itself.
  TRVPage& AddPage(const std::string& caption, double width, double height) {
    TNgGraphicsPage& g = sheet_->QuoteGraphics().GetPage(sheet_->QuoteGraphics().AddPage());
    g.Width = width;
    g.Height = height;
    g.GetLayer(g.AddLayer("Background")).Add(std::make_unique<TNgBox>(0.5, 0.5, 1, 1));
    return sheet_->AddPage(caption, &g);
  }
  // Creates a control at a pixel rectangle and hands its ownership to the page; the returned
  // reference stays usable while the sheet lives. The field name is set only for types that have
  // RVLink(), and is ignored for the others.
  template <class T>
  T& Place(int left, int top, int width, int height, const std::string& field, int page = 0) {
    auto control = std::make_unique<T>();
    control->Left = left;
    control->Top = top;
    control->Width = width;
    control->Height = height;
    T& raw = *control;
    if constexpr (requires { raw.RVLink(); }) raw.RVLink().SetDataName(field);
    sheet_->GetPage(page).AddControl(std::move(control));
    return raw;
  }
  // Renders the whole sheet without offsets and returns the last layer of one page. The flags need
  // at least one bit above rfBackground; without it no data layer is added and the name check
  // fails.
  TNgGraphicsList& Data(int flags = rfSingleLine, bool markRequired = false, int page = 0) {
    doc_.Clear();
    RenderSheet(*sheet_, doc_, flags, 0, 0, markRequired);
    TNgGraphicsPage& p = doc_.GetPage(page);
    TNgGraphicsList& layer = p.GetLayer(p.LayerCount() - 1);
    EXPECT_EQ(layer.Name(), kDataLayerName);
    return layer;
  }
  template <class T>
  static T& Item(TNgGraphicsList& layer, int index) {
    auto* item = dynamic_cast<T*>(&layer.GetItem(index));
    // Throwing ends the test with the class actually found, instead of going on with a null
    // pointer.
    if (!item) throw std::runtime_error("item " + std::to_string(index) + " is " + layer.GetItem(index).ClassName());
    return *item;
  }
  // A packed JPEG picture of that many pixels.
  static std::string PackedPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before being encoded.
    image.fill(Qt::red);
    TRVPictureInfo info;
    info.ModelNumber = "K-1";
    info.DashCode = "B";
    return PackPicture(info, EncodeJPEG(image));
  }

  test::TempFolder root_;
  std::shared_ptr<const SheetEnvironment> env_;
  std::unique_ptr<TRVForm> sheet_;
  TNgGraphicsDocument doc_;
};

// The edit is placed as it looks after scrolling down by 200 pixels. Its model top is 100 + 200 =
// 300 pixels, or 3.125 inches, and its bottom 324 pixels, or 3.375 inches. Left and right are 96
// and 288 pixels, so 1 and 3 inches.
TEST_F(RenderFixture, ScrolledEditRendersAtItsUnscrolledPlace) {
  TRvcEdit& edit = Place<TRvcEdit>(96, 100, 192, 24, "stdProductName");
  edit.RVLink().SetData("Kettle");
  edit.Alignment = TRvcAlignment::RightJustify;
  edit.Font.SetSize(10);
  edit.Font.Color = clRed;
  sheet_->GetPage(0).ScrollBox().VertScrollPosition = 200;
  TNgGraphicsList& layer = Data();
  ASSERT_EQ(layer.Count(), 1);
  TNgText& t = Item<TNgText>(layer, 0);
  EXPECT_DOUBLE_EQ(t.Left, 1.0);
  EXPECT_DOUBLE_EQ(t.Top, 300.0 / 96);
  EXPECT_DOUBLE_EQ(t.Right, 3.0);
  EXPECT_DOUBLE_EQ(t.Bottom, 324.0 / 96);
  EXPECT_EQ(t.Caption(), "Kettle");
  EXPECT_EQ(t.Font.Size, 10);
  EXPECT_EQ(t.Font.Color, clBlack) << "values print black whatever the edit's colour";
  EXPECT_EQ(t.HorzAlignment, TAlignment::taRightJustify);
  EXPECT_EQ(t.VertAlignment, TVertAlignment::vaBottom);
  EXPECT_EQ(t.Clipping(), TNgTextClipping::tcClip);
  EXPECT_TRUE(t.ScreenWidths);
  EXPECT_FALSE(t.WordWrap);
}

// A memo belongs to the multi-line block.
TEST_F(RenderFixture, MemoEditWrapsFromTheTopAndOffsetsMoveTheDataLayer) {
  // The memo lies at 0, 0, so the left and top of the text are the offsets themselves. RenderSheet
  // is called directly because Data always passes zero offsets.
  TRvcMemoEdit& memo = Place<TRvcMemoEdit>(0, 0, 96, 96, "Notes");
  memo.RVLink().SetData("Two lines of notes");
  doc_.Clear();
  RenderSheet(*sheet_, doc_, rfMultiLine, 0.5, 0.25, false);
  TNgGraphicsList& layer = doc_.GetPage(0).GetLayer(doc_.GetPage(0).LayerCount() - 1);
  ASSERT_EQ(layer.Count(), 1);
  TNgText& t = Item<TNgText>(layer, 0);
  EXPECT_EQ(t.VertAlignment, TVertAlignment::vaTop);
  EXPECT_TRUE(t.WordWrap);
  EXPECT_DOUBLE_EQ(t.Left, 0.5);
  EXPECT_DOUBLE_EQ(t.Top, 0.25);
}

// Required frames and what each kind of control adds beside them.
TEST_F(RenderFixture, RequiredFramesAndEmptyValues) {
  struct Case {
    const char* name;
    bool required, markRequired, bordered;
    const char* value;
    std::vector<std::string> classes;  // the data layer's objects in order
    bool yellow;
  };
  // An empty value makes no text object, so the first case leaves the layer empty. Where a frame
  // is asked for it comes before the text, which is why the box is read at index 0 below.
  const Case cases[] = {
      {"empty edit", false, false, false, "", {}, false},
      {"empty edit, frame", false, true, false, "", {"TNgBox"}, false},
      {"empty required edit, yellow frame", true, true, false, "", {"TNgBox"}, true},
      {"edit with value and frame", false, true, false, "x", {"TNgBox", "TNgText"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a new sheet, since controls left from the previous case would add
    // their own objects to the layer.
    sheet_ = std::make_unique<TRVForm>(env_);
    AddPage("Front", 8.5, 11);
    TRvcEdit& edit = Place<TRvcEdit>(10, 10, 50, 20, "Field");
    edit.RVLink().Required = c.required;
    edit.RVLink().SetData(c.value);
    TNgGraphicsList& layer = Data(rfSingleLine, c.markRequired);
    // A wrong count must stop the test here, because the loop below uses the layer's count to
    // index classes.
    ASSERT_EQ(layer.Count(), static_cast<int>(c.classes.size()));
    for (int i = 0; i < layer.Count(); ++i) EXPECT_EQ(layer.GetItem(i).ClassName(), c.classes[i]);
    if (!c.classes.empty()) {
      TNgBox& box = Item<TNgBox>(layer, 0);
      EXPECT_EQ(box.Fill, c.yellow);
      if (c.yellow) {
        EXPECT_EQ(box.Brush.Color, clYellow);
      }
    }
  }
}

TEST_F(RenderFixture, CheckMarks) {
  struct Case {
    const char* name;
    TRvcCheckType type;
    bool bordered, markRequired;
    const char* value;
    std::vector<std::string> classes;
  };
  // A mark that is off draws no strokes, only its border if it has one. With both a border and the
  // required frame there is still a single box, not two.
  const Case cases[] = {
      {"off, no border", ctCheck, false, false, "", {}},
      {"off, border", ctCheck, true, false, "", {"TNgBox"}},
      {"off, border replaced by the required frame", ctCheck, true, true, "", {"TNgBox"}},
      {"check", ctCheck, false, false, "T", {"TNgSingleLine", "TNgSingleLine"}},
      {"circle", ctCircle, false, false, "T", {"TNgEllipse"}},
      {"strike-through", ctStrikethrough, false, false, "T", {"TNgSingleLine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_ = std::make_unique<TRVForm>(env_);
    AddPage("Front", 8.5, 11);
    // The rectangle is 1 to 1.5 inches across and 1 to 1.25 inches down; the stroke positions
    // below follow from it.
    TRvcDraw& mark = Place<TRvcDraw>(96, 96, 48, 24, "Flag");
    mark.CheckType = c.type;
    mark.Bordered = c.bordered;
    mark.PenColor = clRed;
    mark.PenWidth = 3;
    mark.RVLink().SetData(c.value);
    TNgGraphicsList& layer = Data(rfSingleLine, c.markRequired);
    ASSERT_EQ(layer.Count(), static_cast<int>(c.classes.size()));
    for (int i = 0; i < layer.Count(); ++i) EXPECT_EQ(layer.GetItem(i).ClassName(), c.classes[i]);
    if (c.markRequired) {
      // The link is not marked as required, so the frame is present but has no fill.
      EXPECT_FALSE(Item<TNgBox>(layer, 0).Fill);
    }
    // The count keeps out the check cases that are off, whose layer is empty or holds a single
    // box.
    if (c.type == ctCheck && layer.Count() == 2) {
      TNgSingleLine& a = Item<TNgSingleLine>(layer, 0);
      TNgSingleLine& b = Item<TNgSingleLine>(layer, 1);
      EXPECT_EQ(a.PenColor, clBlack);
      EXPECT_EQ(b.PenColor, clRed);
      // The pen width is given in pixels and becomes inches like the positions: 3 / 96 = 0.03125.
      EXPECT_DOUBLE_EQ(a.PenSize, 3.0 / 96);
      EXPECT_DOUBLE_EQ(a.StartX(), 1.0);
      EXPECT_DOUBLE_EQ(a.StartY(), 1.0);
      // The second stroke runs from the bottom edge, 1 + 24 / 96 = 1.25, back up to the top edge
      // at 1.
      EXPECT_DOUBLE_EQ(b.StartY(), 1.25);
      EXPECT_DOUBLE_EQ(b.EndY(), 1.0);
    }
    if (c.type == ctStrikethrough && layer.Count() == 1) {
      // The line lies at half the height of the mark: 1 + 0.25 / 2 = 1.125.
      EXPECT_DOUBLE_EQ(Item<TNgSingleLine>(layer, 0).StartY(), 1.125);
      EXPECT_EQ(Item<TNgSingleLine>(layer, 0).PenColor, clBlack);
    }
  }
}

TEST_F(RenderFixture, PicturesAreLimitedAndCentred) {
  struct Case {
    double widthInches, heightInches;
    int pixels;  // the square the picture is limited to
  };
  // The 2400 x 1600 picture is reduced to 600 x 400 pixels for the 2 x 1 inch slot and to 1200 x
  // 800 for the 5 x 3 inch slot, so the limit depends on the slot and the proportions are kept.
  for (const Case& c : {Case{2, 1, 600}, Case{5, 3, 1200}}) {
    SCOPED_TRACE(c.pixels);
    sheet_ = std::make_unique<TRVForm>(env_);
    AddPage("Front", 8.5, 11);
    TrvcPicture& slot = Place<TrvcPicture>(0, 0, static_cast<int>(c.widthInches * 96),
                                           static_cast<int>(c.heightInches * 96), "MainPicture");
    slot.RVLink().SetData(PackedPicture(2400, 1600));
    TNgGraphicsList& layer = Data(rfSingleLine | rfPictures);
    ASSERT_EQ(layer.Count(), 1);
    TNgBitmap& b = Item<TNgBitmap>(layer, 0);
    EXPECT_EQ(b.Picture.Width(), c.pixels);
    EXPECT_EQ(b.Picture.Height(), c.pixels * 2 / 3);
    // 3 : 2 in the slot, as large as fits, centred.
    const double scale = std::min(c.widthInches / 3, c.heightInches / 2);
    // For the 2 x 1 slot the scale is min(2/3, 1/2) = 0.5, giving 1.5 x 1 inches with space left
    // at the sides. For the 5 x 3 slot it is min(5/3, 3/2) = 1.5, giving 4.5 x 3 inches.
    EXPECT_NEAR(b.Width(), 3 * scale, 1e-9);
    EXPECT_NEAR(b.Height(), 2 * scale, 1e-9);
    EXPECT_NEAR(b.Left + b.Width() / 2, c.widthInches / 2, 1e-9);
    EXPECT_NEAR(b.Top + b.Height() / 2, c.heightInches / 2, 1e-9);
    // The model number and dash code come from the information packed with the picture, the last
    // part from the slot's data name.
    EXPECT_EQ(b.Description, "K-1 (B) - MainPicture");
  }
}

TEST_F(RenderFixture, PicturesNeedTheirFlagAndUnreadableOnesAreLeftOut) {
  TrvcPicture& slot = Place<TrvcPicture>(0, 0, 96, 96, "MainPicture");
  // This picture can be decoded, so the empty layer that follows is due to the missing flag and
  // not to the data.
  slot.RVLink().SetData(PackedPicture(40, 40));
  EXPECT_EQ(Data(rfSingleLine | rfMultiLine).Count(), 0) << "no pictures without their flag";
  slot.RVLink().SetData("not a picture");
  EXPECT_EQ(Data(rfSingleLine | rfPictures).Count(), 0);
  // A header naming a file outside the picture folder is refused.
  TRVPictureInfo info;
  info.ModelNumber = "K-1";
  info.RelativeName = "../../etc/passwd";
  slot.RVLink().SetData(PackPicture(info, ""));
  EXPECT_EQ(Data(rfSingleLine | rfPictures).Count(), 0);
  // The frame does not depend on the picture: the one object counted is the box, drawn although
  // the slot has nothing to show.
  EXPECT_EQ(Data(rfSingleLine | rfPictures, true).Count(), 1) << "the required frame stays";
}

TEST_F(RenderFixture, PicturePrefixOnSheetsThatAskForTheCode) {
  sheet_->QuoteInfo().FileName = "kwx_Retail";
  Place<TRvcEdit>(0, 200, 96, 20, "UPCorEAN").RVLink().SetData(" 0614141000012 ");
  Place<TrvcPicture>(0, 0, 96, 96, "MainPicture").RVLink().SetData(PackedPicture(40, 40));
  // Called once the file name is set and both controls are in place, as the description checked
  // below depends on all of them.
  sheet_->PrepareAfterLoad(false, false);
  TNgGraphicsList& layer = Data(rfSingleLine | rfPictures);
  // The picture was placed last and is read as the last object. The exact count is left open, as
  // only the picture's description matters here.
  ASSERT_GE(layer.Count(), 2);
  // The code is trimmed of its blanks before it leads the description.
  EXPECT_EQ(Item<TNgBitmap>(layer, layer.Count() - 1).Description, "0614141000012 - K-1 (B) - MainPicture");
}

TEST_F(RenderFixture, SingleAndMultiLinePasses) {
  Place<TRvcEdit>(0, 0, 96, 20, "A").RVLink().SetData("single");
  TRvcEdit& multi = Place<TRvcEdit>(0, 40, 96, 20, "B");
  // Moves an ordinary edit into the multi-line block, so the pass a control belongs to is not
  // settled by its class alone.
  multi.SetMultilineControl(true);
  multi.RVLink().SetData("multi");
  TRvcEdit& hidden = Place<TRvcEdit>(0, 80, 96, 20, "C");
  hidden.RVLink().SetData("hidden");
  hidden.Visible = false;
  struct Case {
    int flags;
    std::vector<std::string> captions;
  };
  // The hidden edit is missing from every list, whatever the flags. With both flags the
  // single-line text comes first, which is also the order of placement, so this case does not tell
  // the two orders apart.
  for (const Case& c : {Case{rfSingleLine, {"single"}}, Case{rfMultiLine, {"multi"}},
                        Case{rfSingleLine | rfMultiLine, {"single", "multi"}}}) {
    SCOPED_TRACE(c.flags);
    TNgGraphicsList& layer = Data(c.flags);
    ASSERT_EQ(layer.Count(), static_cast<int>(c.captions.size()));
    for (int i = 0; i < layer.Count(); ++i) EXPECT_EQ(Item<TNgText>(layer, i).Caption(), c.captions[i]);
  }
}

TEST_F(RenderFixture, GridFrameAndData) {
  // The height is a 20-pixel header, two rows of 25 pixels and 10 pixels left over, too few for a
  // third row. Five rows exist, but only two are visible and rendered.
  TrvcGrid& grid = Place<TrvcGrid>(96, 192, 3 * 96, 20 + 25 * 2 + 10, "");
  grid.SetNumRows(5);
  TrvcColumnHdrs& h = grid.RVColumnHdrs();
  // A new grid already has one column with an edit in it; the two added below make three.
  static_cast<TRvcEdit*>(h.GetColumnControl(0))->RVLink().SetDataName("Qty");
  h.SetColumnWidth(0, 96);
  // The caption holds a backslash and the letter n, not a line break. Rendering turns the pair
  // into a carriage return and line feed.
  h.SetColumnCaption(0, "Unit\\nQty");
  auto mark = std::make_unique<TRvcDraw>();
  mark->RVLink().SetDataName("Ok");
  h.SetColumnWidth(h.AddColumn(std::move(mark)), 96);
  auto price = std::make_unique<TRvcEdit>();
  price->RVLink().SetDataName("Price");
  price->Alignment = TRvcAlignment::Center;
  h.SetColumnWidth(h.AddColumn(std::move(price)), 96);
  grid.HeaderHeight = 20;
  // A row takes one pixel more than this, for its line: the row lines lie 20 and 45 pixels below
  // the top of the grid.
  grid.DefaultRowHeight = 24;
  grid.PrepareColumns();
  grid.GetCellLink(0, 0)->SetData(" 12 ");
  grid.GetCellLink(1, 0)->SetData("T");
  grid.GetCellLink(2, 1)->SetData("9.50");
  // Cell links are addressed by column, then row, so this is the price column in the fourth row.
  grid.GetCellLink(2, 3)->SetData("beyond the visible rows");

  doc_.Clear();
  RenderSheet(*sheet_, doc_, rfBackground, 0, 0, false);
  ASSERT_EQ(doc_.GetPage(0).LayerCount(), 1) << "no data layer for the background alone";
  TNgGraphicsList& back = doc_.GetPage(0).GetLayer(0);
  // The sheet's own box, the frame, three headings, two inner lines, two row lines.
  std::vector<std::string> classes;
  for (int i = 0; i < back.Count(); ++i) classes.push_back(back.GetItem(i).ClassName());
  EXPECT_EQ(classes, (std::vector<std::string>{"TNgBox", "TNgBox", "TNgText", "TNgSingleLine", "TNgText",
                                               "TNgSingleLine", "TNgText", "TNgSingleLine", "TNgSingleLine"}));
  TNgBox& frame = Item<TNgBox>(back, 1);
  EXPECT_DOUBLE_EQ(frame.Left, 1);
  EXPECT_DOUBLE_EQ(frame.Top, 2);
  EXPECT_DOUBLE_EQ(frame.Right, 4);
  EXPECT_EQ(Item<TNgText>(back, 2).Caption(), "Unit\r\nQty");
  EXPECT_DOUBLE_EQ(Item<TNgText>(back, 2).Bottom, 2 + 20.0 / 96);
  EXPECT_DOUBLE_EQ(Item<TNgSingleLine>(back, 3).StartX(), 2);
  EXPECT_DOUBLE_EQ(Item<TNgSingleLine>(back, 7).StartY(), 2 + 20.0 / 96) << "the first row line lies on the header";
  EXPECT_DOUBLE_EQ(Item<TNgSingleLine>(back, 8).StartY(), 2 + 45.0 / 96);

  // Data clears doc_ and renders again, so back and frame must not be used from here on.
  TNgGraphicsList& layer = Data(rfSingleLine);
  ASSERT_EQ(layer.Count(), 2) << "the check-mark column renders nothing";
  TNgText& qty = Item<TNgText>(layer, 0);
  EXPECT_EQ(qty.Caption(), "12");
  EXPECT_DOUBLE_EQ(qty.Top, 2 + 20.0 / 96);
  EXPECT_DOUBLE_EQ(qty.Bottom, 2 + 45.0 / 96);
  TNgText& cost = Item<TNgText>(layer, 1);
  EXPECT_EQ(cost.Caption(), "9.50");
  // The third column starts after two columns of 96 pixels: 1 + 1 + 1 = 3 inches. Its centring
  // comes from the column's own edit.
  EXPECT_DOUBLE_EQ(cost.Left, 3);
  EXPECT_DOUBLE_EQ(cost.Top, 2 + 45.0 / 96);
  EXPECT_EQ(cost.HorzAlignment, TAlignment::taCenter);
}

TEST_F(RenderFixture, AddressGrid) {
  TrvcAddressGrid& grid = Place<TrvcAddressGrid>(96, 96, 288, 48, "");
  grid.LabelWidth = 96;
  // The 48-pixel height is shared by two fields, so row 0 ends at 96 + 24 = 120 pixels, or 1.25
  // inches. The second field has no label and gets a row line but no label text.
  grid.CompanyFields.AddField("Company", "CompanyName", 40, "", "");
  grid.CompanyFields.AddField("", "Street", 40, "", "");
  grid.SetCellText(1, 0, "Acme Ltd");
  doc_.Clear();
  RenderSheet(*sheet_, doc_, rfBackground | rfSingleLine, 0, 0, false);
  TNgGraphicsList& back = doc_.GetPage(0).GetLayer(0);
  // The sheet's box, the frame, the label line, row 0's line and label, row 1's line.
  ASSERT_EQ(back.Count(), 6);
  TNgText& label = Item<TNgText>(back, 4);
  EXPECT_EQ(label.Caption(), "Company:");
  // The label column ends at 1 + 96 / 96 = 2 inches, and the text stops 0.05 inch short of it.
  EXPECT_DOUBLE_EQ(label.Right, 2 - 0.05);
  EXPECT_DOUBLE_EQ(label.Bottom, 1.25);
  EXPECT_EQ(label.HorzAlignment, TAlignment::taRightJustify);
  TNgGraphicsList& data = doc_.GetPage(0).GetLayer(1);
  // The street has no text, so only the company's cell makes an object.
  ASSERT_EQ(data.Count(), 1);
  TNgText& value = Item<TNgText>(data, 0);
  EXPECT_EQ(value.Caption(), "Acme Ltd");
  // The value starts 98 pixels from the grid's left edge, two more than the label width, plus the
  // same 0.05 inch margin.
  EXPECT_DOUBLE_EQ(value.Left, 98.0 / 96 + 1 + 0.05);
}

TEST_F(RenderFixture, DataLayersOnEveryPageAndMissingPagesTakeTheSheetPageSize) {
  TRVPage& landscape = AddPage("Back", 11, 8.5);
  // A page the drawing lacks gets the size of its sheet page.
  TNgGraphicsPage wide;
  wide.Width = 14;
  wide.Height = 8.5;
  // Only the sheet gets this page, so it has three pages while its drawing has two.
  sheet_->AddPage("Legal", &wide);
  (void)landscape;
  doc_.Clear();
  // Without rfBackground the cleared document has no pages at all, so all three are appended, each
  // with the size of its sheet page.
  RenderSheet(*sheet_, doc_, rfSingleLine | rfMultiLine, 0, 0, false);
  ASSERT_EQ(doc_.PageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc_.GetPage(i).GetLayer(doc_.GetPage(i).LayerCount() - 1).Name(), "Data");
  EXPECT_DOUBLE_EQ(doc_.GetPage(2).Width, 14);
  EXPECT_DOUBLE_EQ(doc_.GetPage(2).Height, 8.5);

  doc_.Clear();
  RenderSheet(*sheet_, doc_, rfBackground, 0, 0, false);
  ASSERT_EQ(doc_.PageCount(), 2) << "the background is the sheet's drawing";
  EXPECT_DOUBLE_EQ(doc_.GetPage(1).Width, 11);
  EXPECT_DOUBLE_EQ(doc_.GetPage(1).Height, 8.5);
}

TEST_F(RenderFixture, OutputScriptAnswersPerPage) {
  TRvcEdit& edit = Place<TRvcEdit>(0, 0, 96, 20, "stdProductName");
  // The script below refers to the edit by this name, so it is set before the names are declared.
  edit.Name = "edName";
  edit.RVLink().SetData("Kettle");
  Place<TRvcEdit>(0, 40, 96, 20, "Other").RVLink().SetData("as stored");
  TRVOutputScripter scripter;
  DeclareOutputScriptNames(scripter, *sheet_);
  // Page routines are numbered from 0. For the first edit the answer is the upper-case value, a
  // blank and the edit's left position, \"KETTLE 0\". For the other edit Handled is not set, so
  // its stored value is put out.
  scripter.Compile(
      "Sub OnGetData_Page0\n"
      "  If CtrlType = \"TRvcEdit\" And DataLink.DataName = \"stdProductName\" Then\n"
      "    szData = UCase(DataLink.Data) & \" \" & edName.Left\n"
      "    Handled = True\n"
      "  End If\n"
      "End Sub\n",
      TCalcCompileOptions{nullptr, true, true});
  doc_.Clear();
  RenderSheet(*sheet_, doc_, rfSingleLine, 0, 0, false, &scripter);
  TNgGraphicsList& layer = doc_.GetPage(0).GetLayer(doc_.GetPage(0).LayerCount() - 1);
  ASSERT_EQ(layer.Count(), 2);
  EXPECT_EQ(Item<TNgText>(layer, 0).Caption(), "KETTLE 0");
  EXPECT_EQ(Item<TNgText>(layer, 1).Caption(), "as stored");

  TRVOutputScripter failing;
  // The script compiles and fails only when it runs: Compile stands outside the check, so an error
  // there would fail the test.
  failing.Compile("Sub OnGetData_Page0\n  Dim x\n  x = 1 / 0\nEnd Sub\n",
                  TCalcCompileOptions{nullptr, true, true});
  doc_.Clear();
  EXPECT_THROW(RenderSheet(*sheet_, doc_, rfSingleLine, 0, 0, false, &failing), std::exception);
}

TEST(RenderGeometry, FitRectAndFootText) {
  // The rectangle is 2 wide and 1 high, so a square gets side 1 and is moved in by (2 - 1) / 2 =
  // 0.5 on the left and right.
  const TNgRect r = FitRectKeepAspect(TNgRect{1, 1, 3, 2}, 300, 300);
  EXPECT_DOUBLE_EQ(r.Left, 1.5);
  EXPECT_DOUBLE_EQ(r.Right, 2.5);
  EXPECT_DOUBLE_EQ(r.Top, 1);
  EXPECT_DOUBLE_EQ(r.Bottom, 2);

  TNgGraphicsPage page;
  page.AddLayer("Background");
  page.GetLayer(0).Add(std::make_unique<TNgBox>(1, 1, 4, 5));
  AddPageFootText(page, "");
  EXPECT_EQ(page.GetLayer(0).Count(), 1);
  AddPageFootText(page, "Printed by the demo");
  // The text is added to the existing layer after the box, hence index 1. A cast to a reference
  // throws if the object is of another class.
  auto& t = dynamic_cast<TNgText&>(page.GetLayer(0).GetItem(1));
  // The line is 12 points high, twice the font size: 11 - 12 / 72 = 10.833. It starts at the left
  // edge of the box and ends 0.1 inch past its right edge.
  EXPECT_NEAR(t.Top, 10.833, 0.001);
  EXPECT_DOUBLE_EQ(t.Bottom, 11);
  EXPECT_DOUBLE_EQ(t.Left, 1);
  EXPECT_NEAR(t.Right, 4.1, 1e-9);
  EXPECT_EQ(t.Font.Size, 6);
  EXPECT_EQ(t.Font.Name, "Arial");
  EXPECT_EQ(t.VertAlignment, TVertAlignment::vaBottom);
}

}  // namespace
}  // namespace rv
