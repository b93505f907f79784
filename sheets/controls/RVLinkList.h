// TRVLinkList gathers the links that show one field; TRVControlLinkList is
// every field of a sheet, sorted by field name and position once merged,
// answering for a field by name and position.  A value set on a field is
// set on every link of its list, so two controls of one field agree.  The
// lists never own the links: their controls do.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sheets/controls/RVLink.h"

namespace rv {

// A field the sheet does not have: "Field <name>.<position> not found."
class ERVFormFieldListException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TRVLinkList {
public:
  // The column of this field in the product grid last cached; -1 none.
  int ColumnIndex = -1;

  // nullptr and a link already present are ignored.
  void AddLink(TRVLink* link);
  TRVLink* GetLink(int index) const { return links_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(links_.size()); }

  void SetData(const std::string& value);
  void SetMasterData(const std::string& value);
  void SetDefaultString(const std::string& value);
  void ClearData();
  void ClearModified();
  void SetNotify(bool on);
  void SetCompareEnabled(bool on);
  void SetCompareFactor(double factor);
  // Clears the links whose control is a unit-selection pop-up.
  void ClearSelfCalcUnits();
  bool ContainsPositions() const;
  bool IsModified() const;

private:
  template <class F>
  void Each(F f) const {
    for (TRVLink* link : links_)
      if (link) f(*link);
  }
  std::vector<TRVLink*> links_;
};

class TRVControlLinkList {
public:
  std::function<void(TRVControlLinkList*)> OnBeforeEnable;
  std::function<void(TRVControlLinkList*)> OnAfterEnable;

  // A new list holding that one link; its index.  The list is unsorted after.
  int AddControlLink(TRVLink* link);
  TRVLinkList* GetLinkList(int index) const { return lists_.at(static_cast<std::size_t>(index)).get(); }
  int Count() const { return static_cast<int>(lists_.size()); }
  bool Sorted() const { return sorted_; }
  void Clear();

  // The list of that field (name ignoring case) at that position, any
  // position when position < 0 (then the first list of the field); -1 none.
  int IndexOf(const std::string& dataName, int position) const;
  // Raise ERVFormFieldListException when there is none.
  TRVLinkList* FindLinkList(const std::string& dataName, int position) const;
  TRVLink* FindLink(const std::string& dataName, int position) const;

  void SetData(const std::string& value, const std::string& dataName, int position);
  void SetMasterData(const std::string& value, const std::string& dataName, int position);
  void SetDefault(const std::string& defaultString, const std::string& dataName, int position);
  std::string GetData(const std::string& dataName, int position) const;
  // 0 when the value is no integer.
  std::int32_t GetDataAsInteger(const std::string& dataName, int position) const;
  void SetDataAsInteger(const std::string& dataName, int position, std::int64_t value);

  void ClearAllData();
  void ClearAllDefaults();
  void ClearModified();
  void DisableCompareState();
  void DisableNotify();
  void EnableNotify();
  // Sets each field whose first link has a default to that default.
  void ApplyDefaults();

  // Sorts by name and position, merges lists of one field, drops blank names.
  void SortAndMerge();
  // Links of one list whose names or tables differ.  With a receiver the
  // messages go there; without one they are raised as one text.
  void CheckDataNames(std::vector<std::string>* receiver) const;

private:
  template <class F>
  void Each(F f) const {
    for (const auto& list : lists_) f(*list);
  }
  std::vector<std::unique_ptr<TRVLinkList>> lists_;
  bool sorted_ = false;
};

// A readable caption for a field name: "stdLastAuthor" gives "Last
// Author", "CompanyNamectFactory" gives "Factory Company Name".
std::string FieldNameToCaption(const std::string& fieldName);

}  // namespace rv
