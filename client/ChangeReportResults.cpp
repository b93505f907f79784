/*
 * Collects changed products per quote sheet and keeps a filtered, sorted view of them for each
 * sheet. A change enters through the results object, which finds or creates the sheet by file
 * name; the sheet then finds or creates the change by model and dash code. Both levels own their
 * objects in a vector and keep an index of plain pointers beside it, so the two must be changed
 * together. The filter is held by the results object and copied into the sheets, whose views are
 * rebuilt after a change of content or filter.
 */
#include "client/ChangeReportResults.h"

#include <algorithm>

#include "platform/check/Invariant.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

// States of a value that differs from its link's master value.
bool DiffersFromMaster(std::uint8_t compareState) { return compareState == 3 || compareState == 6; }

// The dash code decides only between equal models, so the dashes of one model stand together in
// the view.
bool ByModelDash(const TChangeReportChange* a, const TChangeReportChange* b) {
  const int model = CompareText(a->Product.ModelNumber, b->Product.ModelNumber);
  if (model != 0) return model < 0;
  return CompareText(a->Product.DashCode, b->Product.DashCode) < 0;
}

}  // namespace

// An unknown target gives an empty string and adds no entry, which GetSheetGroups relies on to
// skip fields that belong to no group.
std::string TChangeReportGroupList::Value(const std::string& target) const {
  const auto found = values_.find(target);
  return found == values_.end() ? std::string() : found->second;
}

void TChangeReportGroupList::SetValue(const std::string& target, const std::string& groups) {
  values_[target] = groups;
}

// The first group of a target is stored without a separator: appending "Pricing" and then "Cost"
// gives "Pricing;Cost".
void TChangeReportGroupList::AppendGroup(const std::string& target, const std::string& group) {
  std::string& value = values_[target];
  value = value.empty() ? group : value + ";" + group;
}

// Joins the group values of the sheet's links that differ from their master, looking at the first
// link of each list. Repeats are dropped by whole value, not by single group: "a;b", "b" and "A;B"
// give "a;b;b;". SetGroupsText copes with both the repeated group and the trailing separator.
std::string TChangeReportGroupList::GetSheetGroups(const TRVControlLinkList& links) {
  collected_.clear();
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList* list = links.GetLinkList(i);
    if (!list || list->Count() == 0 || !list->GetLink(0)) continue;
    const TRVLink& link = *list->GetLink(0);
    if (!DiffersFromMaster(link.CompareState())) continue;
    const std::string value = Value("Q." + link.DataName());
    if (value.empty()) continue;
    const bool known = std::any_of(collected_.begin(), collected_.end(),
                                   [&](const std::string& text) { return SameText(text, value); });
    if (!known) collected_.push_back(value);
  }
  std::string groups;
  for (const std::string& text : collected_) groups += text + ";";
  return groups;
}

TChangeReportChange::TChangeReportChange(const TRVProduct* product, const std::string& groupsText) {
  if (product) Product = *product;
  SetGroupsText(groupsText);
}

// Gives the groups as stored, in lower case and without a trailing separator, so the text can be
// passed back to SetGroupsText unchanged.
std::string TChangeReportChange::GetGroupsText() const {
  std::string text;
  for (std::size_t i = 0; i < Groups.size(); ++i) text += (i ? ";" : "") + Groups[i];
  return text;
}

// A value of the group map may name a group twice (a field that matches two
// masks of one group) and the sheet's groups join several values; the
// change keeps each group once.
void TChangeReportChange::SetGroupsText(const std::string& text) {
  Groups.clear();
  // The loop also runs when start equals the size, which handles an empty last piece; the step
  // past the end then stops it. "Pricing;;pricing;Cost" leaves "pricing" and "cost".
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string group = LowerCase(std::string_view(text).substr(start, end - start));
    if (!group.empty() && !HasGroup(group)) Groups.push_back(group);
    start = end + 1;
  }
}

// Groups holds lower-case names, so lowering the argument is enough to ignore case.
bool TChangeReportChange::HasGroup(const std::string& name) const {
  return std::find(Groups.begin(), Groups.end(), LowerCase(name)) != Groups.end();
}

// Bit n stands for status n: bits 5 (binary 101) gives the set 0 and 2. Bits above 7 are dropped.
TQuoteStatusSet QuoteStatusSetOf(unsigned bits) {
  TQuoteStatusSet set;
  for (unsigned status = 0; status < 8; ++status)
    if (bits & (1u << status)) set.insert(static_cast<std::uint8_t>(status));
  return set;
}

TChangeReportSheet::TChangeReportSheet(const TRVQuoteInfo* quoteInfo, const TChangeReportGroupList* groupList) {
  if (quoteInfo) QuoteInfo.Assign(*quoteInfo);
  if (groupList) GroupList = *groupList;
}

// Upper-casing both parts makes lookups ignore case, and keeping them apart stops "AB" with "C"
// from meeting "A" with "BC".
TChangeReportSheet::TKey TChangeReportSheet::KeyOf(const std::string& model, const std::string& dash) {
  return {UpperCase(model), UpperCase(dash)};
}

TChangeReportChange& TChangeReportSheet::AddChange(const TRVProduct& product, const std::string& groupsText) {
  const TKey key = KeyOf(product.ModelNumber, product.DashCode);
  // A product already held keeps its first data and groups; the new arguments are not merged in.
  if (const auto found = index_.find(key); found != index_.end()) return *found->second;
  changes_.push_back(std::make_unique<TChangeReportChange>(&product, groupsText));
  TChangeReportChange& change = *changes_.back();
  index_.emplace(key, &change);
  RefreshView();
  return change;
}

TChangeReportChange* TChangeReportSheet::FindChange(const std::string& model, const std::string& dash) const {
  const auto found = index_.find(KeyOf(model, dash));
  return found == index_.end() ? nullptr : found->second;
}

void TChangeReportSheet::DeleteChange(const std::string& model, const std::string& dash) {
  const auto found = index_.find(KeyOf(model, dash));
  if (found == index_.end()) return;
  // The pointer is taken before the index entry goes, since erasing invalidates the iterator.
  // Until RefreshView runs, the view may still point to the destroyed change.
  TChangeReportChange* change = found->second;
  index_.erase(found);
  std::erase_if(changes_, [&](const auto& owned) { return owned.get() == change; });
  RV_ASSERT(index_.size() == changes_.size());
  RefreshView();
}

// An empty status filter admits nothing, whereas an empty user filter admits every author.
bool TChangeReportSheet::Admits(const TChangeReportChange& change) const {
  const std::uint8_t status = change.Product.GetQuoteStatus();
  if (status > 7 || !Filter.StatusFilter.contains(status)) return false;
  return Filter.UserFilter.empty() || SameText(change.Product.LastAuthor, Filter.UserFilter);
}

void TChangeReportSheet::RefreshView() {
  view_.clear();
  for (const auto& change : changes_)
    if (Admits(*change)) view_.push_back(change.get());
  if (Filter.PreferredGroup.empty()) {
    std::sort(view_.begin(), view_.end(), ByModelDash);
    return;
  }
  const std::string& preferred = Filter.PreferredGroup;
  std::sort(view_.begin(), view_.end(), [&](const TChangeReportChange* a, const TChangeReportChange* b) {
    const bool aFirst = a->HasGroup(preferred), bFirst = b->HasGroup(preferred);
    // The preferred group splits the view in two: changes in it come first, and model and dash
    // order holds within each part.
    if (aFirst != bFirst) return aFirst;
    return ByModelDash(a, b);
  });
}

void TChangeReportResults::AddChange(const TRVQuoteInfo& quoteInfo, const TRVProduct& product,
                                     const TChangeReportGroupList* groupList, const std::string& groupsText) {
  // A new sheet is announced while it is still empty, before its first change is added and
  // announced.
  TChangeReportSheet& sheet = FindOrAddSheet(quoteInfo, groupList);
  TChangeReportChange& change = sheet.AddChange(product, groupsText);
  if (OnChangeAdded) OnChangeAdded(*this, sheet, change);
}

TChangeReportSheet& TChangeReportResults::FindOrAddSheet(const TRVQuoteInfo& quoteInfo,
                                                         const TChangeReportGroupList* groupList) {
  if (TChangeReportSheet* sheet = FindSheet(quoteInfo)) return *sheet;
  sheets_.push_back(std::make_unique<TChangeReportSheet>(&quoteInfo, groupList));
  TChangeReportSheet& sheet = *sheets_.back();
  // No view refresh is needed here, as the sheet has no changes yet; AddChange builds the view
  // with this filter.
  sheet.Filter = filter_;
  index_.emplace(quoteInfo.FileName, &sheet);
  if (OnSheetAdded) OnSheetAdded(*this, sheet);
  return sheet;
}

TChangeReportSheet* TChangeReportResults::FindSheet(const TRVQuoteInfo& quoteInfo) const {
  const auto found = index_.find(quoteInfo.FileName);
  return found == index_.end() ? nullptr : found->second;
}

void TChangeReportResults::DeleteSheet(const TRVQuoteInfo& quoteInfo) {
  const auto found = index_.find(quoteInfo.FileName);
  if (found == index_.end()) return;
  TChangeReportSheet* sheet = found->second;
  index_.erase(found);
  std::erase_if(sheets_, [&](const auto& owned) { return owned.get() == sheet; });
}

// The index goes first because it points into the sheets. The filter stays and applies to sheets
// added later.
void TChangeReportResults::Clear() {
  index_.clear();
  sheets_.clear();
}

void TChangeReportResults::SetPreferredGroup(const std::string& group) {
  filter_.PreferredGroup = group;
  PassFilter();
}

void TChangeReportResults::SetStatusFilter(const TQuoteStatusSet& statuses) {
  filter_.StatusFilter = statuses;
  PassFilter();
}

void TChangeReportResults::SetUserFilter(const std::string& user) {
  filter_.UserFilter = user;
  PassFilter();
}

// Copying the filter alone would leave the old views standing, because a sheet applies its filter
// only in RefreshView.
void TChangeReportResults::PassFilter() {
  for (const auto& sheet : sheets_) {
    sheet->Filter = filter_;
    sheet->RefreshView();
  }
}

}  // namespace rv
