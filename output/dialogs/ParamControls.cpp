/*
 * Describes the parameter controls to the property system and implements the list, number and grid
 * controls among them. Each StaticClassInfo builds its table once, on first use, and names its
 * parent's table, so properties and their bounds are inherited. The text properties of the list
 * box and the grid share one format, items ended by ";", and check marks are matched to items by
 * text. Items therefore have to be set before the marks or names that refer to them.
 * FindParamControlClass leads from a class name to its table.
 */
#include "output/dialogs/ParamControls.h"

#include <cstdio>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Exactly kMaxParamItems items are still accepted; one more raises EPropertyError.
void CheckItemCount(std::size_t count) {
  if (count > kMaxParamItems)
    throw EPropertyError("a list of " + std::to_string(count) + " items is longer than " +
                         std::to_string(kMaxParamItems));
}

// Wraps the setters of a class's own properties with the bounds: every
// string list is checked for its length and the four extents for their
// range, so nothing out of bounds reaches a model (and so a widget).
TClassInfo Bounded(TClassInfo info) {
  // Only the class's own properties are wrapped. Inherited ones were wrapped when the parent's
  // table was built, so a second wrapping would merely repeat the check.
  for (TPropInfo& p : info.OwnProperties) {
    if (p.Kind == TPropKind::pkStringList) {
      // The capture copies the old setter before the assignment replaces it, so the wrapper calls
      // the original and not itself. The count is checked first, and a refused list leaves the
      // object as it was.
      p.SetList = [set = p.SetList](TPersistent& o, std::vector<std::string> v) {
        CheckItemCount(v.size());
        set(o, std::move(v));
      };
    } else if (p.Kind == TPropKind::pkInteger &&
               (p.Name == "Left" || p.Name == "Top" || p.Name == "Width" || p.Name == "Height")) {
      // The name is captured by value for the error text, as the wrapper lives on after the loop.
      // Both ends of the range are allowed, so 0 and kMaxParamExtent pass and -1 is refused.
      p.SetOrd = [set = p.SetOrd, name = p.Name](TPersistent& o, std::int64_t v) {
        if (v < 0 || v > kMaxParamExtent)
          throw EPropertyError(name + " " + std::to_string(v) + " is outside 0 to " + std::to_string(kMaxParamExtent));
        set(o, v);
      };
    }
  }
  return info;
}

// The pieces of a list text: every ";" ends an item, so the text after the
// last ";" is an item only when it is not empty ("A;B;" and "A;B" are two).
std::vector<std::string> SplitListText(std::string_view text) {
  // Empty items in the middle are kept: "A;;B" gives "A", "" and "B", and ";" alone gives one
  // empty item. An empty text gives no items.
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t semi = text.find(';', from);
    const std::size_t end = semi == std::string_view::npos ? text.size() : semi;
    items.emplace_back(text.substr(from, end - from));
    // Checked inside the loop, so an overlong text is refused at the first item too many instead
    // of after the whole list has been built.
    CheckItemCount(items.size());
    // At the last item without a ";" this goes one past the text's size, which ends the loop.
    from = end + 1;
  }
  return items;
}

// Closes every item with ";", the last one too, so that SplitListText restores an empty last item:
// "A" and "" become "A;;" and then two items again. This holds for items that contain no ";"
// themselves.
std::string JoinListText(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + ";";
  return out;
}

bool ContainsText(const std::vector<std::string>& list, std::string_view item) {
  for (const std::string& s : list)
    if (SameText(s, item)) return true;
  return false;
}

// The check marks a checked-list text asks for: "*" every item, else
// exactly the items it names (ignoring case).
template <class F>
std::vector<bool> CheckedByText(std::string_view text, std::size_t count, F&& itemText) {
  // The star counts only when it is the whole text apart from surrounding blanks; "*;A" is split
  // as usual and names an item "*".
  const bool all = Trim(text) == "*";
  const std::vector<std::string> named = all ? std::vector<std::string>() : SplitListText(text);
  std::vector<bool> checked(count, false);
  // Marks go by text and not by position, so two items with the same text are both checked. Names
  // that match no item have no effect.
  for (std::size_t i = 0; i < count; ++i) checked[i] = all || ContainsText(named, itemText(i));
  return checked;
}

// A function-local static, so the reference stays valid for the whole run and is ready whenever
// the font's table is first built.
const TEnumInfo& FontStyleInfo() {
  static const TEnumInfo info{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return info;
}

// Builds the table of a control whose only property beyond TControl's is a caption. The member
// pointer says where each class keeps it.
template <class T>
TClassInfo CaptionClass(const char* name, std::string T::*caption) {
  return TClassBuilder<T>(name, &TParamControl::StaticClassInfo())
      .String("Caption", caption, std::string())
      .Creatable()
      .Build();
}

}  // namespace

// ---- property tables -----------------------------------------------------------

const TClassInfo& TParamFont::StaticClassInfo() {
  // Not marked Creatable: a TFont is part of a control and is reached through the control's Font
  // property.
  static const TClassInfo info = TClassBuilder<TParamFont>("TFont", &TPersistent::StaticClassInfo())
                                     .String("Name", &TParamFont::Name, std::string())
                                     .Integer("Size", &TParamFont::Size, 0)
                                     .Integer("Height", &TParamFont::Height, 0)
                                     .Set("Style", &TParamFont::Style, FontStyleInfo(), 0)
                                     .Integer("Color", &TParamFont::Color, TParamFont::kParamFontDefaultColor)
                                     .Build();
  return info;
}

// Position, size, state and font of every control. The bounds are applied here once and hold for
// all descendants, because their tables refer to this one as parent. TabOrder is not among the
// bounded names, so its default of -1 is allowed.
const TClassInfo& TParamControl::StaticClassInfo() {
  static const TClassInfo info =
      Bounded(TClassBuilder<TParamControl>("TControl", &TComponent::StaticClassInfo())
                  .Integer("Left", &TParamControl::Left)
                  .Integer("Top", &TParamControl::Top)
                  .Integer("Width", &TParamControl::Width)
                  .Integer("Height", &TParamControl::Height)
                  .Boolean("Enabled", &TParamControl::Enabled, true)
                  .Boolean("Visible", &TParamControl::Visible, true)
                  .Integer("TabOrder", &TParamControl::TabOrder, -1)
                  .Object("Font", "TFont", [](const TParamControl& c) { return const_cast<TParamFont*>(&c.Font); })
                  .Build());
  return info;
}

const TClassInfo& TParamGroupBox::StaticClassInfo() {
  static const TClassInfo info = CaptionClass<TParamGroupBox>("TGroupBox", &TParamGroupBox::Caption);
  return info;
}

const TClassInfo& TParamPanel::StaticClassInfo() {
  static const TClassInfo info = CaptionClass<TParamPanel>("TPanel", &TParamPanel::Caption);
  return info;
}

const TClassInfo& TParamLabel::StaticClassInfo() {
  static const TClassInfo info = CaptionClass<TParamLabel>("TLabel", &TParamLabel::Caption);
  return info;
}

const TClassInfo& TParamCheckBox::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TParamCheckBox>("TCheckBox", &TParamControl::StaticClassInfo())
                                     .String("Caption", &TParamCheckBox::Caption, std::string())
                                     .Boolean("Checked", &TParamCheckBox::Checked, false)
                                     .Creatable()
                                     .Build();
  return info;
}

// Bounded is needed again although the parent's table has it, since Items is a property of this
// class and its length would otherwise go unchecked.
const TClassInfo& TParamRadioGroup::StaticClassInfo() {
  static const TClassInfo info =
      Bounded(TClassBuilder<TParamRadioGroup>("TRadioGroup", &TParamControl::StaticClassInfo())
                  .String("Caption", &TParamRadioGroup::Caption, std::string())
                  .Integer("Columns", &TParamRadioGroup::Columns, 1)
                  .StringList("Items", &TParamRadioGroup::Items)
                  .Integer("ItemIndex", &TParamRadioGroup::ItemIndex, -1)
                  .Creatable()
                  .Build());
  return info;
}

// Needs Bounded for its own Items list, as the radio group does.
const TClassInfo& TParamComboBox::StaticClassInfo() {
  static const TClassInfo info =
      Bounded(TClassBuilder<TParamComboBox>("TComboBox", &TParamControl::StaticClassInfo())
                  .String("Text", &TParamComboBox::Text, std::string())
                  .StringList("Items", &TParamComboBox::Items)
                  .Integer("ItemIndex", &TParamComboBox::ItemIndex, -1)
                  .Creatable()
                  .Build());
  return info;
}

// Has no string list and no extents of its own, so there is nothing here for Bounded to wrap.
const TClassInfo& TParamSpinEdit::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TParamSpinEdit>("TSpinEdit", &TParamControl::StaticClassInfo())
                                     .Integer("MaxValue", &TParamSpinEdit::MaxValue, 0)
                                     .Integer("MinValue", &TParamSpinEdit::MinValue, 0)
                                     .Integer("Value", &TParamSpinEdit::Value, 0)
                                     .Creatable()
                                     .Build();
  return info;
}

const TClassInfo& TParamEdit::StaticClassInfo() {
  // StoredWhen applies to the property declared just before it, here Text, so the order of these
  // calls matters. The condition looks at the object being saved: the same control stores its text
  // as long as PasswordChar is 0.
  static const TClassInfo info = TClassBuilder<TParamEdit>("TEdit", &TParamControl::StaticClassInfo())
                                     .String("Text", &TParamEdit::Text, std::string())
                                     // A password never goes into GUI lines: they are
                                     // saved with the parameters, in the clear.
                                     .StoredWhen([](const TParamEdit& e) { return e.PasswordChar == 0; })
                                     .Char("PasswordChar", &TParamEdit::PasswordChar, '\0')
                                     .Creatable()
                                     .Build();
  return info;
}

// Like TFont, this is a part of its owner and not Creatable; TLabeledEdit gives access to it.
const TClassInfo& TParamEditLabel::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TParamEditLabel>("TBoundLabel", &TPersistent::StaticClassInfo())
                                     .String("Caption", &TParamEditLabel::Caption, std::string())
                                     .Build();
  return info;
}

// Adds the label to everything TEdit has, including the rule that keeps passwords out of saved
// text. The const_cast lets a reader fill the label in place, as the accessor itself receives a
// const control.
const TClassInfo& TParamLabeledEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TParamLabeledEdit>("TLabeledEdit", &TParamEdit::StaticClassInfo())
          .Object("EditLabel", "TBoundLabel",
                  [](const TParamLabeledEdit& c) { return const_cast<TParamEditLabel*>(&c.EditLabel); })
          .Creatable()
          .Build();
  return info;
}

// ---- TTaskListBox --------------------------------------------------------------

void TTaskListBox::SetItems(std::vector<std::string> items) {
  // Checked before anything changes, so a refused list leaves the items and their marks untouched.
  CheckItemCount(items.size());
  Items = std::move(items);
  // Keeps one mark per item and clears them all, even when the new items equal the old ones. Marks
  // have to be set again after the items.
  Checked.assign(Items.size(), false);
}

std::string TTaskListBox::ItemsText() const { return JoinListText(Items); }

void TTaskListBox::SetItemsText(std::string_view text) { SetItems(SplitListText(text)); }

// Writes the checked items in list order, in the form SetCheckedItemsAsText reads; "*" is never
// written, even when all are checked.
std::string TTaskListBox::CheckedItemsAsText() const {
  std::string out;
  for (std::size_t i = 0; i < Items.size(); ++i)
    if (i < Checked.size() && Checked[i]) out += Items[i] + ";";
  return out;
}

// Replaces all marks and does not add to them: with items A, B and C the text "c;a;" gives true,
// false, true. The result has one mark per item, whatever size Checked had before.
void TTaskListBox::SetCheckedItemsAsText(std::string_view text) {
  Checked = CheckedByText(text, Items.size(), [this](std::size_t i) { return Items[i]; });
}

const TClassInfo& TTaskListBox::StaticClassInfo() {
  // Items is read from form files that list the items, but written as
  // ItemsText only, so the items are not stored twice.
  static const TClassInfo info =
      Bounded(TClassBuilder<TTaskListBox>("TTaskListBox", &TParamControl::StaticClassInfo())
                  .StringList("Items", &TTaskListBox::Items)
                  .StoredWhen([](const TTaskListBox&) { return false; })
                  .StringAccess(
                      "ItemsText", [](const TTaskListBox& o) { return o.ItemsText(); },
                      [](TTaskListBox& o, std::string v) { o.SetItemsText(v); }, std::string())
                  .StringAccess(
                      "CheckedItemsAsText", [](const TTaskListBox& o) { return o.CheckedItemsAsText(); },
                      [](TTaskListBox& o, std::string v) { o.SetCheckedItemsAsText(v); }, std::string())
                  .Creatable()
                  .Build());
  return info;
}

// ---- TTCLabeledFloatEdit -------------------------------------------------------

double TTCLabeledFloatEdit::Value() const {
  double value = 0;
  // Blanks around the number are ignored, and a text that is empty or not a number counts as 0, so
  // callers get no error for unfinished input.
  return TryStrToFloatTolerant(Trim(Text), value) ? value : 0.0;
}

// Always writes four decimals, so 1.5 becomes "1.5000" and 1.23456 becomes "1.2346". Value then
// reads back the rounded number.
void TTCLabeledFloatEdit::SetValue(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", value);  // the C locale: always "."
  Text = buf;
}

// Value has no field of its own: it reads and writes the inherited Text, so whichever of the two
// properties is set last decides the content.
const TClassInfo& TTCLabeledFloatEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TTCLabeledFloatEdit>("TTCLabeledFloatEdit", &TParamLabeledEdit::StaticClassInfo())
          .FloatAccess(
              "Value", [](const TTCLabeledFloatEdit& o) { return o.Value(); },
              [](TTCLabeledFloatEdit& o, double v) { o.SetValue(v); }, 0.0)
          .Creatable()
          .Build();
  return info;
}

// ---- TTaskExportGrid -----------------------------------------------------------

std::string TTaskExportGrid::ItemsText() const {
  // One entry per row in row order, so a row with an empty name still keeps its place in the text.
  std::string out;
  for (const TRow& r : Rows) out += r.Database + ";";
  return out;
}

// Rows are matched to items by position, and the row count follows the item count. The names are
// trimmed, so "Acme; Beta" gives "Acme" and "Beta". Marks and exported names are looked up by
// these names, so this setter goes before the other two.
void TTaskExportGrid::SetItemsText(std::string_view text) {
  const std::vector<std::string> items = SplitListText(text);
  Rows.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) Rows[i].Database = Trim(items[i]);
}

std::string TTaskExportGrid::CheckedItemsAsText() const {
  std::string out;
  for (const TRow& r : Rows)
    if (r.Checked) out += r.Database + ";";
  return out;
}

// Compares with the row names as SetItemsText stored them, ignoring case. CheckedByText returns
// exactly one mark per row, which makes the loop below safe to index.
void TTaskExportGrid::SetCheckedItemsAsText(std::string_view text) {
  const std::vector<bool> checked = CheckedByText(text, Rows.size(), [this](std::size_t i) { return Rows[i].Database; });
  for (std::size_t i = 0; i < Rows.size(); ++i) Rows[i].Checked = checked[i];
}

// Writes a pair for each row, also when no other name is set: a row "Acme" without one gives
// "Acme=;", which reads back as an empty name.
std::string TTaskExportGrid::AlternateNames() const {
  std::string out;
  for (const TRow& r : Rows) out += r.Database + "=" + r.ExportedName + ";";
  return out;
}

// Goes row by row, so pairs for databases not in the grid are ignored. Each name is cleared first,
// which means a row without a pair ends up empty and does not keep its earlier name.
void TTaskExportGrid::SetAlternateNames(std::string_view text) {
  const std::vector<std::string> pairs = SplitListText(text);
  for (TRow& r : Rows) {
    r.ExportedName.clear();
    for (const std::string& pair : pairs) {
      const std::size_t eq = pair.find('=');
      // The first "=" divides the pair, so the exported name may contain more of them: "Acme=A=B"
      // gives "A=B". Pieces without "=" are skipped.
      if (eq != std::string::npos && SameText(pair.substr(0, eq), r.Database)) {
        r.ExportedName = pair.substr(eq + 1);
        // The first matching pair wins when a database is named twice.
        break;
      }
    }
  }
}

// Bounded is not used, because the rows are filled from texts only and SplitListText already
// limits their number. ItemsText has to be applied before the other two, which find their rows by
// name.
const TClassInfo& TTaskExportGrid::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TTaskExportGrid>("TTaskExportGrid", &TParamControl::StaticClassInfo())
          .StringAccess(
              "ItemsText", [](const TTaskExportGrid& o) { return o.ItemsText(); },
              [](TTaskExportGrid& o, std::string v) { o.SetItemsText(v); }, std::string())
          .StringAccess(
              "CheckedItemsAsText", [](const TTaskExportGrid& o) { return o.CheckedItemsAsText(); },
              [](TTaskExportGrid& o, std::string v) { o.SetCheckedItemsAsText(v); }, std::string())
          .StringAccess(
              "AlternateNames", [](const TTaskExportGrid& o) { return o.AlternateNames(); },
              [](TTaskExportGrid& o, std::string v) { o.SetAlternateNames(v); }, std::string())
          .Creatable()
          .Build();
  return info;
}

// ---- registration --------------------------------------------------------------

const TClassInfo* FindParamControlClass(std::string_view name) {
// Each entry of the included list becomes one comparison that returns at the first match, ignoring
// case. A new control class can be found by name only once it has an entry there.
#define RV_PARAM_CLASS(cls, model) \
  if (SameText(name, #cls)) return &model::StaticClassInfo();
#include "output/dialogs/ParamControlClasses.def"
  // An unknown name gives a null pointer and no exception, so callers have to test the result.
  return nullptr;
}

}  // namespace rv
