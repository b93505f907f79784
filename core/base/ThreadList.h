// TRVThreadList: the list that several threads share (users, databases, open
// sheets, products, addresses, categories, rates, files), guarded by one
// re-entrant read/write lock, Sync.
//
// The store keeps room in front of its first item (TSlackVector), so that a
// list kept newest first takes a new item at position 0 in amortised
// constant time.
//
// Items are held by shared ownership: an item handed out stays alive for as
// long as the caller keeps it, even when another thread removes it from the
// list meanwhile.  What an item holds is not guarded by the list's lock once
// it has been handed out: a caller that changes an item takes the write lock
// or works on a copy.
//
// Every public operation takes Sync for its whole duration (the write lock
// to change the list, the read lock to read it) and gives it back on any
// exit, exceptions included.  Descendants write their own operations the same
// way, with TReadLock/TWriteLock on Sync() around Items(), and may call the
// locked operations while they hold the lock, since it is re-entrant.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/ListError.h"
#include "core/base/ReadWriteLock.h"
#include "core/base/SlackVector.h"

namespace rv {

template <typename T>
class TRVThreadList {
public:
  using TItem = std::shared_ptr<T>;

  TRVThreadList() = default;
  TRVThreadList(const TRVThreadList&) = delete;
  TRVThreadList& operator=(const TRVThreadList&) = delete;
  // Clears the list under its own lock; the lock itself goes afterwards.
  virtual ~TRVThreadList() { TRVThreadList::Clear(); }

  TRVReadWriteLock& Sync() const { return sync_; }

  virtual void Clear() {
    TWriteLock lock(sync_);
    NoteChange();
    items_.clear();
  }

  int Count() const {
    TReadLock lock(sync_);
    return static_cast<int>(items_.size());
  }

  TItem Get(int index) const {
    TReadLock lock(sync_);
    CheckListIndex(index, items_.size());
    return items_[static_cast<std::size_t>(index)];
  }

  int Add(TItem item) {
    TWriteLock lock(sync_);
    NoteChange();
    items_.push_back(std::move(item));
    return static_cast<int>(items_.size()) - 1;
  }

  void Insert(int index, TItem item) {
    TWriteLock lock(sync_);
    if (index != static_cast<int>(items_.size())) CheckListIndex(index, items_.size());
    NoteChange();
    items_.insert(items_.begin() + index, std::move(item));
  }

  void Delete(int index) {
    TWriteLock lock(sync_);
    CheckListIndex(index, items_.size());
    NoteChange();
    items_.erase(items_.begin() + index);
  }

  // Removes the item; returns its former index or -1.
  int Remove(const TItem& item) {
    TWriteLock lock(sync_);
    const int index = IndexOfLocked(item);
    if (index >= 0) {
      NoteChange();
      items_.erase(items_.begin() + index);
    }
    return index;
  }

  int IndexOf(const TItem& item) const {
    TReadLock lock(sync_);
    return IndexOfLocked(item);
  }

  // The first item for which match is true, or an empty pointer.
  TItem Find(const std::function<bool(const T&)>& match) const {
    TReadLock lock(sync_);
    for (const auto& item : items_)
      if (item && match(*item)) return item;
    return nullptr;
  }

  // A copy of the whole list, taken under the read lock.
  std::vector<TItem> Snapshot() const {
    TReadLock lock(sync_);
    return items_.ToVector();
  }

protected:
  // The items themselves: only while holding Sync().  Every writable access
  // counts as a change (Changes()), so that a descendant's index over the
  // items knows it is out of step without every operation telling it.
  using TStore = TSlackVector<TItem>;
  TStore& Items() {
    NoteChange();
    return items_;
  }
  const TStore& Items() const { return items_; }
  std::uint64_t Changes() const { return changes_.load(std::memory_order_relaxed); }

private:
  void NoteChange() { changes_.fetch_add(1, std::memory_order_relaxed); }
  int IndexOfLocked(const TItem& item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }

  mutable TRVReadWriteLock sync_;
  TStore items_;
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace rv
