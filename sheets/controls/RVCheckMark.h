// TRvcDraw: the check mark of a sheet.  A cross, a ring or a strike-through
// line that is on while its link holds the matching value; a click asks
// the sheet to store the opposite value (the control never stores it
// itself: the sheet writes the link, whose notification turns the mark on
// or off).  Painting is described as numbers (colours, frame path, mark
// strokes) that the view draws, so output and tests read the same
// geometry without a display.
//
// The background bitmap of the windowed base (BGBitmap) is not kept here:
// the view draws the page background behind a transparent mark itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLink.h"

namespace rv {

enum TRvcCheckType : int { ctCheck = 0, ctCircle = 1, ctStrikethrough = 2 };
const TEnumInfo& CheckTypeEnumInfo();

// The grey of a locked or read-only control, shared by every sheet control.
constexpr TColor kLockedGrey = 0x00ECECEC;
// The pen of a transparent mark whose field holds a default.
constexpr TColor kDefaultPenColor = 0x00E65C00;

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// What one paint of the mark draws.
struct TCheckMarkPaint {
  bool FillBackground = false;  // fill with BackgroundColor (not transparent)
  TColor BackgroundColor = clWhite;
  TColor PenColor = clBlack;
  bool Frame = false;
  int FrameWidth = 1;
  std::vector<TPoint> FramePath;  // closed: the last point is the first
  bool Mark = false;              // the mark is drawn at all
  TColor MarkColor = clBlack;
  int MarkWidth = 1;
  TRvcCheckType Kind = ctCheck;
  // ctCheck: two lines (Lines[0]-Lines[1], Lines[2]-Lines[3]);
  // ctStrikethrough: one line (Lines[0]-Lines[1]).
  std::vector<TPoint> Lines;
  // ctCircle: the rounded rectangle and its corner ellipse.
  int Left = 0, Top = 0, Right = 0, Bottom = 0, CornerWidth = 0, CornerHeight = 0;
};

class TRvcDraw : public TRvcControl, public IRvcControlInterface {
public:
  using TRvcOnChangeData = std::function<void(TRvcDraw* sender, const std::string& dataName, int position,
                                              const std::string& data)>;

  TRvcDraw();

  // --- published --------------------------------------------------------
  bool TurnedOn() const { return turnedOn_; }
  void SetTurnedOn(bool on);
  const std::string& MatchText() const { return matchText_; }
  // Raises ENorvError for "~", which the sheet uses as the off value.
  void SetMatchText(const std::string& text);
  TColor PenColor = clBlack;
  int PenWidth = 2;
  bool Bordered = false;
  int BorderWidth = 1;
  TRvcCheckType CheckType = ctCheck;
  bool HotTrack = true;
  std::uint32_t Options() const { return options_; }
  void SetOptions(std::uint32_t options);
  std::string Description;
  bool MultilineControl = false;
  bool Transparent = true;
  TRVLink& RVLink() { return link_; }
  const TRVLink& RVLink() const { return link_; }
  TRvcUserType UserType() const { return userType_; }
  void SetUserType(TRvcUserType type);

  // --- state ------------------------------------------------------------
  bool Locked() const { return locked_; }
  bool MouseOver = false;

  // --- call-backs (set by the sheet) ------------------------------------
  TRvcOnChangeData OnChangeData;
  TRvcOnChangeData OnChangeDefault;
  std::function<void(TRVLink*, const std::string& value, const std::string& text)> OnApplyDefault;
  std::function<void(TRvcDraw*)> OnLockedClick;
  std::function<void(TRvcDraw*)> OnRequiredChange;
  std::function<void(TRvcDraw*)> OnClick;
  std::function<void(TRvcDraw*)> OnRepaint;

  // --- behaviour ----------------------------------------------------------
  bool IsOnValue(const std::string& value) const;
  // The value a click asks for: "" (integer) or "~" when on, else MatchText
  // or "T".
  std::string ClickValue() const;
  void Click();
  virtual void CompareStateChanged(TRVLink* link, std::uint8_t state);
  virtual void LinkDataChanged(TRVLink* link, const std::string& value);
  virtual void DefaultChanged(const std::string& value);
  virtual void CheckValue(TRvcCheckResult& result);
  virtual void ResetLinkType();
  TCheckMarkPaint PaintGeometry() const;

  // --- IRvcControlInterface ----------------------------------------------
  void FormatData(const std::string& value, int kind, std::string& text, int index) override;
  void GetCurrentData(int index, std::string& data) override;
  void ChangeData(TRVLink* link, const std::string& value) override;
  void ChangeDefault(TRVLink* link, const std::string& value) override;
  void ChangeMasterData(TRVLink* link, const std::string& value, const std::string& text) override;
  bool GetReadOnly() override { return ReadOnly; }
  TRVLink* GetLink(int, int) override { return &link_; }
  void CommitEdit() override {}
  void SetLocked(bool locked) override;
  bool GetLocked() override { return locked_; }
  void Repaint() override;
  TRvcControlTraits GetControlTraits() const override;

  void SetEnvironment(const SheetEnvironment& env) override;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  TRVLink link_;
  bool turnedOn_ = false;
  std::string matchText_;
  std::uint32_t options_ = soVisible;
  TRvcUserType userType_ = utVendor;
  bool locked_ = false;
};

}  // namespace rv
