/*
 * Applies one call to all links of a field, and finds fields by name and position. AddControlLink
 * puts each new link in a list of its own; SortAndMerge then joins the lists that share a key and
 * sets sorted_. IndexOf searches by halves while sorted_ is set and scans from the front
 * otherwise, so lookups work in both phases. A list is identified by its first link, and the calls
 * that take a name end in FindLinkList, which raises for an unknown field.
 */
#include "sheets/controls/RVLinkList.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVControlInterfaces.h"

namespace rv {

// --- TRVLinkList -------------------------------------------------------------

void TRVLinkList::AddLink(TRVLink* link) {
  // The search for a link already present keeps a merge from entering it twice, so a value set on
  // the list reaches each link once.
  if (!link || std::find(links_.begin(), links_.end(), link) != links_.end()) return;
  links_.push_back(link);
}

void TRVLinkList::SetData(const std::string& value) {
  Each([&](TRVLink& l) { l.SetData(value); });
}
void TRVLinkList::SetMasterData(const std::string& value) {
  Each([&](TRVLink& l) { l.SetMasterData(value); });
}
void TRVLinkList::SetDefaultString(const std::string& value) {
  Each([&](TRVLink& l) { l.SetDefaultString(value); });
}
void TRVLinkList::ClearData() {
  Each([](TRVLink& l) { l.ClearData(); });
}
void TRVLinkList::ClearModified() {
  Each([](TRVLink& l) { l.SetModified(false); });
}
void TRVLinkList::SetNotify(bool on) {
  Each([&](TRVLink& l) { l.SetNotify(on); });
}
void TRVLinkList::SetCompareEnabled(bool on) {
  Each([&](TRVLink& l) { l.SetCompareEnabled(on); });
}
void TRVLinkList::SetCompareFactor(double factor) {
  Each([&](TRVLink& l) { l.SetCompareFactor(factor); });
}
void TRVLinkList::ClearSelfCalcUnits() {
  Each([](TRVLink& l) {
    // Links without a control are passed over, since only the control's traits tell whether it
    // selects units.
    if (l.Control() && l.Control()->GetControlTraits().IsUnitSelection) l.SetData("");
  });
}
bool TRVLinkList::ContainsPositions() const {
  bool any = false;
  // Each has no early exit, so all links are visited; once any is true, the remaining positions
  // are no longer read.
  Each([&](TRVLink& l) { any = any || l.DataPosition() != 0; });
  return any;
}
bool TRVLinkList::IsModified() const {
  bool any = false;
  Each([&](TRVLink& l) { any = any || l.Modified(); });
  return any;
}

// --- TRVControlLinkList ------------------------------------------------------

namespace {

// GetLink raises std::out_of_range on an empty list, so callers check Count first or rely on
// SortAndMerge having removed empty lists.
const TRVLink& First(const TRVLinkList& list) { return *list.GetLink(0); }

// Orders (name, position) keys as the sorted list holds them.
int CompareKey(const std::string& name, int position, const TRVLink& link) {
  // Negative when the key comes before the link. The position decides only between equal names:
  // ("Price", 2) against a link "price" at position 5 gives -1.
  const int byName = CompareText(name, link.DataName());
  if (byName != 0) return byName;
  return position < link.DataPosition() ? -1 : position > link.DataPosition() ? 1 : 0;
}

std::string NotFound(const std::string& dataName, int position) {
  return "Field " + dataName + "." + std::to_string(position) + " not found.";
}

}  // namespace

// The index returned holds only until SortAndMerge or Clear, as merging moves and removes lists. A
// null link still adds a list, an empty one.
int TRVControlLinkList::AddControlLink(TRVLink* link) {
  auto list = std::make_unique<TRVLinkList>();
  list->AddLink(link);
  lists_.push_back(std::move(list));
  sorted_ = false;
  return Count() - 1;
}

// Only the lists are freed; the links they point to stay with their controls.
void TRVControlLinkList::Clear() {
  lists_.clear();
  sorted_ = false;
}

int TRVControlLinkList::IndexOf(const std::string& dataName, int position) const {
  if (!sorted_) {
    for (int i = 0; i < Count(); ++i) {
      const TRVLinkList& list = *lists_[static_cast<std::size_t>(i)];
      // A list made from a null link has no first link to compare, and First would raise on it.
      if (list.Count() == 0) continue;
      if (SameText(First(list).DataName(), dataName) && (position < 0 || First(list).DataPosition() == position))
        return i;
    }
    return -1;
  }
  // A lower-bound search, so that any position answers the field's first
  // list whichever list a plain binary search would meet first.
  auto less = [&](const std::unique_ptr<TRVLinkList>& list, int) {
    // True while a list lies before the wanted key. A negative position compares names alone, so
    // the search stops at the field's lowest position. With Price.0, Price.1 and Size.0 in order,
    // ("Price", -1) gives index 0 and ("Price", 1) gives index 1.
    return position < 0 ? CompareText(First(*list).DataName(), dataName) < 0
                        : CompareKey(dataName, position, First(*list)) > 0;
  };
  // The 0 is only a filler for the value argument; the real key reaches the comparison through the
  // capture.
  const auto it = std::lower_bound(lists_.begin(), lists_.end(), 0, less);
  if (it == lists_.end()) return -1;
  const TRVLink& found = First(**it);
  // The bound is the first list not before the key, which may belong to another field or position,
  // so it still has to be checked for a match.
  if (!SameText(found.DataName(), dataName) || (position >= 0 && found.DataPosition() != position)) return -1;
  return static_cast<int>(it - lists_.begin());
}

TRVLinkList* TRVControlLinkList::FindLinkList(const std::string& dataName, int position) const {
  const int index = IndexOf(dataName, position);
  // Raising here lets the callers use the result without a null check. A search for any position
  // reads "Field Price.-1 not found."
  if (index < 0) throw ERVFormFieldListException(NotFound(dataName, position));
  return GetLinkList(index);
}

TRVLink* TRVControlLinkList::FindLink(const std::string& dataName, int position) const {
  TRVLinkList* list = FindLinkList(dataName, position);
  if (list->Count() == 0) throw ERVFormFieldListException(NotFound(dataName, position));
  return list->GetLink(0);
}

void TRVControlLinkList::SetData(const std::string& value, const std::string& dataName, int position) {
  FindLinkList(dataName, position)->SetData(value);
}
void TRVControlLinkList::SetMasterData(const std::string& value, const std::string& dataName, int position) {
  FindLinkList(dataName, position)->SetMasterData(value);
}
void TRVControlLinkList::SetDefault(const std::string& defaultString, const std::string& dataName, int position) {
  FindLinkList(dataName, position)->SetDefaultString(defaultString);
}
std::string TRVControlLinkList::GetData(const std::string& dataName, int position) const {
  return FindLink(dataName, position)->GetDataString();
}
std::int32_t TRVControlLinkList::GetDataAsInteger(const std::string& dataName, int position) const {
  std::int32_t value = 0;
  // Only a text that is no integer gives 0; a field that is not there still raises.
  return TryStrToInt(GetData(dataName, position), value) ? value : 0;
}
void TRVControlLinkList::SetDataAsInteger(const std::string& dataName, int position, std::int64_t value) {
  SetData(std::to_string(value), dataName, position);
}

void TRVControlLinkList::ClearAllData() {
  Each([](TRVLinkList& l) { l.ClearData(); });
}
void TRVControlLinkList::ClearAllDefaults() {
  Each([](TRVLinkList& l) { l.SetDefaultString(""); });
}
void TRVControlLinkList::ClearModified() {
  Each([](TRVLinkList& l) { l.ClearModified(); });
}
void TRVControlLinkList::DisableCompareState() {
  Each([](TRVLinkList& l) { l.SetCompareEnabled(false); });
}
void TRVControlLinkList::DisableNotify() {
  Each([](TRVLinkList& l) { l.SetNotify(false); });
}
void TRVControlLinkList::EnableNotify() {
  // This hook runs before any link of the lists is switched on, and OnAfterEnable only once all of
  // them are.
  if (OnBeforeEnable) OnBeforeEnable(this);
  Each([](TRVLinkList& l) { l.SetNotify(true); });
  if (OnAfterEnable) OnAfterEnable(this);
}

void TRVControlLinkList::ApplyDefaults() {
  Each([](TRVLinkList& l) {
    // The first link's default goes to every link of the list, even to one with a default of its
    // own. Fields whose first link has none keep their value.
    if (l.Count() > 0 && !First(l).DefaultString().empty()) l.SetData(First(l).DefaultString());
  });
}

void TRVControlLinkList::SortAndMerge() {
  // Lists without links cannot speak for a field.
  std::erase_if(lists_, [](const std::unique_ptr<TRVLinkList>& l) { return l->Count() == 0; });
  // The stable sort keeps lists of equal key in the order they were added, so the link added first
  // stays the one that speaks for the merged field.
  std::stable_sort(lists_.begin(), lists_.end(), [](const auto& a, const auto& b) {
    return CompareKey(First(*a).DataName(), First(*a).DataPosition(), First(*b)) < 0;
  });
  // Running from the back means an erase only shifts lists already handled. Three lists A, B, C of
  // one key fold C into B and then B into A, which keeps the link order A, B, C. Index 0 is never
  // visited as i.
  for (std::size_t i = lists_.size(); i-- > 1;) {
    const TRVLink& link = First(*lists_[i]);
    const TRVLink& before = First(*lists_[i - 1]);
    // Blank names are dropped and not merged, as they name no field; their links live on in their
    // controls.
    if (link.DataName().empty()) {
      lists_.erase(lists_.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (SameText(link.DataName(), before.DataName()) && link.DataPosition() == before.DataPosition()) {
      // The links move over before the list is erased, and AddLink skips those the earlier list
      // already has.
      for (int k = 0; k < lists_[i]->Count(); ++k) lists_[i - 1]->AddLink(lists_[i]->GetLink(k));
      lists_.erase(lists_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Blank names sort to the front, and the loop above leaves index 0 alone, so the last blank list
  // goes here.
  if (!lists_.empty() && First(*lists_.front()).DataName().empty()) lists_.erase(lists_.begin());
  sorted_ = true;
}

void TRVControlLinkList::CheckDataNames(std::vector<std::string>* receiver) const {
  std::vector<std::string> messages;
  char buffer[1024];
  for (int i = 0; i < Count(); ++i) {
    const TRVLinkList& list = *GetLinkList(i);
    for (int k = 1; k < list.Count(); ++k) {
      const TRVLink& a = *list.GetLink(k - 1);
      const TRVLink& b = *list.GetLink(k);
      // This comparison heeds case although merging ignores it, so "Price" and "price" share a
      // list and are still reported.
      if (a.DataName() != b.DataName()) {
        // snprintf cuts a message that outgrows the buffer, so very long names shorten the text
        // and do not overrun it.
        std::snprintf(buffer, sizeof buffer, "DataNames do not match - #%.1d %s - %s", i, a.DataName().c_str(),
                      b.DataName().c_str());
        messages.emplace_back(buffer);
      }
      // Merging looks at name and position only, so fields of the same name from two tables land
      // in one list and show up here.
      if (a.DataTable() != b.DataTable()) {
        std::snprintf(buffer, sizeof buffer, "Duplicate DataNames - #%.1d %s.%s - %s.%s", i, a.DataTable().c_str(),
                      a.DataName().c_str(), b.DataTable().c_str(), b.DataName().c_str());
        messages.emplace_back(buffer);
      }
    }
  }
  // With nothing to report the receiver is left as it was, not emptied.
  if (messages.empty()) return;
  // The receiver's earlier content is replaced, not added to.
  if (receiver) {
    *receiver = std::move(messages);
    return;
  }
  std::string text;
  for (const auto& m : messages) text += (text.empty() ? "" : "\r\n") + m;
  throw std::runtime_error(text);
}

}  // namespace rv
