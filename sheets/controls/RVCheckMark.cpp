/*
 * Keeps a mark's on/off state in step with its link, asks the sheet for changes and computes the
 * geometry to paint. A click sends ClickValue to OnChangeData; the state follows when the link's
 * notification reaches LinkDataChanged, which applies IsOnValue and repaints. Compare states
 * arrive by a second notification and set the background colour. Lock, options and user type all
 * act through the ReadOnly and Visible members, so the order of those setters matters.
 */
#include "sheets/controls/RVCheckMark.h"

#include <cmath>

#include "core/base/NorvError.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// For example 1 gives 1, 2 gives 1 and 3 gives 2.
int CeilHalf(int v) { return (v + 1) / 2; }  // ceil(v / 2) for v >= 0
// In the default rounding mode ties go to the even number: 11.5 gives 12 and 12.5 also gives 12.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

const TEnumInfo& CheckTypeEnumInfo() {
  static const TEnumInfo info{"TRvcCheckType", {"ctCheck", "ctCircle", "ctStrikethrough"}};
  return info;
}

// The link's handlers capture this, so they stay tied to this very object; a copy of them would
// still notify it. They call virtual methods, which lets derived marks override the reaction.
TRvcDraw::TRvcDraw() : link_(this) {
  link_.OnDataChange = [this](TRVLink* l, const std::string& v) { LinkDataChanged(l, v); };
  link_.OnCompareStateChange = [this](TRVLink* l, std::uint8_t s) { CompareStateChanged(l, s); };
  link_.SetDataSize(1);
  Width = 25;
  Height = 25;
  ParentShowHint = false;
  Color = clWhite;
}

void TRvcDraw::SetTurnedOn(bool on) {
  if (on == turnedOn_) return;
  turnedOn_ = on;
  Repaint();
}

void TRvcDraw::SetMatchText(const std::string& text) {
  // The test comes before the assignment, so a refused text leaves the old MatchText and state in
  // place.
  if (text == "~") throw ENorvError("\"~\" cannot be used as a matching text value!");
  matchText_ = text;
  // The stored value may match the new text where it did not match the old one, so the state is
  // worked out again from the link.
  SetTurnedOn(IsOnValue(link_.GetDataString()));
}

void TRvcDraw::SetOptions(std::uint32_t options) {
  options_ = options;
  Visible = (options & soVisible) != 0;
  ReadOnly = (options & soReadOnly) != 0;
}

void TRvcDraw::SetUserType(TRvcUserType type) {
  const TRvcUserType current = Environment().UserType;
  // An environment of utBoth shows the mark whatever its type; otherwise the types must be equal.
  // SetOptions writes Visible too, so the later of the two calls decides.
  Visible = current == utBoth || type == current;
  userType_ = type;
}

void TRvcDraw::SetEnvironment(const SheetEnvironment& env) {
  TRvcControl::SetEnvironment(env);
  // Visibility depends on the environment's user type, so the stored type is applied again once
  // the new environment is in place.
  SetUserType(userType_);
}

// An empty MatchText matches "T", the value a click stores for it; an empty
// value never turns the mark on.
bool TRvcDraw::IsOnValue(const std::string& value) const {
  // Case is ignored, so "t" counts as on. A boolean link disregards MatchText altogether.
  if (link_.DataType() == dtBoolean || matchText_.empty()) return SameText(value, "T");
  return SameText(value, matchText_);
}

std::string TRvcDraw::ClickValue() const {
  // "~" can mean off because SetMatchText refuses it, so IsOnValue is false for it.
  if (turnedOn_) return link_.DataType() == dtInteger ? std::string() : std::string("~");
  return matchText_.empty() ? std::string("T") : matchText_;
}

void TRvcDraw::Click() {
  if (locked_) {
    if (OnLockedClick) OnLockedClick(this);
    return;
  }
  // OnClick runs even for a read-only mark, but not for a locked one. The value is computed after
  // it, so a state change made by the handler is taken into account.
  if (OnClick) OnClick(this);
  if (ReadOnly) return;
  const std::string value = ClickValue();
  if (OnChangeData) OnChangeData(this, link_.DataName(), link_.DataPosition(), value);
}

void TRvcDraw::LinkDataChanged(TRVLink*, const std::string& value) {
  // Set directly rather than through SetTurnedOn, which would skip the repaint when the state
  // stays the same.
  turnedOn_ = IsOnValue(value);
  Repaint();
}

void TRvcDraw::CompareStateChanged(TRVLink*, std::uint8_t state) {
  // Locked or read-only wins over every compare state, including a missing required value.
  Color = locked_ || ReadOnly ? kLockedGrey : CompareStateColor(state, false);
  Repaint();
  if (OnRequiredChange) OnRequiredChange(this);
}

void TRvcDraw::DefaultChanged(const std::string& value) {
  if (OnChangeDefault) OnChangeDefault(this, link_.DataName(), link_.DataPosition(), value);
  Repaint();
}

void TRvcDraw::CheckValue(TRvcCheckResult& result) {
  const std::string value = link_.GetDataString();
  // Blank must be tested first: an empty value would equal an empty MatchText below and pass as
  // valid.
  if (value.empty()) {
    result = {1, "Field is blank"};
  } else if (!SameText(value, "True") && value != "~" && !SameText(value, matchText_)) {
    result = {1, "Field value not recognized"};
  } else {
    result = {0, "No problems found"};
  }
}

void TRvcDraw::ResetLinkType() {
  switch (link_.DataType()) {
    case dtUnknown:
    case dtFloat:
    case dtCurrency:
    case dtDateTime:
    case dtPicture: link_.SetDataType(dtString); break;
    default: break;
  }
  // One character is enough for "T" or "~"; a larger size already set is kept.
  if (link_.DataSize() <= 0) link_.SetDataSize(1);
}

TCheckMarkPaint TRvcDraw::PaintGeometry() const {
  TCheckMarkPaint p;
  const std::uint8_t state = link_.CompareState();
  p.FillBackground = !Transparent;
  p.BackgroundColor = Color;
  // A transparent mark has no background to colour, so a missing required value shows as a red pen
  // plus a forced frame, and a default as its own pen colour.
  if (Transparent) {
    if (state == rcsRequiredMissing) p.PenColor = clRed;
    else if (state == rcsDefault || state == rcsDefaultDiffers) p.PenColor = kDefaultPenColor;
  }
  p.Frame = Bordered || (state == rcsRequiredMissing && Transparent);
  if (p.Frame) {
    p.FrameWidth = BorderWidth;
    // The path is the centre line of the stroke, set in so that the whole stroke stays inside.
    // With Width 25, a border of 1 runs from 0 to 24 and a border of 3 from 1 to 23.
    const int b = BorderWidth / 2, e = CeilHalf(BorderWidth);
    p.FramePath = {{b, b}, {Width - e, b}, {Width - e, Height - e}, {b, Height - e}, {b, b}};
  }
  // Hovering previews the mark: one that is off is drawn in grey, one that is on gets a pen one
  // unit wider.
  const bool preview = MouseOver && HotTrack;
  p.Mark = turnedOn_ || preview;
  if (!p.Mark) return p;
  p.Kind = CheckType;
  p.MarkWidth = PenWidth + (preview && turnedOn_ ? 1 : 0);
  p.MarkColor = preview && !turnedOn_ ? clGray : p.PenColor;
  // Uses PenWidth, not MarkWidth, so hovering does not shift the mark. With the defaults, pen 2
  // and border 1, i is 1; at size 25 the edges are 1 and 24, the cross runs from 1 to 23 and the
  // circle's corners measure 12.
  const int i = CeilHalf(PenWidth) - 1 + BorderWidth;
  const int l = i, t = i, r = Width - i, b = Height - i;
  switch (CheckType) {
    case ctCheck: p.Lines = {{l, t}, {r - 1, b - 1}, {l, b - 1}, {r - 1, t}}; break;
    case ctCircle:
      p.Left = l, p.Top = t, p.Right = r, p.Bottom = b;
      p.CornerWidth = RoundHalfEven((r - l) / 2.0);
      p.CornerHeight = RoundHalfEven((b - t) / 2.0);
      break;
    case ctStrikethrough: p.Lines = {{l, Height / 2}, {r, Height / 2}}; break;
  }
  return p;
}

// --- IRvcControlInterface -----------------------------------------------------

void TRvcDraw::FormatData(const std::string& value, int kind, std::string& text, int) {
  static const char* const kOn[] = {"Checked", "Circled", "ON"};
  static const char* const kOff[] = {"Unchecked", "Uncircled", "OFF"};
  if (kind == fkDefault && value.empty()) {
    text.clear();
    return;
  }
  // CheckType can hold a number outside the enumeration, so it is checked before it indexes the
  // word tables; such a value uses the words of ctCheck.
  const int type = CheckType >= ctCheck && CheckType <= ctStrikethrough ? CheckType : ctCheck;
  text = IsOnValue(value) ? kOn[type] : kOff[type];
}

void TRvcDraw::GetCurrentData(int, std::string& data) {
  if (link_.DataType() == dtBoolean) data = turnedOn_ ? "T" : "F";
  else data = matchText_;
}

void TRvcDraw::ChangeData(TRVLink* link, const std::string& value) {
  if (OnChangeData) OnChangeData(this, link->DataName(), link->DataPosition(), value);
}

void TRvcDraw::ChangeDefault(TRVLink* link, const std::string& value) {
  if (OnChangeDefault) OnChangeDefault(this, link->DataName(), link->DataPosition(), value);
}

void TRvcDraw::ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) {
  if (OnApplyDefault) OnApplyDefault(link, value, text);
}

void TRvcDraw::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  // Unlocking falls back to the read-only option, so a mark that is read-only by Options stays so.
  // Both members must be set before CompareStateChanged, which reads them to choose the colour.
  ReadOnly = locked || (options_ & soReadOnly) != 0;
  CompareStateChanged(&link_, link_.CompareState());
}

void TRvcDraw::Repaint() {
  if (OnRepaint) OnRepaint(this);
}

TRvcControlTraits TRvcDraw::GetControlTraits() const {
  TRvcControlTraits t;
  t.IsCheckMark = true;
  t.TabStop = TabStop;
  t.TabOrder = TabOrder;
  return t;
}

// TurnedOn, MatchText, Options and UserType go through their setters, so loading them also updates
// state and visibility. ReadOnly needs the cast because it is inherited, and its member pointer
// otherwise has the base's type.
const TClassInfo& TRvcDraw::StaticClassInfo() {
  // PenWidth has no stream default: a mark of width 1 reads back as 1.
  static const TClassInfo info =
      TClassBuilder<TRvcDraw>("TRvcDraw", &TRvcControl::StaticClassInfo())
          .Boolean("ReadOnly", static_cast<bool TRvcDraw::*>(&TRvcDraw::ReadOnly), false)
          .OrdinalAccess(
              "TurnedOn", TPropKind::pkEnum, [](const TRvcDraw& d) { return d.TurnedOn(); },
              [](TRvcDraw& d, std::int64_t v) { d.SetTurnedOn(v != 0); }, &BooleanEnumInfo(), 0)
          .StringAccess("MatchText", [](const TRvcDraw& d) { return d.MatchText(); },
                        [](TRvcDraw& d, std::string v) { d.SetMatchText(v); })
          .Integer("PenColor", &TRvcDraw::PenColor, clBlack)
          .Idents(ColorIdents())
          .Integer("PenWidth", &TRvcDraw::PenWidth)
          .Boolean("Bordered", &TRvcDraw::Bordered, false)
          .Integer("BorderWidth", &TRvcDraw::BorderWidth, 1)
          .Enum("CheckType", &TRvcDraw::CheckType, CheckTypeEnumInfo(), ctCheck)
          .Boolean("HotTrack", &TRvcDraw::HotTrack, true)
          .OrdinalAccess(
              "Options", TPropKind::pkSet, [](const TRvcDraw& d) { return d.Options(); },
              [](TRvcDraw& d, std::int64_t v) { d.SetOptions(static_cast<std::uint32_t>(v)); }, &OptionsEnumInfo())
          .String("Description", &TRvcDraw::Description)
          .Boolean("MultilineControl", &TRvcDraw::MultilineControl, false)
          .Boolean("Transparent", &TRvcDraw::Transparent, true)
          .Object("RVLink", "TRVLink", [](const TRvcDraw& d) { return const_cast<TRVLink*>(&d.link_); })
          .OrdinalAccess(
              "UserType", TPropKind::pkEnum, [](const TRvcDraw& d) { return d.UserType(); },
              [](TRvcDraw& d, std::int64_t v) { d.SetUserType(static_cast<TRvcUserType>(v)); }, &UserTypeEnumInfo())
          .Creatable()
          .Build();
  return info;
}

}  // namespace rv
