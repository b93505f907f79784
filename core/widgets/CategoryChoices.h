// What the category pop-up shows and checks, without widgets: its own copy
// of the category list, the sorted entries it lists (the active categories
// and "< No Category >"), the texts of its menu and the check of new names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/Categories.h"

namespace rv {

class TCategoryChoices {
public:
  struct TEntry {
    std::string Name;
    std::shared_ptr<TRVCategory> Category;
  };

  TCategoryChoices();

  // Becomes a copy of the list and lists its active categories.
  void Load(const TRVCategoryList& categories);
  // Empties the copy and the entries.
  void Clear();

  const TRVCategoryList& Categories() const { return categories_; }
  const std::vector<TEntry>& Entries() const { return entries_; }
  const std::shared_ptr<TRVCategory>& NoCategory() const { return noCategory_; }
  // The entry with the name, ignoring case; -1 when none.
  int IndexOfName(const std::string& name) const;

  // A new or changed name checked against every listed entry: the error
  // text (name + " is already in use."), or empty when the name is free.
  std::string CheckNameFree(const std::string& name) const;

  // Changes to the copy, each followed by refilling the entries.
  void Rename(const TGUID& id, const std::string& newName);
  void Deactivate(const TGUID& id);
  void Add(const TGUID& id, const std::string& name);

  // Whether a click on entry index uses it at once rather than opening the
  // menu: the first entry, or any entry while Shift is held.
  static bool UsesAtOnce(int index, bool shift) { return index == 0 || shift; }
  static std::string UseText(const std::string& name);
  static std::string RenameText(const std::string& name);
  static std::string DeleteText(const std::string& name);
  static std::string DeleteQuestion(const std::string& name);

  // The list order: ignoring ASCII case, with punctuation and symbols
  // before digits and digits before letters, so that "< No Category >"
  // comes before every name that starts with a letter or a digit.
  static bool ListsBefore(const std::string& a, const std::string& b);

private:
  void Fill();

  TRVCategoryList categories_;
  std::shared_ptr<TRVCategory> noCategory_;
  std::vector<TEntry> entries_;
};

}  // namespace rv
