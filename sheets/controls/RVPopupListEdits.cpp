/*
 * Turns a list of option lines into a menu tree, a lookup from value to line, and HTML select
 * markup. A picked item goes through ChoiceClick, which works out the value from the line its Tag
 * points at, and CommitChoice, which writes it as the edit's text and leaves the edit through
 * DoExit. The menu and the lookup both hold line positions in options_, so whatever changes the
 * options must refresh the two together. The unit edits only supply fixed lists to this machinery,
 * and the product list refreshes its options just before its menu opens.
 */
#include "sheets/controls/RVPopupListEdits.h"

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/base/ValueScope.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr const char* kSubmenuStart = "SUBMENU_START";
constexpr const char* kSubmenuEnd = "SUBMENU_END";
constexpr const char* kClear = "<Clear>";
constexpr const char* kTypeCustom = "<Type Custom Value>";
constexpr const char* kLineBreak = "\r\n";

// Both captions stand for "no value", so ChoiceClick stores an empty string for either.
bool IsEmptyingChoice(const std::string& text) { return SameText(text, kClear) || SameText(text, kTypeCustom); }

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

}  // namespace

std::string OptionName(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

std::string OptionValueAfterFirst(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(eq + 1);
}

// Differs from OptionValueAfterFirst only when a line has several "=": "A=B=C" gives "C" here and
// "B=C" there.
std::string OptionValueAfterLast(const std::string& line) {
  const std::size_t eq = line.rfind('=');
  return eq == std::string::npos ? line : line.substr(eq + 1);
}

bool OptionListHasValue(const std::vector<std::string>& options, const std::string& value) {
  for (const std::string& line : options) {
    const std::size_t eq = line.find('=');
    // When "=" ends the line, eq + 1 equals the line's length, which substr accepts and answers
    // with an empty view.
    const std::string_view v = eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1);
    if (SameText(v, value)) return true;
  }
  return false;
}

std::string OptionValueOfName(const std::vector<std::string>& options, const std::string& name) {
  for (const std::string& line : options) {
    const std::size_t eq = line.find('=');
    // A line without "=" has no name and is passed over, even if its whole text equals the name.
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name)) return line.substr(eq + 1);
  }
  return {};
}

// --- TRvcPopupListEdit ------------------------------------------------------------

TRvcPopupListEdit::TRvcPopupListEdit() {
  AutoSelect = false;
  AllowTyping = false;
  Cursor = -21;  // crHandPoint
  ShowPopupMarker = true;
  // A change from empty to empty is not reported; a change with data on either side is.
  RVLink().OnAfterSetData = [this](TRVLink* link, const std::string& value) {
    if (OnChangePopupData && (!link->PreviousData().empty() || !value.empty()))
      OnChangePopupData(this, link->PreviousData(), value);
  };
  RVLink().OnAfterSetMaster = [this](TRVLink* link, const std::string& master) {
    if (OnChangeMasterData) OnChangeMasterData(this, link->DataName(), link->DataPosition(), master);
  };
}

void TRvcPopupListEdit::SetOptionList(const std::vector<std::string>& list) {
  options_ = list;
  // The index and the menu tags are positions in the old list, so both are renewed with it.
  valueIndexBuilt_ = false;
  BuildChoiceMenu();
}

int TRvcPopupListEdit::IndexOfValue(const std::string& value) const {
  if (!valueIndexBuilt_) {
    valueIndex_.clear();
    for (std::size_t i = 0; i < options_.size(); ++i)
      valueIndex_.emplace(UpperCase(OptionValueAfterFirst(options_[i])), static_cast<int>(i));
    valueIndexBuilt_ = true;
  }
  const auto it = valueIndex_.find(UpperCase(value));
  return it == valueIndex_.end() ? -1 : it->second;
}

void TRvcPopupListEdit::SetRateSection(const std::string& section) {
  rateSection_ = Trim(section);
  if (!rateSection_.empty() && OnNeedRateSection) {
    std::vector<std::string> list;
    OnNeedRateSection(this, rateSection_, UseAbbreviations, list);
    SetOptionList(list);
  }
  // The text is formatted again after the list is replaced, because under ShowFullText the caption
  // for the same data may have changed.
  SetText(FormatText(RVLink().GetDataString()));
}

// Builds the tree in one pass. "A=1", SUBMENU_START, "B=2", SUBMENU_END, "C=3" gives A and C at
// the top with B inside A, and the tags 0, 2 and 4.
void TRvcPopupListEdit::BuildChoiceMenu() {
  menu_.clear();
  // The open submenus.  A container only grows through the item on top of
  // the stack, so the pointers held here stay valid while they are held.
  std::vector<TRvcMenuItem*> open;
  // The item added last becomes the parent when a start mark follows. It is still null if the list
  // opens with a mark, and the lines after that mark then go to the top level.
  TRvcMenuItem* last = nullptr;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const std::string& line = options_[i];
    if (line == kSubmenuStart) {
      open.push_back(last);
      continue;
    }
    if (line == kSubmenuEnd) {
      // An end mark with no open submenu is ignored.
      if (!open.empty()) open.pop_back();
      continue;
    }
    TRvcMenuItem item;
    item.Caption = OptionName(line);
    item.Name = "puiPop" + std::to_string(i);
    // The tag counts the mark lines too and does not depend on sorting, so it leads straight back
    // to the option line.
    item.Tag = static_cast<int>(i);
    std::vector<TRvcMenuItem>& into = open.empty() || !open.back() ? menu_ : open.back()->Items;
    auto at = into.end();
    // Inserts before the first caption that compares greater, which sorts each level on its own
    // and keeps equal captions in option order.
    if (sortMenus_)
      for (auto it = into.begin(); it != into.end(); ++it)
        if (CompareText(it->Caption, item.Caption) > 0) {
          at = it;
          break;
        }
    // The address is taken from the result of insert, since growing the vector may move its
    // elements.
    last = &*into.insert(at, std::move(item));
  }
}

void TRvcPopupListEdit::ChoiceClick(const TRvcMenuItem& item) {
  if (!item.Items.empty()) return;
  // Rejects the default tag of -1 and tags left over from a longer list.
  if (item.Tag < 0 || item.Tag >= static_cast<int>(options_.size())) return;
  const std::string caption = item.Caption;  // the item may go with a rebuild
  std::string value = OptionValueAfterLast(options_[static_cast<std::size_t>(item.Tag)]);
  // "Red=" has no value, so its caption "Red" is stored. "<Clear>=" stays empty, and a plain
  // "<Clear>" line arrives here as its own value and is emptied by the next line.
  if (value.empty() && !IsEmptyingChoice(Trim(caption))) value = caption;
  if (IsEmptyingChoice(value)) value.clear();
  CommitChoice(value);
}

void TRvcPopupListEdit::CommitChoice(const std::string& value) {
  // The old data is read before the commit, because it is compared with the result afterwards.
  const std::string old = RVLink().GetDataString();
  SetText(value);
  SetModifiedFlag(true);
  DoExit();
  // If the commit leaves the data as it was, the compare state is refreshed here explicitly.
  if (RVLink().GetDataString() == old) RVLink().RefreshCompareState(old);
  SetSelection(static_cast<int>(Text().size()), 0);
}

void TRvcPopupListEdit::ShowChoiceMenu(int x, int y, bool screenPoint) {
  // A flat list has one top-level item per line. Marks and nested lines add none, so a list with
  // submenus differs in number and is rebuilt at each opening: the five lines traced at
  // BuildChoiceMenu give two items.
  if (options_.size() != menu_.size()) BuildChoiceMenu();
  TRvcPopupRequest request;
  request.Kind = TRvcPopupKind::ChoiceMenu;
  request.ScreenPoint = screenPoint;
  request.X = x;
  request.Y = y;
  RequestPopup(request);
}

// The point is relative to the control, not the screen: a width of 90 and a height of 20 give (60,
// 10).
void TRvcPopupListEdit::OpenMenuAtKeyPoint() { ShowChoiceMenu(Width * 2 / 3, Height / 2, false); }

void TRvcPopupListEdit::SelectRandomItem(const TRandomIndex& random) {
  if (options_.size() != menu_.size()) BuildChoiceMenu();
  if (menu_.empty() || !random) return;
  const int r = random(static_cast<int>(menu_.size()));
  // A draw of 0 at the top level ends the call without a choice, while inside a submenu 0 is a
  // valid pick.
  if (r <= 0 || r >= static_cast<int>(menu_.size())) return;
  const TRvcMenuItem* item = &menu_[static_cast<std::size_t>(r)];
  while (!item->Items.empty()) {
    const int s = random(static_cast<int>(item->Items.size()));
    if (s < 0 || s >= static_cast<int>(item->Items.size())) return;
    item = &item->Items[static_cast<std::size_t>(s)];
  }
  // A copy is passed on because committing can run handlers that replace the option list, and item
  // points into menu_.
  const TRvcMenuItem chosen = *item;
  ChoiceClick(chosen);
}

void TRvcPopupListEdit::FormatText(const std::string& data, std::string& text) const {
  text = data;
  if (!ShowFullText) return;
  // A value that is not in the list is shown as it stands; with ShowFullText a listed "ft" shows
  // as "Feet".
  const int at = IndexOfValue(data);
  if (at >= 0) text = OptionName(options_[static_cast<std::size_t>(at)]);
}

void TRvcPopupListEdit::UnformatText(const std::string& text, std::string& data) const {
  // The reverse of FormatText. Text that matches no caption passes through unchanged, so a value
  // such as "ft" set directly stays "ft".
  data = text;
  if (!ShowFullText) return;
  for (const std::string& line : options_) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos ? SameText(line, text) : SameText(std::string_view(line).substr(0, eq), text)) {
      data = OptionValueAfterFirst(line);
      return;
    }
  }
}

bool TRvcPopupListEdit::IsNoOption(const std::string& value) const {
  // Blank values, edits that allow typing and empty option lists have nothing to violate, so only
  // a non-blank value missing from a filled list counts.
  return !Trim(value).empty() && !AllowTyping && !options_.empty() && IndexOfValue(value) < 0;
}

bool TRvcPopupListEdit::IsFlaggedValue(const std::string& value) const { return IsNoOption(value); }

void TRvcPopupListEdit::ValidateLinkData(TRVLink* link, std::string& value) {
  // A fill keeps a value that is no longer an option (it shows flagged);
  // only the user's own commit empties it.
  if (Committing() && IsNoOption(value)) {
    value.clear();
    link->SetModified(true);
  }
  // The base check runs last, so it sees the value after any emptying.
  TRvcEdit::ValidateLinkData(link, value);
}

void TRvcPopupListEdit::LinkDataChanged(TRVLink* link, const std::string& value) {
  const bool hasDefault = DefaultOption >= 0 && DefaultOption < static_cast<int>(options_.size());
  if (hasDefault && value.empty() && OnChangeData && !writingDefault_) {
    // The sheet stores the default; it comes back through the link.  The
    // guard keeps a sheet that refuses it from asking again and again.
    const std::string name = OptionName(options_[static_cast<std::size_t>(DefaultOption)]);
    const std::string d = ShowFullText ? name : OptionValueOfName(options_, name);
    const TValueScope writing(writingDefault_, true);
    OnChangeData(this, link->DataName(), link->DataPosition(), d);
    // The base class is not told of the empty value here, since the default is written in its
    // place.
    return;
  }
  TRvcEdit::LinkDataChanged(link, value);
}

// Returns the stored data rather than the shown text, which may be a caption. The index is ignored
// because the edit holds one value.
void TRvcPopupListEdit::GetCurrentData(int, std::string& data) { data = RVLink().GetDataString(); }

// Changes from TRVPopupMenu::Run take the same path as a menu choice.
void TRvcPopupListEdit::ChangeData(TRVLink*, const std::string& value) { CommitChoice(value); }

std::string TRvcPopupListEdit::OptionsHtml() const {
  std::string html = std::string(">") + kLineBreak;
  for (const std::string& line : options_) {
    std::string n, v;
    Norv_SplitAt(line, "=", n, v, saSplitAround);
    if (SameText(n, kSubmenuStart)) {
      html += "<optgroup>";
    } else if (SameText(n, kSubmenuEnd)) {
      html += "</optgroup>";
    } else {
      // The bracketed name must be emptied before the next line copies it into a missing value;
      // "<Clear>=" then yields an option with neither value nor text.
      if (!n.empty() && n[0] == '<') n.clear();
      if (v.empty()) v = n;
      html += "  <option value=\"" + XMLEscape(v) + "\">" + XMLEscape(n) + "</option>";
    }
    html += kLineBreak;
  }
  return html + "</select>";
}

void TRvcPopupListEdit::DoEnter() {
  TRvcEdit::DoEnter();
  if (!AllowTyping) return;
  // Only the first "<Clear>" line is renamed. The number of lines stays the same, so the count
  // test in ShowChoiceMenu would miss the change; hence the explicit rebuild and the dropped
  // index.
  for (std::string& line : options_)
    if (SameText(Trim(line), kClear)) {
      line = kTypeCustom;
      valueIndexBuilt_ = false;
      BuildChoiceMenu();
      break;
    }
}

void TRvcPopupListEdit::DoExit() {
  TRvcEdit::DoExit();
  Repaint();
}

bool TRvcPopupListEdit::KeyDown(int key, unsigned shift) {
  const bool swallowed = TRvcEdit::KeyDown(key, shift);
  Repaint();
  return swallowed;
}

TKeyPressResult TRvcPopupListEdit::KeyPress(char ch) {
  // The cast keeps characters above 127 from turning negative where char is signed and passing for
  // control characters.
  if (static_cast<unsigned char>(ch) <= 31)  // backspace and the like reach the text
    return Locked() || ReadOnly ? TKeyPressResult::Dropped : TKeyPressResult::Accepted;
  // Tested before ReadOnly, so an edit that is both still reports the click on a locked field.
  if (Locked()) {
    if (OnLockedClick) OnLockedClick(this, 0);
    return TKeyPressResult::Dropped;
  }
  if (ReadOnly) return TKeyPressResult::Dropped;
  if (AllowTyping) return TRvcEdit::KeyPress(ch);
  if (QuickKey && IsLetter(ch)) {
    // Looks at top-level items only and takes the first match. With QuickKeyIndex 1, "y" in the
    // length units matches "yds" and picks Yards; values too short for the index are skipped.
    for (const TRvcMenuItem& item : menu_) {
      const std::string value = OptionValueOfName(options_, item.Caption);
      const int at = QuickKeyIndex - 1;
      if (at >= 0 && at < static_cast<int>(value.size()) && AsciiUpper(value[static_cast<std::size_t>(at)]) == AsciiUpper(ch)) {
        const TRvcMenuItem chosen = item;
        ChoiceClick(chosen);
        return TKeyPressResult::Dropped;
      }
    }
  }
  OpenMenuAtKeyPoint();
  return TKeyPressResult::Dropped;
}

void TRvcPopupListEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  if (!ReadOnly) ShowChoiceMenu(screenX, screenY, true);
}

const TClassInfo& TRvcPopupListEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    using E = TRvcPopupListEdit;
    TClassBuilder<E> b("TRvcPopupListEdit", &TRvcEdit::StaticClassInfo());
    // OptionList is stored only without a rate section, which would fetch the list again, and only
    // while OptionListStored is on; SetUnits turns it off because the constructors supply the
    // units.
    b.Boolean("QuickKey", &E::QuickKey)
        .Integer("QuickKeyIndex", &E::QuickKeyIndex)
        .StringAccess("RateSection", [](const E& e) { return e.RateSection(); },
                      [](E& e, std::string v) { e.SetRateSection(v); })
        .StringListAccess("OptionList", [](const E& e) { return e.OptionList(); },
                          [](E& e, std::vector<std::string> v) { e.SetOptionList(v); })
        .StoredWhen([](const E& e) { return Trim(e.RateSection()).empty() && e.OptionListStored; })
        .OrdinalAccess(
            "SortMenus", TPropKind::pkEnum, [](const E& e) { return e.SortMenus(); },
            [](E& e, std::int64_t v) { e.SetSortMenus(v != 0); }, &BooleanEnumInfo())
        .Boolean("ShowFullText", &E::ShowFullText, false)
        .Boolean("UseAbbreviations", &E::UseAbbreviations, true)
        .Creatable();
    return b.Build();
  }();
  return info;
}

// --- self-calculating and unit edits ----------------------------------------------

TRvcControlTraits TrvcSelfCalcPopupListEdit::GetControlTraits() const {
  TRvcControlTraits traits = TRvcPopupListEdit::GetControlTraits();
  traits.IsUnitSelection = true;
  return traits;
}

// The quick key index counts from 1 and the default option from 0. The options and the default are
// in place before the initial data is set.
void TrvcSelfCalcPopupListEdit::SetUnits(const std::vector<std::string>& units, int quickKeyIndex, int defaultOption,
                                         const std::string& initial) {
  OptionListStored = false;
  SetOptionList(units);
  QuickKey = true;
  QuickKeyIndex = quickKeyIndex;
  // The longest unit codes, such as "yds" and "cft", have three characters.
  RVLink().SetDataSize(3);
  DefaultOption = defaultOption;
  RVLink().SetData(initial);
}

const TClassInfo& TrvcSelfCalcPopupListEdit::StaticClassInfo() {
  static const TClassInfo info = TClassBuilder<TrvcSelfCalcPopupListEdit>("TrvcSelfCalcPopupListEdit",
                                                                          &TRvcPopupListEdit::StaticClassInfo())
                                     .StringList("AffectedFields", &TrvcSelfCalcPopupListEdit::AffectedFields)
                                     .Creatable()
                                     .Build();
  return info;
}

TRvcUOMEdit::TRvcUOMEdit() {
  // The first letters i, f, y, c and m all differ, so index 1 is enough to tell the units apart.
  SetUnits({"Inches=in", "Feet=ft", "Yards=yds", "Centimetres=cm", "Metres=m"}, 1, 0, "in");
}

TRvcWeightUOMEdit::TRvcWeightUOMEdit() { SetUnits({"Pounds=lbs", "Kilograms=kg"}, 1, 0, "lbs"); }

TRvcCubeUOMEdit::TRvcCubeUOMEdit() {
  // All values begin with "c", so quick keys test the second letter: i, f, y, c or b. Default
  // option 1 is Cubic Feet, in step with "cft".
  SetUnits({"Cubic Inches=cin", "Cubic Feet=cft", "Cubic Yards=cyd", "Cubic Centimetres=ccm", "Cubic Metres=cbm"}, 2,
           1, "cft");
}

const TClassInfo& TRvcUOMEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcUOMEdit>("TRvcUOMEdit", &TrvcSelfCalcPopupListEdit::StaticClassInfo()).Creatable().Build();
  return info;
}

const TClassInfo& TRvcWeightUOMEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcWeightUOMEdit>("TRvcWeightUOMEdit", &TrvcSelfCalcPopupListEdit::StaticClassInfo())
          .Creatable()
          .Build();
  return info;
}

const TClassInfo& TRvcCubeUOMEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TRvcCubeUOMEdit>("TRvcCubeUOMEdit", &TrvcSelfCalcPopupListEdit::StaticClassInfo())
          .Creatable()
          .Build();
  return info;
}

// --- product list ---------------------------------------------------------------------

void TrvcProductPopupListEdit::ShowChoiceMenu(int x, int y, bool screenPoint) {
  // Must come before the base call, which compares the list with the menu and rebuilds it if
  // needed. Clicks and keys that open the menu both pass through here.
  if (OnNeedProductList) OnNeedProductList(this);
  TRvcPopupListEdit::ShowChoiceMenu(x, y, screenPoint);
}

const TClassInfo& TrvcProductPopupListEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TrvcProductPopupListEdit>("TrvcProductPopupListEdit", &TRvcPopupListEdit::StaticClassInfo())
          .Creatable()
          .Build();
  return info;
}

}  // namespace rv
