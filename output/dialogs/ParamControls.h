// The controls of task parameter pages as headless models: their published
// properties under the names GUI lines use, read and written through the
// property model (core/xml).  A window program shows each model with a Qt
// widget (output/output_widgets) and keeps the two in step; the server and
// the engine library fill and read the models alone.
//
// Everything that comes from GUI lines is bounded before any widget exists:
// coordinates and sizes within 0 to kMaxParamExtent, lists of at most
// kMaxParamItems items.  A value outside raises EPropertyError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/xml/Component.h"

namespace rv {

inline constexpr int kMaxParamExtent = 32767;
inline constexpr std::size_t kMaxParamItems = 10000;

enum class TParamControlKind : std::uint8_t {
#define RV_PARAM_CLASS(name, model) k##name,
#include "output/dialogs/ParamControlClasses.def"
};

class TParamFont : public TPersistent {
public:
  std::string Name;      // "" keeps the page's font
  int Size = 0;          // points; 0 keeps the page's size
  int Height = 0;        // pixels, negative as form files write it; 0 for none
  std::uint32_t Style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  // $00BBGGRR; a system colour (negative, the default clWindowText) keeps
  // the page's text colour.
  std::int32_t Color = kParamFontDefaultColor;
  static constexpr std::int32_t kParamFontDefaultColor = static_cast<std::int32_t>(0x80000008u);
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// What every control of a page has.
class TParamControl : public TComponent {
public:
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Enabled = true;
  bool Visible = true;
  int TabOrder = -1;
  TParamFont Font;

  virtual TParamControlKind Kind() const = 0;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamGroupBox : public TParamControl {
public:
  std::string Caption;
  TParamControlKind Kind() const override { return TParamControlKind::kTGroupBox; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamPanel : public TParamControl {
public:
  std::string Caption;
  TParamControlKind Kind() const override { return TParamControlKind::kTPanel; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamLabel : public TParamControl {
public:
  std::string Caption;
  TParamControlKind Kind() const override { return TParamControlKind::kTLabel; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamCheckBox : public TParamControl {
public:
  std::string Caption;
  bool Checked = false;
  TParamControlKind Kind() const override { return TParamControlKind::kTCheckBox; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamRadioGroup : public TParamControl {
public:
  std::string Caption;
  std::vector<std::string> Items;
  int ItemIndex = -1;
  int Columns = 1;
  TParamControlKind Kind() const override { return TParamControlKind::kTRadioGroup; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamComboBox : public TParamControl {
public:
  std::string Text;
  std::vector<std::string> Items;
  int ItemIndex = -1;
  TParamControlKind Kind() const override { return TParamControlKind::kTComboBox; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamSpinEdit : public TParamControl {
public:
  int Value = 0;
  int MinValue = 0;
  int MaxValue = 0;  // MinValue = MaxValue = 0: no limits
  TParamControlKind Kind() const override { return TParamControlKind::kTSpinEdit; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamEdit : public TParamControl {
public:
  std::string Text;
  char PasswordChar = 0;  // not 0: the text is hidden (password fields)
  TParamControlKind Kind() const override { return TParamControlKind::kTEdit; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The caption above a labelled edit.
class TParamEditLabel : public TPersistent {
public:
  std::string Caption;
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TParamLabeledEdit : public TParamEdit {
public:
  TParamEditLabel EditLabel;
  TParamControlKind Kind() const override { return TParamControlKind::kTLabeledEdit; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// A check list whose items and check marks travel as texts: items each
// followed by ";"; a checked list of "*" checks every item.
class TTaskListBox : public TParamControl {
public:
  std::vector<std::string> Items;
  std::vector<bool> Checked;  // one per item

  std::string ItemsText() const;
  void SetItemsText(std::string_view text);
  std::string CheckedItemsAsText() const;
  void SetCheckedItemsAsText(std::string_view text);
  void SetItems(std::vector<std::string> items);

  TParamControlKind Kind() const override { return TParamControlKind::kTTaskListBox; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// A labelled edit for a number; Value reads the trimmed text (0 when it is
// none) and writes it with four decimals and ".".
class TTCLabeledFloatEdit : public TParamLabeledEdit {
public:
  double Value() const;
  void SetValue(double value);

  TParamControlKind Kind() const override { return TParamControlKind::kTTCLabeledFloatEdit; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The export grid: one row per database with a check mark, its name and the
// name it is exported under.  Alternate names travel as "name=value;" pairs.
class TTaskExportGrid : public TParamControl {
public:
  struct TRow {
    bool Checked = false;
    std::string Database;
    std::string ExportedName;
  };
  std::vector<TRow> Rows;  // the data rows (the header row is the widget's)

  std::string ItemsText() const;
  void SetItemsText(std::string_view text);
  std::string CheckedItemsAsText() const;
  void SetCheckedItemsAsText(std::string_view text);
  std::string AlternateNames() const;
  void SetAlternateNames(std::string_view text);

  TParamControlKind Kind() const override { return TParamControlKind::kTTaskExportGrid; }
  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The model class of a name of ParamControlClasses.def (ignoring case), or
// nullptr: the whitelist of GUI lines.  These classes are not put in the
// process's class registry: only parameter pages make them.
const TClassInfo* FindParamControlClass(std::string_view name);

}  // namespace rv
