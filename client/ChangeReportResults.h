// What a change report found: per sheet, the products whose stored sheet
// values differ from what the current master data gives, each with the
// groups of fields that differ, filtered and sorted for display.  The group
// map (TChangeReportGroupList) says which groups depend on each sheet field.
//
// Products are keyed by (ModelNumber, DashCode) ignoring case, as every
// other product look-up of the system, so one product holds one change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "platform/text/AsciiCase.h"

namespace rv {

class TRVControlLinkList;

// Field target ("Q.Price") -> the groups that depend on it ("Pricing;Packaging").
class TChangeReportGroupList {
public:
  void Clear() { values_.clear(); }
  std::string Value(const std::string& target) const;
  void SetValue(const std::string& target, const std::string& groups);
  // Appends ";" + group to the target's value, or sets it when empty.
  void AppendGroup(const std::string& target, const std::string& group);
  int Count() const { return static_cast<int>(values_.size()); }

  // The groups of the fields whose first link differs from its master value
  // (compare state 3 or 6): every distinct group once, each followed by ";".
  std::string GetSheetGroups(const TRVControlLinkList& links);
  // The group texts the last GetSheetGroups collected.
  const std::vector<std::string>& Collected() const { return collected_; }

private:
  std::map<std::string, std::string, TextLess> values_;
  std::vector<std::string> collected_;
};

class TChangeReportChange {
public:
  TChangeReportChange(const TRVProduct* product, const std::string& groupsText);
  TRVProduct Product;
  std::vector<std::string> Groups;  // lower case, each once

  std::string GetGroupsText() const;
  // Split at ";", lower-cased; a group named twice is kept once.
  void SetGroupsText(const std::string& text);
  bool HasGroup(const std::string& name) const;
};

// Quote statuses (the low byte of the status word) a view admits.
using TQuoteStatusSet = std::set<std::uint8_t>;
// The set of a bit mask: bit n admits status n (15 = {0, 1, 2, 3}).
TQuoteStatusSet QuoteStatusSetOf(unsigned bits);

struct TChangeReportFilter {
  TQuoteStatusSet StatusFilter = QuoteStatusSetOf(15);
  std::string UserFilter;      // empty: every author
  std::string PreferredGroup;  // empty: none sorts first
};

class TChangeReportSheet {
public:
  TChangeReportSheet(const TRVQuoteInfo* quoteInfo, const TChangeReportGroupList* groupList);

  TRVQuoteInfo QuoteInfo;
  TChangeReportGroupList GroupList;
  TChangeReportFilter Filter;

  // The product's existing change (its groups unchanged), else a new one.
  TChangeReportChange& AddChange(const TRVProduct& product, const std::string& groupsText);
  TChangeReportChange* FindChange(const std::string& model, const std::string& dash) const;
  void DeleteChange(const std::string& model, const std::string& dash);
  int Count() const { return static_cast<int>(changes_.size()); }
  const TChangeReportChange& Items(int index) const { return *changes_.at(static_cast<std::size_t>(index)); }
  int ViewCount() const { return static_cast<int>(view_.size()); }
  TChangeReportChange& ViewItems(int index) const { return *view_.at(static_cast<std::size_t>(index)); }
  void RefreshView();

private:
  using TKey = std::pair<std::string, std::string>;
  static TKey KeyOf(const std::string& model, const std::string& dash);
  bool Admits(const TChangeReportChange& change) const;

  std::vector<std::unique_ptr<TChangeReportChange>> changes_;
  std::map<TKey, TChangeReportChange*> index_;
  std::vector<TChangeReportChange*> view_;
};

class TChangeReportResults {
public:
  std::function<void(TChangeReportResults& sender, TChangeReportSheet& sheet)> OnSheetAdded;
  std::function<void(TChangeReportResults& sender, TChangeReportSheet& sheet, TChangeReportChange& change)>
      OnChangeAdded;

  void AddChange(const TRVQuoteInfo& quoteInfo, const TRVProduct& product, const TChangeReportGroupList* groupList,
                 const std::string& groupsText);
  TChangeReportSheet& FindOrAddSheet(const TRVQuoteInfo& quoteInfo, const TChangeReportGroupList* groupList);
  TChangeReportSheet* FindSheet(const TRVQuoteInfo& quoteInfo) const;
  void DeleteSheet(const TRVQuoteInfo& quoteInfo);
  void Clear();
  int Count() const { return static_cast<int>(sheets_.size()); }
  TChangeReportSheet& Items(int index) const { return *sheets_.at(static_cast<std::size_t>(index)); }

  const TChangeReportFilter& Filter() const { return filter_; }
  void SetPreferredGroup(const std::string& group);
  void SetStatusFilter(const TQuoteStatusSet& statuses);
  void SetUserFilter(const std::string& user);

private:
  void PassFilter();

  std::vector<std::unique_ptr<TChangeReportSheet>> sheets_;
  std::map<std::string, TChangeReportSheet*, TextLess> index_;  // by the sheet's file name
  TChangeReportFilter filter_;
};

}  // namespace rv
