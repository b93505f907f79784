/*
 * Keeps a copied category list and a sorted view of it for display. Load, Rename, Deactivate and
 * Add change the copy and then rebuild the view through Fill, so an entry index holds only until
 * the next change. One placeholder category, made in the constructor, joins the view at each
 * rebuild.
 */
#include "core/widgets/CategoryChoices.h"

#include <algorithm>

#include "core/widgets/MarkupText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Ranks a byte for the list order: 0 for symbols, 1 for digits, 2 for letters. Bytes from 0xC0 up
// rank as letters, but 0x80 to 0xBF rank as symbols.
int CharClass(unsigned char c) {
  if (c >= '0' && c <= '9') return 1;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0) return 2;
  return 0;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

TCategoryChoices::TCategoryChoices() : noCategory_(std::make_shared<TRVCategory>()) {
  noCategory_->Active = true;
  noCategory_->Name = "< No Category >";
}

void TCategoryChoices::Load(const TRVCategoryList& categories) {
  categories_.Assign(categories);
  Fill();
}

// The placeholder entry goes too; the next Fill puts it back.
void TCategoryChoices::Clear() {
  categories_.Clear();
  entries_.clear();
}

void TCategoryChoices::Fill() {
  entries_.clear();
  for (int i = 0; i < categories_.Count(); ++i) {
    const std::shared_ptr<TRVCategory> category = categories_.GetItem(i);
    // The entry shares the category object with the list but holds its own copy of the name, so a
    // rename shows only after a refill.
    if (category->Active) entries_.push_back({category->Name, category});
  }
  entries_.push_back({noCategory_->Name, noCategory_});
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TEntry& a, const TEntry& b) { return ListsBefore(a.Name, b.Name); });
}

int TCategoryChoices::IndexOfName(const std::string& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (SameText(entries_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

std::string TCategoryChoices::CheckNameFree(const std::string& name) const {
  // Inactive categories have no entry, so their names count as free, while the placeholder's name
  // counts as taken.
  return IndexOfName(name) >= 0 ? name + " is already in use." : std::string();
}

void TCategoryChoices::Rename(const TGUID& id, const std::string& newName) {
  if (const int i = categories_.IndexOfID(id); i >= 0) categories_.GetItem(i)->Name = newName;
  Fill();
}

void TCategoryChoices::Deactivate(const TGUID& id) {
  categories_.Deactivate(id);
  Fill();
}

void TCategoryChoices::Add(const TGUID& id, const std::string& name) {
  categories_.Add(id, name, true);
  Fill();
}

std::string TCategoryChoices::UseText(const std::string& name) { return "Use " + Quoted(name); }
std::string TCategoryChoices::RenameText(const std::string& name) { return "Rename " + Quoted(name) + "..."; }
std::string TCategoryChoices::DeleteText(const std::string& name) { return "Delete " + Quoted(name); }
std::string TCategoryChoices::DeleteQuestion(const std::string& name) {
  return "Are you sure you want to delete " + Quoted(EscapeMarkupText(name)) + "?";
}

bool TCategoryChoices::ListsBefore(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, since bytes above 0x7F could otherwise be negative and sort before
    // ASCII.
    const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca == cb) continue;
    // For '_' (0x5F) against 'A' (0x41) the byte values would put the letter first, but class 0
    // comes before class 2.
    if (CharClass(ca) != CharClass(cb)) return CharClass(ca) < CharClass(cb);
    return ca < cb;
  }
  // With equal beginnings the shorter name is first: Tool before Tools.
  return a.size() < b.size();
}

}  // namespace rv
