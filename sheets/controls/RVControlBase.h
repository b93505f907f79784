// The published properties every sheet control inherits from the class
// library's controls, in one shared table with the library's declared
// stream defaults: TRvcControl (Tag, AlignWithMargins, Left, Top, Width,
// Height, Cursor, Hint, HelpType, HelpKeyword, HelpContext, Margins), and
// the windowed group a control class publishes where its table places it
// (AddWindowedProperties: Font, ParentColor, ParentFont, ParentShowHint,
// ShowHint, TabOrder, TabStop).  A control's model also holds its state
// that is shown (visible, read-only, colour, hint) and the environment of
// its sheet; its parent chain is the component owner chain (page, sheet).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/Colors.h"
#include "core/xml/Component.h"
#include "core/pagemodel/NgFont.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

// Font styles, as the set Font.Style streams: the page model's bits
// (fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8), so that a sheet
// font and a page-model font share one set of names.
const TEnumInfo& FontStyleEnumInfo();

// Integer properties written by name: colours (clWindowText), font
// charsets (DEFAULT_CHARSET) and cursors (crHandPoint).
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();
const TIdentMap& CursorIdents();

constexpr int DEFAULT_CHARSET = 1;
// The sheets' design resolution: a font's Size follows from its Height.
constexpr int kSheetPixelsPerInch = 96;

class TRvcFont : public TPersistent {
public:
  int Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  int Height = -11;  // pixels; negative: the character height without leading
  std::string Name = "Tahoma";
  std::uint32_t Style = 0;

  // Points at the sheets' 96 pixels per inch.
  int Size() const { return static_cast<int>(std::lround(-Height * 72.0 / kSheetPixelsPerInch)); }
  void SetSize(int points) { Height = -static_cast<int>(std::lround(points * kSheetPixelsPerInch / 72.0)); }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRvcMargins : public TPersistent {
public:
  int Left = 3, Top = 3, Right = 3, Bottom = 3;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

enum class THelpType : int { htKeyword = 0, htContext = 1 };
const TEnumInfo& HelpTypeEnumInfo();

class TRvcControl : public TComponent {
public:
  // Published (the class library's).
  bool AlignWithMargins = false;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Cursor = 0;  // crDefault
  std::string Hint;
  THelpType HelpType = THelpType::htContext;
  std::string HelpKeyword;
  int HelpContext = 0;
  TRvcMargins Margins;
  // The windowed group (published by the classes that list it).
  TRvcFont Font;
  bool ParentColor = true;
  bool ParentFont = true;
  bool ParentShowHint = true;
  bool ShowHint = false;
  int TabOrder = -1;
  bool TabStop = false;

  // Shown state, not published.
  bool Visible = true;
  bool ReadOnly = false;
  TColor Color = clWindow;

  // The environment of the sheet the control belongs to; the headless one
  // until the sheet sets its own (which must outlive the control).
  const SheetEnvironment& Environment() const { return *environment_; }
  virtual void SetEnvironment(const SheetEnvironment& env) { environment_ = &env; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  const SheetEnvironment* environment_ = &SheetEnvironment::Headless();
};

// Adds the windowed group to a control class's table, with the class
// library's declared defaults; Font is stored only without ParentFont,
// ShowHint only without ParentShowHint.
template <class T>
TClassBuilder<T>& AddWindowedProperties(TClassBuilder<T>& b, bool withParentColor = true) {
  b.Object("Font", "TFont", [](const T& c) { return const_cast<TRvcFont*>(&c.Font); })
      .StoredWhen([](const T& c) { return !c.ParentFont; });
  if (withParentColor) b.Boolean("ParentColor", &T::ParentColor, true);
  b.Boolean("ParentFont", &T::ParentFont, true)
      .Boolean("ParentShowHint", &T::ParentShowHint, true)
      .Boolean("ShowHint", &T::ShowHint)
      .StoredWhen([](const T& c) { return !c.ParentShowHint; })
      .Integer("TabOrder", static_cast<int T::*>(&T::TabOrder), -1)
      .Boolean("TabStop", &T::TabStop, true);
  return b;
}

}  // namespace rv
