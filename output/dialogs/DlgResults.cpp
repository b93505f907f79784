/*
 * Keeps dialog results in one mutex-guarded list and reads them back by index, with range checks
 * that answer a neutral value instead of failing.
 */
#include "output/dialogs/DlgResults.h"

namespace rv {

bool TNorvCheckListDlgResult::Checked(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < CheckedStates.size() &&
         CheckedStates[static_cast<std::size_t>(index)];
}

std::string TNorvEditDlgResult::Answer(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= Answers.size()) return {};
  return Answers[static_cast<std::size_t>(index)];
}

int TNorvDlgResultList::Add(std::shared_ptr<TNorvDlgResult> result) {
  std::lock_guard lock(mutex_);
  items_.push_back(std::move(result));
  // Computed under the same lock as the append, so the index belongs to this result even when
  // threads add at once; the first is 0.
  return static_cast<int>(items_.size()) - 1;
}

std::shared_ptr<TNorvDlgResult> TNorvDlgResultList::Get(int index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
  return items_[static_cast<std::size_t>(index)];
}

int TNorvDlgResultList::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

void TNorvDlgResultList::Clear() {
  std::lock_guard lock(mutex_);
  // Numbering starts at 0 again afterwards, so an index kept from before the call may later name a
  // different result.
  items_.clear();
}

TNorvDlgResultList& NorvDlgResults() {
  static TNorvDlgResultList list;
  return list;
}

}  // namespace rv
