/*
 * Tests the check mark control: what a click asks for, when the mark counts as on, how its value
 * is described, and the geometry and colours it is painted with. The mark is on when its link's
 * data equals the match text, ignoring case, or a general true value. A click does not store
 * anything; it reports the wanted value through OnChangeData and leaves storing to the handler.
 * Painting is checked through the plain data PaintGeometry returns, so no drawing surface is
 * needed.
 */
#include "sheets/controls/RVCheckMark.h"

#include <gtest/gtest.h>

#include "core/base/NorvError.h"
#include "core/xml/ComponentText.h"
#include "sheets/controls/RVControlRegistry.h"

namespace rv {
namespace {

// An off mark asks for its match text, or for T when that is empty. An on mark asks for the off
// value, which is a tilde for strings and booleans but empty for integers.
TEST(CheckMarkTest, ClickAsksForTheOppositeValuePerDataType) {
  struct Case {
    TRVDataType type;
    std::string match;
    std::string stored;  // what the link holds before the click
    std::string asked;
  };
  const Case cases[] = {
      {dtString, "Y", "Y", "~"},     {dtString, "Y", "", "Y"},   {dtString, "", "", "T"},
      {dtString, "", "T", "~"},      {dtInteger, "1", "1", ""},  {dtInteger, "1", "", "1"},
      {dtBoolean, "", "T", "~"},     {dtBoolean, "", "", "T"},  {dtBoolean, "", "F", "T"},
  };
  for (const Case& c : cases) {
    TRvcDraw mark;
    mark.RVLink().SetDataType(c.type);
    mark.RVLink().SetDataName("Flag");
    mark.RVLink().SetDataPosition(3);
    mark.SetMatchText(c.match);
    mark.RVLink().SetData(c.stored);
    // The marker text and the position -1 make a click that reports nothing fail the checks below.
    std::string asked = "unset", name;
    int position = -1;
    mark.OnChangeData = [&](TRvcDraw*, const std::string& n, int p, const std::string& v) {
      name = n, position = p, asked = v;
    };
    mark.Click();
    EXPECT_EQ(asked, c.asked) << c.type << " " << c.match << " " << c.stored;
    EXPECT_EQ(name, "Flag");
    EXPECT_EQ(position, 3);
  }
}

// A read-only mark still raises OnClick but asks for no change. A locked one raises only
// OnLockedClick, so the click count stays at 1. Unlocking must not clear a read-only state that
// came from the options.
TEST(CheckMarkTest, LockedAndReadOnlyClicks) {
  TRvcDraw mark;
  int changes = 0, lockedClicks = 0, clicks = 0;
  mark.OnChangeData = [&](TRvcDraw*, const std::string&, int, const std::string&) { ++changes; };
  mark.OnLockedClick = [&](TRvcDraw*) { ++lockedClicks; };
  mark.OnClick = [&](TRvcDraw*) { ++clicks; };
  mark.SetOptions(soVisible | soReadOnly);
  mark.Click();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(clicks, 1);
  mark.SetLocked(true);
  mark.Click();
  EXPECT_EQ(lockedClicks, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(mark.Color, kLockedGrey);
  mark.SetLocked(false);
  EXPECT_TRUE(mark.ReadOnly) << "soReadOnly keeps it read-only after unlocking";
  mark.SetOptions(soVisible);
  mark.Click();
  EXPECT_EQ(changes, 1);
}

TEST(CheckMarkTest, MatchTextTurnsTheMarkAndRefusesTilde) {
  TRvcDraw mark;
  mark.RVLink().SetDataSize(10);
  mark.RVLink().SetData("yes");
  EXPECT_FALSE(mark.TurnedOn());
  mark.SetMatchText("YES");
  EXPECT_TRUE(mark.TurnedOn());
  // The tilde is the stored sign for off, so as a match text it would make on and off the same.
  // The refused call must leave the previous match text in place.
  try {
    mark.SetMatchText("~");
    FAIL() << "no error";
  } catch (const ENorvError& e) {
    EXPECT_STREQ(e.what(), "\"~\" cannot be used as a matching text value!");
  }
  EXPECT_EQ(mark.MatchText(), "YES");
  mark.RVLink().SetData("~");
  EXPECT_FALSE(mark.TurnedOn());
}

TEST(CheckMarkTest, FormatDataPerCheckType) {
  TRvcDraw mark;
  mark.SetMatchText("X");
  struct Case {
    TRvcCheckType type;
    const char* on;
    const char* off;
  };
  for (const Case& c : {Case{ctCheck, "Checked", "Unchecked"}, Case{ctCircle, "Circled", "Uncircled"},
                        Case{ctStrikethrough, "ON", "OFF"}}) {
    mark.CheckType = c.type;
    std::string text;
    mark.FormatData("x", IRvcControlInterface::fkGridCell, text, 0);
    EXPECT_EQ(text, c.on);
    mark.FormatData("", IRvcControlInterface::fkGridCell, text, 0);
    EXPECT_EQ(text, c.off);
    // An empty default means that no default was given, so it is shown as nothing and not as the
    // off wording.
    mark.FormatData("", IRvcControlInterface::fkDefault, text, 0);
    EXPECT_EQ(text, "");
  }
}

TEST(CheckMarkTest, CheckValueAndResetLinkType) {
  TRvcDraw mark;
  mark.RVLink().SetDataSize(10);
  mark.SetMatchText("Y");
  // Code 1 marks a value that is neither on nor off. The match text in any case, a general true
  // word and the tilde all count as valid.
  const std::pair<const char*, int> cases[] = {{"", 1}, {"maybe", 1}, {"y", 0}, {"TRUE", 0}, {"~", 0}};
  for (const auto& [value, code] : cases) {
    mark.RVLink().SetData(value);
    TRvcCheckResult r;
    mark.CheckValue(r);
    EXPECT_EQ(r.Code, code) << value << ": " << r.Message;
  }
  for (TRVDataType t : {dtUnknown, dtFloat, dtCurrency, dtDateTime, dtPicture}) {
    mark.RVLink().SetDataType(t);
    // Zeroed so that the size of 1 found afterwards must come from the reset. Types unfit for a
    // mark become strings, while an integer link keeps its type.
    mark.RVLink().SetDataSize(0);
    mark.ResetLinkType();
    EXPECT_EQ(mark.RVLink().DataType(), dtString);
    EXPECT_EQ(mark.RVLink().DataSize(), 1);
  }
  mark.RVLink().SetDataType(dtInteger);
  mark.ResetLinkType();
  EXPECT_EQ(mark.RVLink().DataType(), dtInteger);
}

TEST(CheckMarkTest, GeometryForSizesAndWidths) {
  struct Case {
    int width, height, pen, border;
    int inset;
  };
  // The inset is ceil(pen / 2) - 1 + border.
  for (const Case& c : {Case{25, 25, 3, 1, 2}, Case{25, 25, 2, 1, 1}, Case{40, 20, 1, 2, 2}, Case{30, 30, 5, 3, 5}}) {
    // For width 25, pen 3 and border 1 the inset is 2 - 1 + 1 = 2. The points are taken in pairs,
    // so the cross runs from 2,2 to 22,22 and from 2,22 to 22,2. The strike line lies at height
    // 12, from 2 to 23.
    TRvcDraw mark;
    mark.Width = c.width, mark.Height = c.height, mark.PenWidth = c.pen, mark.BorderWidth = c.border;
    mark.RVLink().SetData("T");
    mark.CheckType = ctCheck;
    TCheckMarkPaint p = mark.PaintGeometry();
    ASSERT_TRUE(p.Mark);
    const std::vector<TPoint> cross = {{c.inset, c.inset},
                                       {c.width - c.inset - 1, c.height - c.inset - 1},
                                       {c.inset, c.height - c.inset - 1},
                                       {c.width - c.inset - 1, c.inset}};
    EXPECT_EQ(p.Lines, cross);
    EXPECT_EQ(p.MarkWidth, c.pen);
    mark.CheckType = ctStrikethrough;
    p = mark.PaintGeometry();
    EXPECT_EQ(p.Lines, (std::vector<TPoint>{{c.inset, c.height / 2}, {c.width - c.inset, c.height / 2}}));
    mark.CheckType = ctCircle;
    p = mark.PaintGeometry();
    EXPECT_EQ(p.Left, c.inset);
    EXPECT_EQ(p.Bottom, c.height - c.inset);
    // Halves round to the even number under the default rounding mode: an inset of 2 in width 25
    // gives 10.5 and so 10, while an inset of 1 gives 11.5 and so 12.
    EXPECT_EQ(p.CornerWidth, static_cast<int>(std::nearbyint((c.width - 2 * c.inset) / 2.0)));
  }
  TRvcDraw framed;
  framed.Bordered = true;
  framed.BorderWidth = 3;
  const TCheckMarkPaint p = framed.PaintGeometry();
  // The path follows the middle of a stroke 3 wide, hence 1 in from the edge, and repeats its
  // first point to close. The frame does not depend on the mark, which is off here.
  EXPECT_EQ(p.FramePath, (std::vector<TPoint>{{1, 1}, {23, 1}, {23, 23}, {1, 23}, {1, 1}}));
  EXPECT_FALSE(p.Mark);
}

TEST(CheckMarkTest, ColoursPerStateAndHover) {
  TRvcDraw mark;
  mark.RVLink().SetDataName("Flag");
  // Colour values are ordered blue, green, red, so 0x0000FF is red.
  const std::pair<std::uint8_t, TColor> states[] = {
      {rcsNone, 0xFFFFFF},   {rcsRequiredMissing, 0x0000FF}, {rcsDefault, 0xF0CAA6}, {rcsDefaultDiffers, 0xBFFFFF},
      {rcsValue, 0xFFFFFF},  {rcsSameAsMaster, 0xFFFFFF},    {rcsDiffersFromMaster, 0xBFFFFF},
      {rcsMasterTruncated, 0xFBC1FF}};
  for (const auto& [state, colour] : states) {
    mark.CompareStateChanged(&mark.RVLink(), state);
    EXPECT_EQ(mark.Color, colour) << int(state);
  }
  mark.RVLink().Required = true;
  // The state is worked out again after the flag is set, because the paint colours below follow
  // the compare state.
  mark.RVLink().RefreshCompareState("");
  TCheckMarkPaint p = mark.PaintGeometry();
  EXPECT_EQ(p.PenColor, clRed);
  EXPECT_TRUE(p.Frame) << "a transparent mark of a missing required field is framed";
  // Hovering shows what is under the mouse in both states: an off mark appears as a grey preview,
  // and an on mark is drawn one pixel wider.
  mark.MouseOver = true;
  p = mark.PaintGeometry();
  EXPECT_TRUE(p.Mark);
  EXPECT_EQ(p.MarkColor, clGray) << "an off mark previews in grey";
  mark.RVLink().SetData("T");
  p = mark.PaintGeometry();
  EXPECT_EQ(p.MarkWidth, mark.PenWidth + 1);
}

TEST(CheckMarkTest, RoundTripsThroughComponentTextKeepingPenWidthOne) {
  RegisterSheetControlClasses();
  TRvcDraw mark;
  mark.Name = "chkGift";
  mark.PenWidth = 1;
  mark.CheckType = ctCircle;
  mark.SetMatchText("Gift");
  mark.Bordered = true;
  mark.Description = "Gift box";
  mark.RVLink().SetDataName("GiftBox");
  const std::string text = ComponentToDFMText(mark);
  EXPECT_NE(text.find("PenWidth = 1"), std::string::npos) << text;
  // A background bitmap that was not set must leave no trace in the text.
  EXPECT_EQ(text.find("BGBitmap"), std::string::npos);
  auto read = ReadComponentText(text);
  auto* back = dynamic_cast<TRvcDraw*>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->PenWidth, 1);
  EXPECT_EQ(back->CheckType, ctCircle);
  EXPECT_EQ(back->MatchText(), "Gift");
  EXPECT_TRUE(back->Bordered);
  EXPECT_EQ(back->RVLink().DataName(), "GiftBox");
  // Writing the copy again also covers properties that have no check of their own above, such as
  // Description.
  EXPECT_EQ(ComponentToDFMText(*back), text);
}

}  // namespace
}  // namespace rv
