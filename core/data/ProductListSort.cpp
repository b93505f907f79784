// The orders of a product list.  Each comparison answers negative, zero or
// positive and reads the options of the list being sorted, passed in, so two
// lists can sort at the same time.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/data/Products.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

using TCompare = std::function<int(const TRVProduct&, const TRVProduct&)>;

// Differences of day counts are often fractions; a cast to int would turn 0.25 into 0 and call two
// times equal.
int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int ModelDashKey(const TRVProduct& a, const TRVProduct& b) {
  const int byModel = CompareText(a.ModelNumber, b.ModelNumber);
  return byModel != 0 ? byModel : CompareText(a.DashCode, b.DashCode);
}

int NameOrder(const TRVProduct& a, const TRVProduct& b) {
  const int byName = CompareText(a.ProductName, b.ProductName);
  return byName != 0 ? byName : ModelDashKey(a, b);
}

// The later calendar day first; the time of day does not count.
int DateOrder(const TRVProduct& a, const TRVProduct& b) {
  // The operands are swapped to put later days first. 45000.9 and 45000.1 both floor to 45000, so
  // model number and dash code decide.
  const int byDay = Sign(std::floor(b.LastRevised) - std::floor(a.LastRevised));
  return byDay != 0 ? byDay : ModelDashKey(a, b);
}

// The sub-order of the two arrangements.
int SubOrderS(TRVProductSortOptions options, const TRVProduct& a, const TRVProduct& b) {
  // When several options are set, model goes before name and name before date. With none set the
  // answer is 0 and the stable sort keeps the entries as they stood.
  if (options.Has(psSortModel)) return ModelDashKey(a, b);
  if (options.Has(psSortName)) return NameOrder(a, b);
  if (options.Has(psSortDate)) return DateOrder(a, b);
  return 0;
}

int InListFirst(TRVProductSortOptions options, const TRVProduct& a, const TRVProduct& b) {
  if (a.InList != b.InList) return a.InList ? -1 : 1;
  return SubOrderS(options, a, b);
}

int InListLast(TRVProductSortOptions options, const TRVProduct& a, const TRVProduct& b) {
  if (a.InList != b.InList) return a.InList ? 1 : -1;
  return SubOrderS(options, a, b);
}

// The sub-order of the groupings.
int SubOrderG(TRVProductSortOptions options, const TRVProduct& a, const TRVProduct& b) {
  // With both arrangements set, the one that puts listed products first wins.
  if (options.Has(psArrangeCreated)) return InListFirst(options, a, b);
  if (options.Has(psArrangeUncreated)) return InListLast(options, a, b);
  return SubOrderS(options, a, b);
}

// Returns a reference to one of its arguments, so none must outlive the comparison; the callers
// keep it static.
const std::string& GroupText(const std::string& text, const std::string& none) { return text.empty() ? none : text; }

// Different groups: the group of entries without a value last, the others
// by their texts; 0 for one group.
int GroupOrder(const std::string& a, const std::string& b, const std::string& none) {
  // An empty value takes the text of none, so an entry that really holds that text falls into the
  // same group.
  const std::string& ga = GroupText(a, none);
  const std::string& gb = GroupText(b, none);
  const int byGroup = CompareText(ga, gb);
  if (byGroup == 0) return 0;
  // The groups differ at this point, so at most one of them can be the group without a value.
  if (SameText(ga, none)) return 1;
  if (SameText(gb, none)) return -1;
  return byGroup;
}

int QuoteStatusKey(const TRVProduct& p) {
  switch (p.GetQuoteStatus()) {
    case 3: return 0;  // Work In Progress
    case 1: return 1;  // Locked
    case 2: return 2;  // Quoted
    default: return 3;  // none
  }
}

std::string PairKey(const std::string& model, const std::string& dash) {
  // The separator keeps pairs apart that would otherwise join to the same text, such as "AB" with
  // "C" and "A" with "BC". Upper case makes the lookup ignore case.
  return UpperCase(model) + '\x1F' + UpperCase(dash);
}

}  // namespace

void TRVProductList::SortWith(const TCompare& compare) {
  // The write lock is held for the whole sort, as entries are moved about. Stability matters
  // because several orders answer 0 for different products.
  TWriteLock lock(Sync());
  std::stable_sort(Items().begin(), Items().end(),
                   [&compare](const TItem& a, const TItem& b) { return compare(*a, *b) < 0; });
}

void TRVProductList::SortByModelDash() { SortWith(ModelDashKey); }
void TRVProductList::SortByName() { SortWith(NameOrder); }
void TRVProductList::SortByDate() { SortWith(DateOrder); }

void TRVProductList::SortInListFirst() {
  // The options are copied once, so every comparison of this sort sees the same ones; a change
  // halfway would make the order inconsistent.
  const auto options = SortOptions();
  SortWith([options](const TRVProduct& a, const TRVProduct& b) { return InListFirst(options, a, b); });
}

void TRVProductList::SortInListLast() {
  const auto options = SortOptions();
  SortWith([options](const TRVProduct& a, const TRVProduct& b) { return InListLast(options, a, b); });
}

void TRVProductList::SortByCategory() {
  const auto options = SortOptions();
  static const std::string none = "No Category";
  SortWith([options](const TRVProduct& a, const TRVProduct& b) {
    const int byGroup = GroupOrder(a.Category, b.Category, none);
    return byGroup != 0 ? byGroup : SubOrderG(options, a, b);
  });
}

void TRVProductList::SortByUser() {
  const auto options = SortOptions();
  static const std::string none = "No User";
  SortWith([options](const TRVProduct& a, const TRVProduct& b) {
    const int byGroup = GroupOrder(a.LastAuthor, b.LastAuthor, none);
    return byGroup != 0 ? byGroup : SubOrderG(options, a, b);
  });
}

void TRVProductList::SortByBatch(const TRVModelDashList* currentBatch) {
  const auto options = SortOptions();
  static const std::string none = "No Batch";
  // Each pair's first position in the batch, looked up once per entry
  // rather than once per comparison.
  std::unordered_map<std::string, int> positions;
  // Running backwards lets the earliest position overwrite later ones: a pair at 4 and at 0 ends
  // up as 0.
  if (currentBatch)
    for (int i = currentBatch->Count() - 1; i >= 0; --i)
      positions[PairKey(currentBatch->GetItem(i).ModelNumber, currentBatch->GetItem(i).DashCode)] = i;
  const auto positionOf = [&positions](const TRVProduct& p) {
    const auto it = positions.find(PairKey(p.ModelNumber, p.DashCode));
    return it == positions.end() ? -1 : it->second;
  };
  const bool batchHoldsProducts = !positions.empty();
  SortWith([&](const TRVProduct& a, const TRVProduct& b) {
    const int byGroup = GroupOrder(a.BatchNumber, b.BatchNumber, none);
    if (byGroup != 0) return byGroup;
    // Without a batch to follow, or inside the group without a batch number, positions mean
    // nothing and the usual sub-order applies.
    if (!batchHoldsProducts || SameText(GroupText(a.BatchNumber, none), none)) return SubOrderG(options, a, b);
    const int pa = positionOf(a), pb = positionOf(b);
    // Equal positions mean that both are missing from the batch (-1) or that both have the same
    // model number and dash code.
    if (pa == pb) return SubOrderS(options, a, b);
    // Products that are not in the batch come after those that are.
    if (pa < 0) return 1;
    if (pb < 0) return -1;
    return pa < pb ? -1 : 1;
  });
}

void TRVProductList::SortByQuoteStatus() {
  const auto options = SortOptions();
  SortWith([options](const TRVProduct& a, const TRVProduct& b) {
    const int byKey = QuoteStatusKey(a) - QuoteStatusKey(b);
    return byKey != 0 ? byKey : SubOrderG(options, a, b);
  });
}

void TRVProductList::SortByLastChange() {
  TWriteLock lock(Sync());
  // Replaces the whole option set, so earlier model, name, date or arrangement options are gone
  // after this sort.
  SetSortOptions(TRVProductSortOptions::Of({psLastChange}));
  SortWith([](const TRVProduct& a, const TRVProduct& b) {
    // The newer of the two times counts, time of day included. With 45000.25 and 45001.5 a product
    // counts as 45001.5 and comes before one at 45001.0. Ties keep their order.
    return Sign(std::max(b.LastRevised, b.ChangeTime) - std::max(a.LastRevised, a.ChangeTime));
  });
}

}  // namespace rv
