/*
 * Turns option lines such as "Red=R" into both the shown text and the check list. Opening copies
 * the link's data into check marks; CancelMode reads the marks back and hands the joined values to
 * OnChangeData. The shown captions are derived text and are not parsed back, so the link's data
 * stays the source for display, marks and comparison.
 */
#include "sheets/controls/RVMultiSelectEdit.h"

#include <algorithm>

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr char kTab = 9;

// Ignores case, so a stored "r" still matches the option value "R".
bool AmongValues(const std::vector<std::string>& values, const std::string& value) {
  return std::any_of(values.begin(), values.end(), [&value](const std::string& v) { return SameText(v, value); });
}

// Each part is trimmed after the split, so "R | B" gives "R" and "B" and matches the options like
// "R|B" does.
std::vector<std::string> SplitValues(const std::string& text, const std::string& delimiter) {
  std::vector<std::string> values;
  Norv_StrToStrings(text, delimiter, values);
  for (std::string& v : values) v = Trim(v);
  return values;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// --- the check list ----------------------------------------------------------------

void TRvcCheckList::LoadItems(const std::vector<std::string>& options, bool, int maxRows) {
  items_.clear();
  for (const std::string& line : options) items_.push_back({OptionName(line), OptionValueAfterLast(line), false});
  maxRows_ = maxRows;
  loaded_ = true;
}

void TRvcCheckList::SetCheckedText(const std::vector<std::string>& options, bool useAbbreviations,
                                   const std::string& text, const std::string& delimiter) {
  // Reloads only when the counts differ. A new list of the same length goes unnoticed here, so
  // whoever changes the options must call LoadItems, as SetOptionList does through LoadPopupItems.
  if (items_.size() != options.size()) LoadItems(options, useAbbreviations, maxRows_);
  const std::vector<std::string> values = SplitValues(text, delimiter);
  for (Item& item : items_) item.Checked = AmongValues(values, item.Value);
}

std::string TRvcCheckList::GetCheckedText(const std::vector<std::string>&, bool, const std::string& delimiter) const {
  std::string text;
  // Values come out in option order, not in the order they were stored: with options R, G, B and
  // the marks set from "B|R", the result is "R|B".
  for (const Item& item : items_)
    if (item.Checked) text += (text.empty() ? "" : delimiter) + item.Value;
  return text;
}

// --- the edit ---------------------------------------------------------------------

TRvcMultiSelectEdit::TRvcMultiSelectEdit() {
  AutoSelect = false;
  AllowTyping = false;
  RVLink().SetDataType(dtString);
  Cursor = -21;  // crHandPoint
  ShowPopupMarker = true;
}

void TRvcMultiSelectEdit::SetOptionList(const std::vector<std::string>& list) {
  options_ = list;
  LoadPopupItems();
}

void TRvcMultiSelectEdit::SetRateSection(const std::string& section) {
  rateSection_ = Trim(section);
  if (!rateSection_.empty() && OnNeedRateSection) {
    std::vector<std::string> list;
    OnNeedRateSection(this, rateSection_, UseAbbreviations, list);
    // A leading "<Clear>" line is dropped, so it can't become a choice that is checked and stored
    // as a value.
    if (!list.empty() && SameText(Trim(list.front()), "<Clear>")) list.erase(list.begin());
    SetOptionList(list);
  }
  // The shown captions depend on the options, and SetOptionList does not refresh the text, so it
  // is formatted again from the link's data.
  SetText(FormatText(RVLink().GetDataString()));
}

bool TRvcMultiSelectEdit::IsOptionListStored() const {
  // Options that belong to a rate section are not stored with the control. A list holding nothing
  // but blank lines counts as empty.
  return Trim(rateSection_).empty() && !Trim(Joined(options_)).empty();
}

void TRvcMultiSelectEdit::LoadPopupItems() { checkList_.LoadItems(options_, UseAbbreviations, MaxVisibleRows); }

void TRvcMultiSelectEdit::FormatText(const std::string& data, std::string& text) const {
  if (!ShowFullText) {
    text = data;
    return;
  }
  const std::vector<std::string> values = SplitValues(data, Delimiter);
  text.clear();
  // Walking the options rather than the values gives option order: lines "Red=R" and "Blue=B" with
  // data "B|R" show "Red; Blue". A line without "=" is both caption and value, and a value that
  // matches no line is not shown.
  for (const std::string& line : options_) {
    const bool hasValue = line.find('=') != std::string::npos;
    if (AmongValues(values, hasValue ? OptionValueAfterLast(line) : line))
      text += (hasValue ? OptionName(line) : line) + "; ";
  }
  if (!text.empty()) text.resize(text.size() - 2);
}

void TRvcMultiSelectEdit::UnformatText(const std::string&, std::string& data) const {
  // The text is ignored because captions need not equal values. Answering the link's own data
  // means that unformatting the shown text cannot alter what is stored.
  data = RVLink().GetDataString();
}

void TRvcMultiSelectEdit::FormatData(const std::string& value, int kind, std::string& text, int index) {
  if (kind != fkHoverHint) {
    TRvcEdit::FormatData(value, kind, text, index);
    return;
  }
  text.clear();
  const std::string shown = FormatText(value);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Puts each caption on its own line by turning the "; " that FormatText writes into a line
    // break; "Red; Blue" becomes two lines. The extra increment skips the blank after the
    // semicolon.
    if (shown.compare(i, 2, "; ") == 0) {
      text += "\r\n";
      ++i;
    } else {
      text += shown[i];
    }
  }
}

void TRvcMultiSelectEdit::SetShowFieldNames(bool on) { ApplyShowFieldNames(on, true); }

void TRvcMultiSelectEdit::DoEnter() {
  // The base DoEnter is not called, so the focus flag has to be set here. The caret goes to the
  // end with nothing selected.
  SetFocusedFlag(true);
  SetSelection(static_cast<int>(Text().size()), 0);
}

void TRvcMultiSelectEdit::OpenCheckList(bool screenPoint, int x, int y) {
  if (!checkList_.Loaded()) LoadPopupItems();
  // Marks are rebuilt from the link's data at every opening, after the items are loaded, so marks
  // left from an earlier opening don't carry over. Visible then tells CancelMode that there is
  // something to commit.
  checkList_.SetCheckedText(options_, UseAbbreviations, RVLink().GetDataString(), Delimiter);
  checkList_.Visible = true;
  TRvcPopupRequest request;
  request.Kind = TRvcPopupKind::CheckList;
  request.ScreenPoint = screenPoint;
  request.X = x;
  request.Y = y;
  RequestPopup(request);
}

TKeyPressResult TRvcMultiSelectEdit::KeyPress(char ch) {
  // This test comes first, so a read-only or locked edit drops Tab as well. Otherwise Tab passes,
  // and any other key opens the list at a point inside the control: a width of 120 gives x = 80.
  if (ReadOnly || Locked()) return TKeyPressResult::Dropped;
  if (ch == kTab) return TKeyPressResult::Accepted;
  OpenCheckList(false, Width / 3 * 2, Height / 2);
  return TKeyPressResult::Dropped;
}

void TRvcMultiSelectEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  if (!ReadOnly) OpenCheckList(true, screenX, screenY);
}

void TRvcMultiSelectEdit::CancelMode() {
  if (!checkList_.Visible) return;
  // Hidden before the commit, so a CancelMode call made from within OnChangeData returns at once
  // instead of committing twice.
  checkList_.Visible = false;
  const std::string value = checkList_.GetCheckedText(options_, UseAbbreviations, Delimiter);
  // A calculation runs even when nothing changed.
  if ((value != RVLink().GetDataString() || !RVLink().CalcProc.empty()) && OnChangeData)
    OnChangeData(this, RVLink().DataName(), RVLink().DataPosition(), value);
  if (OnRequestFocus) OnRequestFocus(this);
}

const TClassInfo& TRvcMultiSelectEdit::StaticClassInfo() {
  static const TClassInfo info = [] {
    using E = TRvcMultiSelectEdit;
    TClassBuilder<E> b("TRvcMultiSelectEdit", &TRvcEdit::StaticClassInfo());
    b.StringListAccess("OptionList", [](const E& e) { return e.OptionList(); },
                       [](E& e, std::vector<std::string> v) { e.SetOptionList(v); })
        .StoredWhen([](const E& e) { return e.IsOptionListStored(); })
        .Boolean("ShowFullText", &E::ShowFullText)
        .Boolean("UseAbbreviations", &E::UseAbbreviations)
        .Integer("MaxVisibleRows", &E::MaxVisibleRows)
        .String("Delimiter", &E::Delimiter)
        .StringAccess("RateSection", [](const E& e) { return e.RateSection(); },
                      [](E& e, std::string v) { e.SetRateSection(v); })
        .Creatable();
    return b.Build();
  }();
  return info;
}

}  // namespace rv
