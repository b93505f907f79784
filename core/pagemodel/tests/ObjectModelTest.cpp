// Objects of the page model: geometry, bounds, hit testing, moving, copying
// and the HTML, text-record and description forms.
#include <gtest/gtest.h>

#include "core/base/ListError.h"
#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgText.h"

namespace rv {
namespace {

// Takes the sides in the order left, top, right, bottom. The checks are non-fatal, so one call
// reports every side that differs, but a failure names a line in here and not the caller's.
void ExpectRect(const TNgRect& r, double l, double t, double rt, double b) {
  EXPECT_DOUBLE_EQ(r.Left, l);
  EXPECT_DOUBLE_EQ(r.Top, t);
  EXPECT_DOUBLE_EQ(r.Right, rt);
  EXPECT_DOUBLE_EQ(r.Bottom, b);
}

// Scaling comes before the translation: x is 1 * 2 + 1 = 3 and y is 1 * 3 - 1 = 2. Translating
// first would give 4 and 0, and a rotation of 90 that took effect would change both.
TEST(Geometry, TransformIgnoresRotation) {
  TNgTransform t;
  EXPECT_TRUE(t.IsIdentity());
  t.ScaleX = 2;
  t.ScaleY = 3;
  t.TranslateX = 1;
  t.TranslateY = -1;
  t.Rotation = 90;
  TNgPoint p = t.TransformPoint(1, 1);
  EXPECT_DOUBLE_EQ(p.X, 3);
  EXPECT_DOUBLE_EQ(p.Y, 2);
  t.Reset();
  EXPECT_TRUE(t.IsIdentity());
}

TEST(Geometry, HelpersAndClipOverlap) {
  EXPECT_TRUE(PointInRect(MakePoint(1, 1), MakeRect(1, 1, 2, 2)));
  EXPECT_TRUE(PointInRect(MakePoint(2, 2), MakeRect(1, 1, 2, 2)));
  EXPECT_FALSE(PointInRect(MakePoint(2.001, 2), MakeRect(1, 1, 2, 2)));
  EXPECT_EQ(FormatFixed(3, 1.5), "1.500");
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_TRUE(TextIsTrue("TRUE"));
  EXPECT_FALSE(TextIsTrue("yes"));

  // A null clip rectangle means no clipping, so everything intersects it. Sharing just the corner
  // (2, 2) counts as overlap, while a gap of 0.01 in x is enough to miss even though the y ranges
  // overlap.
  TNgBox box(1, 1, 2, 2);
  EXPECT_TRUE(box.IntersectsRect(nullptr));
  TNgRect touching = MakeRect(2, 2, 3, 3);
  EXPECT_TRUE(box.IntersectsRect(&touching));
  TNgRect apart = MakeRect(2.01, 0, 3, 3);
  EXPECT_FALSE(box.IntersectsRect(&apart));
}

// A TColor holds red in its lowest byte, so 255 is pure red and turns into #FF0000 in HTML. Names
// are read ignoring case, and numbers are accepted as decimal or as hex after a "$". Values such
// as 0xFF000005 need the cast because they exceed a signed 32-bit integer.
TEST(Colors, TextForms) {
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(ColorToString(static_cast<TColor>(0xFF000005)), "clWindow");
  EXPECT_EQ(StringToColor("clred"), clRed);
  EXPECT_EQ(StringToColor("$00123456"), 0x123456);
  EXPECT_EQ(StringToColor("255"), 255);
  EXPECT_EQ(StringToColor("$FF000005"), static_cast<TColor>(0xFF000005));
  EXPECT_THROW(StringToColor("reddish"), EColorError);
  EXPECT_EQ(ColorToHtml(255), "#FF0000");
}

TEST(SingleLine, DerivedDataAndBounds) {
  // The line runs from (3, 1) to (1, 2), so its left point is the end point. Slope is (1 - 2) / (3
  // - 1) = -0.5 and the intercept is 2 + 0.5 * 1 = 2.5. In the bounds, Top is the left point's y
  // and Bottom the right point's, which is why they come out as 2 and 1.
  TNgSingleLine line(3, 1, 1, 2);
  EXPECT_DOUBLE_EQ(line.LeftPoint().X, 1);
  EXPECT_DOUBLE_EQ(line.RightPoint().X, 3);
  EXPECT_DOUBLE_EQ(line.Slope(), -0.5);
  EXPECT_DOUBLE_EQ(line.Intercept(), 2.5);
  ExpectRect(line.GetBoundsRect(), 1, 2, 3, 1);  // Top may exceed Bottom

  // With both x values at 3 the slope would divide by zero; the line reports 1000000 and an
  // intercept of 0 instead.
  line.SetEndPoint(MakePoint(3, 5));  // vertical now
  EXPECT_DOUBLE_EQ(line.Slope(), 1000000);
  EXPECT_DOUBLE_EQ(line.Intercept(), 0);

  line.MoveBy(1, 1);
  EXPECT_DOUBLE_EQ(line.StartY(), 2);
  EXPECT_DOUBLE_EQ(line.EndY(), 6);
  EXPECT_DOUBLE_EQ(line.LeftPoint().X, 4);
}

// The cases bracket the tolerance across the line: 0.015 and 0.019 hit, 0.03 misses. There is no
// such slack along it, as 0.01 past the end already misses.
TEST(SingleLine, HitTest) {
  struct Case {
    double sx, sy, ex, ey, x, y;
    bool hit;
  } cases[] = {
      {1, 1, 3, 1, 2, 1.015, true},   {1, 1, 3, 1, 2, 1.03, false},
      {1, 1, 3, 1, 3.01, 1, false},   {1, 1, 1, 3, 1.019, 2, true},
      {1, 1, 1, 3, 1, 3.5, false},    {1, 1, 3, 3, 2, 2, false},  // sloped: never
  };
  for (const auto& c : cases) {
    TNgSingleLine line(c.sx, c.sy, c.ex, c.ey);
    EXPECT_EQ(line.ContainsPoint(c.x, c.y), c.hit) << c.x << "," << c.y;
  }
}

TEST(Box, SidesCornersAndHitTest) {
  TNgBox box;
  // SetBoundsRect sorts the sides, so 2, 3, 1, 1 is stored as 1, 1, 2, 3. Writing Left and Right
  // directly skips that step, and GetBoundsRect then hands back the reversed pair.
  box.SetBoundsRect(MakeRect(2, 3, 1, 1));
  ExpectRect(box.GetBoundsRect(), 1, 1, 2, 3);
  box.Left = 2;
  box.Right = 1;  // plain fields stay as given
  ExpectRect(box.GetBoundsRect(), 2, 1, 1, 3);

  // Corner sizes are limited to 0 through 1. NaN has a case of its own because it compares false
  // with everything and would slip through a plain range check; it must be stored as 0.
  struct Corner {
    double given, stored;
  } corners[] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}, {std::nan(""), 0}};
  for (const auto& c : corners) {
    box.SetCornerWidth(c.given);
    box.SetCornerHeight(c.given);
    EXPECT_DOUBLE_EQ(box.CornerWidth(), c.stored);
    EXPECT_DOUBLE_EQ(box.CornerHeight(), c.stored);
  }

  TNgBox hit(1, 1, 2, 2);
  EXPECT_TRUE(hit.ContainsPoint(1, 2));
  EXPECT_FALSE(hit.ContainsPoint(0.99, 1.5));
  TNgEllipse ellipse;
  EXPECT_FALSE(ellipse.ContainsPoint(0.5, 0.5));
}

// Each point's x is its index, so the walk can be spelled out as text: "L01" is a line from point
// 0 to point 1. A line uses up one further point and a Bézier three, so these two segments need 1
// + 1 + 3 = 5 points. Closing joins the last point reached to the first: "C40" after the whole
// outline, "C00" when a single point leaves no room for the line. Without points nothing is
// called, not even Close.
TEST(CorelShape, OutlineWalk) {
  struct Case {
    int points;
    bool close;
    std::string expected;
  } cases[] = {
      {4, false, "L01"},         // the Bézier needs four points from P1: stop
      {5, false, "L01B1234"},
      {5, true, "L01B1234C40"},
      {0, true, ""},
      {1, true, "C00"},
  };
  for (const auto& c : cases) {
    TNgCorelShape shape;
    shape.SegmentList.Add(TNgCurveSegment::csLine);
    shape.SegmentList.Add(TNgCurveSegment::csBezier);
    for (int i = 0; i < c.points; ++i) shape.PointList.Add(MakePoint(i, i * 10));
    shape.CloseCurve = c.close;
    // Must be declared before the walker's callbacks, which append to it by reference, and inside
    // the loop so that each case starts with empty text.
    std::string walk;
    auto index = [](const TNgPoint& p) { return std::to_string(static_cast<int>(p.X)); };
    TNgCorelShape::TWalker walker;
    walker.Line = [&](const TNgPoint& a, const TNgPoint& b) { walk += "L" + index(a) + index(b); };
    walker.Bezier = [&](const TNgPoint& a, const TNgPoint& b, const TNgPoint& d, const TNgPoint& e) {
      walk += "B" + index(a) + index(b) + index(d) + index(e);
    };
    walker.Close = [&](const TNgPoint& a, const TNgPoint& b) { walk += "C" + index(a) + index(b); };
    shape.WalkOutline(walker);
    EXPECT_EQ(walk, c.expected) << c.points << " points";
  }
}

TEST(CorelShape, BoundsMovesAndListIndexes) {
  TNgCorelShape shape;
  ExpectRect(shape.GetBoundsRect(), 0, 0, 0, 0);
  shape.PointList.Add(MakePoint(2, 5));
  shape.PointList.Add(MakePoint(1, 7));
  // The points become (3, 4) and (2, 6), so the bounds take their left side from the second point
  // and their top from the first.
  shape.MoveBy(1, -1);
  ExpectRect(shape.GetBoundsRect(), 2, 4, 3, 6);
  EXPECT_THROW(shape.PointList.GetPoint(2), EListError);
  EXPECT_THROW(shape.PointList.SetPoint(-1, MakePoint(0, 0)), EListError);
  EXPECT_THROW(shape.SegmentList.GetSegment(0), EListError);
}

TEST(PolyShape, BoundsCopiesAndMoves) {
  TNgPolyShape group;
  // An empty group reports reversed extremes, which any child with ordinary coordinates replaces
  // when minimum and maximum are taken. Callers have to recognise this as "no bounds"; the page
  // test with an empty group depends on it.
  ExpectRect(group.GetBoundsRect(), 999, 999, -999, -999);
  TNgBox box(1, 2, 3, 4);
  box.Fill = true;
  EXPECT_EQ(group.AddShape(box), 0);
  box.Left = 50;  // the group holds its own copy
  TNgCorelShape outline;
  outline.PointList.Add(MakePoint(0.5, 3));
  outline.PointList.Add(MakePoint(2, 6));
  group.AddShape(outline);
  // The union takes left 0.5 and bottom 6 from the outline, top 2 and right 3 from the box. Had
  // the group kept a reference to the box, its Left of 50 would show up here.
  ExpectRect(group.GetBoundsRect(), 0.5, 2, 3, 6);
  group.MoveBy(1, 1);
  ExpectRect(group.GetBoundsRect(), 1.5, 3, 4, 7);

  // A nested group is copied with its children.
  TNgPolyShape outer;
  outer.AddShape(group);
  TNgPolyShape copy;
  copy.AssignShapes(outer);
  ASSERT_EQ(copy.ShapeCount(), 1);
  // The cast to a reference throws when the copy has the wrong class, so it checks that the nested
  // group is still a group and not just a base object.
  auto& inner = dynamic_cast<TNgPolyShape&>(copy.GetShape(0));
  ASSERT_EQ(inner.ShapeCount(), 2);
  EXPECT_TRUE(dynamic_cast<TNgBox&>(inner.GetShape(0)).Fill);
  EXPECT_THROW(copy.GetShape(1), EListError);
}

TEST(Assign, CopiesEachClassPart) {
  // The fields are set to distinctive values across the box, its brush, its pen and its transform,
  // so that a part left out of Assign shows up below. A new field that should be copied needs a
  // line here and a matching check.
  TNgBox box;
  box.SetBoundsRect(MakeRect(1, 2, 3, 4));
  box.SetCornerWidth(0.5);
  box.CornerType = TNgCornerType::ctHeight;
  box.Brush.Color = clRed;
  box.Fill = true;
  box.Winding = 2;
  box.PenSize = 0.01;
  box.PenColor = clBlue;
  box.Pen.Style = TPenStyle::psDash;
  box.Pen.AddPair(2, 1);
  box.ObjTransform.Rotation = 30;
  box.Smoothing = true;
  int fired = 0;
  box.OnBeforeDraw = [&](TNgGraphicsObject&) { ++fired; };

  auto copy = CopyObject(box);
  auto& b = dynamic_cast<TNgBox&>(*copy);
  ExpectRect(b.GetBoundsRect(), 1, 2, 3, 4);
  EXPECT_DOUBLE_EQ(b.CornerWidth(), 0.5);
  EXPECT_EQ(b.CornerType, TNgCornerType::ctHeight);
  EXPECT_EQ(b.Brush.Color, clRed);
  EXPECT_TRUE(b.Fill);
  EXPECT_EQ(b.Winding, 2);
  EXPECT_DOUBLE_EQ(b.PenSize, 0.01);
  EXPECT_EQ(b.PenColor, clBlue);
  // Fatal on purpose: with an empty pattern, the read of element 0 below would be out of range.
  ASSERT_EQ(b.Pen.Pattern.size(), 1u);
  EXPECT_DOUBLE_EQ(b.Pen.Pattern[0].Dash, 2);
  EXPECT_DOUBLE_EQ(b.ObjTransform.Rotation, 30);
  EXPECT_TRUE(b.Smoothing);
  EXPECT_FALSE(b.OnBeforeDraw);  // events are not copied

  // Only the shared parts cross between classes: a line takes the pen.
  TNgSingleLine line;
  line.Assign(box);
  EXPECT_EQ(line.PenColor, clBlue);
  // The box's sides do not become the line's end points; EndX keeps its initial 0.
  EXPECT_DOUBLE_EQ(line.EndX(), 0);

  // Pairs beyond kMaxPairs are dropped silently, without an exception; 150 calls are enough to
  // pass the limit.
  TNgPenStyle pen;
  for (int i = 0; i < 150; ++i) pen.AddPair(i, i);
  EXPECT_EQ(pen.Pattern.size(), TNgPenStyle::kMaxPairs);
}

TEST(Bitmap, SidesAndMoves) {
  TNgBitmap bitmap;
  bitmap.SetBoundsRect(MakeRect(3, 4, 1, 2));  // as given
  ExpectRect(bitmap.GetBoundsRect(), 3, 4, 1, 2);
  // Width and height move the right and bottom sides and keep Left and Top: 3 + 2 = 5 and 4 + 1 =
  // 5. This also puts the reversed sides in order.
  bitmap.SetWidth(2);
  bitmap.SetHeight(1);
  ExpectRect(bitmap.GetBoundsRect(), 3, 4, 5, 5);
  bitmap.MoveBy(1, 1);
  EXPECT_DOUBLE_EQ(bitmap.Width(), 2);
  EXPECT_DOUBLE_EQ(bitmap.Top, 5);
  EXPECT_EQ(bitmap.Description, "EMBEDDED LOGO");
  // After the move the bitmap spans 4, 5 to 6, 6, so the point lies on its left edge. A TNgBox
  // counts such a point as a hit; a bitmap does not.
  EXPECT_FALSE(bitmap.ContainsPoint(4, 5.5));
}

TEST(CreateObjectLike, EveryCopiedClass) {
  std::vector<std::unique_ptr<TNgGraphicsObject>> objects;
  objects.push_back(std::make_unique<TNgSingleLine>());
  objects.push_back(std::make_unique<TNgText>());
  objects.push_back(std::make_unique<TNgBox>());
  objects.push_back(std::make_unique<TNgEllipse>());
  objects.push_back(std::make_unique<TNgCorelShape>());
  objects.push_back(std::make_unique<TNgBitmap>());
  objects.push_back(std::make_unique<TNgPolyShape>());
  for (const auto& o : objects) {
    auto like = CreateObjectLike(*o);
    // Stops the test before a null result is dereferenced on the next line. A new class that pages
    // should copy belongs in the list above.
    ASSERT_TRUE(like) << o->ClassName();
    EXPECT_EQ(like->ClassName(), o->ClassName());
  }
  TNgLine pen;  // a class the model does not copy
  EXPECT_EQ(CreateObjectLike(pen), nullptr);
}

// The three one-line forms of each object, at 96 pixels per inch.
TEST(ObjectForms, HtmlTextRecordAndDescription) {
  // A line's HTML is a filled strip centred on it: with a pen of 0.02 the top is 0 - 0.01 and the
  // height 0.02. For the vertical line the pen gives the width and left is 2 - 0.005 = 1.995. The
  // strip starts at the smaller y, while the text record keeps the drawing direction, 288 to 96.
  auto redLine = std::make_unique<TNgSingleLine>(0, 0, 1, 0);
  redLine->PenColor = 255;
  redLine->PenSize = 0.02;
  auto vertical = std::make_unique<TNgSingleLine>(2, 3, 2, 1);
  vertical->PenSize = 0.01;
  // A box that is both filled and outlined writes two BX prefixes in its record but one set of
  // coordinates. With neither, the prefixes and the CSS classes vanish and only the position and
  // size remain.
  auto both = std::make_unique<TNgBox>(1, 2, 3, 5);
  both->Fill = true;
  both->Brush.Color = clRed;
  both->PenColor = clBlue;
  auto neither = std::make_unique<TNgBox>(0, 0, 1, 1);
  neither->SetPenStyle(TPenStyle::psClear);
  auto outline = std::make_unique<TNgCorelShape>();
  outline->PointList.Add(MakePoint(0, 0));
  outline->PointList.Add(MakePoint(1, 0));
  outline->SegmentList.Add(TNgCurveSegment::csLine);
  auto text = std::make_unique<TNgText>();
  text->SetBoundsRect(MakeRect(1, 0.5, 3, 1));
  // The record trims the caption and turns its line break into "~", so that it stays on one line.
  // The description keeps the blanks and the break as they are.
  text->SetCaption("  Total\r\nDue ");

  struct Case {
    TNgGraphicsObject* object;
    std::string html, record, description;
  } cases[] = {
      {redLine.get(),
       "<div class=\"SingleLine\" style=\"top:-0.010in; left:0.000in; width:1.000in; "
       "height:0.020in;background-color:#FF0000;\"></div>",
       "L|sx:0|sy:0|ex:96|ey:0", "TNgSingleLine: 0.00, 0.00 - 1.00, 0.00"},
      {vertical.get(),
       "<div class=\"SingleLine\" style=\"top:1.000in; left:1.995in; width:0.010in; "
       "height:2.000in;\"></div>",
       "L|sx:192|sy:288|ex:192|ey:96", "TNgSingleLine: 2.00, 3.00 - 2.00, 1.00"},
      {both.get(),
       "<div class=\"filledBox outlinedBox \" style=\"top:2.000in; left:1.000in; width:2.000in; "
       "height:3.000in;background-color:#FF0000;border-color:#0000FF;\"></div>",
       "BX|fill:true|BX|fill:false|x:96|y:192|w:192|h:288", "TNgBox: 1.00, 2.00 (2.00, 3.00)"},
      {neither.get(),
       "<div class=\"\" style=\"top:0.000in; left:0.000in; width:1.000in; height:1.000in;\"></div>",
       "x:0|y:0|w:96|h:96", "TNgBox: 0.00, 0.00 (1.00, 1.00)"},
      {outline.get(), "<!-- TNgCorelShape -->",
       "L|sx:0|sy:0|ex:96|ey:0\r\nL|sx:96|sy:0|ex:0|ey:0\r\n", "TNgCorelShape"},
      {text.get(), "", "TXT|font:Arial|size:12.0|x:96|y:48|text:Total~Due",
       "TNgText:   Total\r\nDue "},
  };
  TNgScreenResolution screen;  // 96 x 96
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object->ClassName());
    // An empty html text means that the HTML form is not checked for that object, not that it must
    // be empty.
    if (!c.html.empty()) {
      std::vector<std::string> lines;
      c.object->WriteHTML(lines);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.html);
    }
    EXPECT_EQ(c.object->GetTextLine(screen), c.record);
    EXPECT_EQ(c.object->GetDescription(), c.description);
  }
  // The box record uses the vertical resolution, the line the horizontal.
  EXPECT_EQ(both->GetTextLine(TNgScreenResolution{96, 48}),
            "BX|fill:true|BX|fill:false|x:48|y:96|w:96|h:144");
  // One inch at 48 horizontally gives ex:48. Both y values are 0, so this case says nothing about
  // the resolution used for them.
  EXPECT_EQ(redLine->GetTextLine(TNgScreenResolution{48, 96}), "L|sx:0|sy:0|ex:48|ey:0");
}

TEST(Page, BoundsOverVisibleLayers) {
  TNgGraphicsPage page;
  EXPECT_DOUBLE_EQ(page.Width, 8.5);
  EXPECT_DOUBLE_EQ(page.Height, 11);
  ExpectRect(page.GetBoundsRect(), 0, 0, 0, 0);
  // The page adds 0.1 to the right and bottom of what it finds: a box ending at 2, 3 gives 2.1,
  // 3.1. Left and top get no margin. AddLayer trims the blanks around the name.
  page.GetLayer(page.AddLayer("  Background ")).Add(std::make_unique<TNgBox>(1, 1, 2, 3));
  EXPECT_EQ(page.GetLayer(0).Name(), "Background");
  ExpectRect(page.GetBoundsRect(), 1, 1, 2.1, 3.1);

  TNgGraphicsList& hidden = page.GetLayer(page.AddLayer("Hidden"));
  hidden.Add(std::make_unique<TNgBox>(0, 0, 9, 9));
  hidden.Visible = false;
  ExpectRect(page.GetBoundsRect(), 1, 1, 2.1, 3.1);

  // An empty group's bounds do not count as something found.
  TNgGraphicsPage groupOnly;
  // Counting the group's 999 and -999 would leak reversed bounds into the page, so the result has
  // to be the same as for a page without objects.
  groupOnly.GetLayer(groupOnly.AddLayer("G")).Add(std::make_unique<TNgPolyShape>());
  ExpectRect(groupOnly.GetBoundsRect(), 0, 0, 0, 0);
}

TEST(Page, CopyMakesLayersVisibleAndCopiesObjects) {
  TNgGraphicsDocument doc;
  doc.GridWidth = 0.25;
  TNgGraphicsPage& page = doc.GetPage(doc.AddPage());
  page.Width = 11;
  TNgGraphicsList& layer = page.GetLayer(page.AddLayer("Logo"));
  layer.Visible = false;
  layer.Editable = false;
  layer.Add(std::make_unique<TNgBox>(1, 1, 2, 2));
  auto group = std::make_unique<TNgPolyShape>();
  group->AddShape(TNgEllipse());
  layer.Add(std::move(group));
  layer.Add(std::make_unique<TNgLine>());  // not a class the model copies

  TNgGraphicsDocument copy;
  // The page added here must be replaced, not kept: after Assign the count is 1 and not 2.
  copy.AddPage();
  copy.Assign(doc);
  ASSERT_EQ(copy.PageCount(), 1);
  EXPECT_DOUBLE_EQ(copy.GridWidth, 0.25);
  const TNgGraphicsPage& p = copy.GetPage(0);
  EXPECT_DOUBLE_EQ(p.Width, 11);
  ASSERT_EQ(p.LayerCount(), 1);
  EXPECT_TRUE(p.GetLayer(0).Visible);
  EXPECT_TRUE(p.GetLayer(0).Editable);
  EXPECT_EQ(p.GetLayer(0).Name(), "Logo");
  // Two of the three objects arrive, because the TNgLine is left out without an error. Positions
  // in a copied layer can therefore differ from the source when such an object comes before
  // others; here it was last, so the group stays at 1.
  ASSERT_EQ(p.GetLayer(0).Count(), 2);
  EXPECT_EQ(dynamic_cast<TNgPolyShape&>(p.GetLayer(0).GetItem(1)).ShapeCount(), 1);
  EXPECT_THROW(p.GetLayer(1), EListError);
  EXPECT_THROW(copy.GetPage(1), EListError);
}

}  // namespace
}  // namespace rv
