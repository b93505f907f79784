#include "core/base/ReadWriteLock.h"

#include <stdexcept>

namespace rv {

void TRVReadWriteLock::BeginRead() {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  auto it = readers_.find(self);
  if (it != readers_.end()) {  // re-entry never waits, or a waiting writer
    ++it->second;              // would deadlock against this thread
    return;
  }
  if (writer_ != self)
    changed_.wait(lock, [&] { return writer_ == std::thread::id{} && waitingWriters_ == 0; });
  readers_.emplace(self, 1);
}

void TRVReadWriteLock::EndRead() {
  const auto self = std::this_thread::get_id();
  std::lock_guard lock(mutex_);
  auto it = readers_.find(self);
  if (it == readers_.end()) throw std::logic_error("EndRead without BeginRead");
  if (--it->second == 0) {
    readers_.erase(it);
    if (readers_.empty()) changed_.notify_all();
  }
}

bool TRVReadWriteLock::BeginWrite() {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  if (writer_ == self) {
    ++writeDepth_;
    return true;
  }
  int heldReads = 0;
  if (auto it = readers_.find(self); it != readers_.end()) {
    heldReads = it->second;
    readers_.erase(it);
    if (readers_.empty()) changed_.notify_all();
  }
  const std::uint64_t writesBefore = writes_;
  ++waitingWriters_;
  changed_.wait(lock, [&] { return writer_ == std::thread::id{} && readers_.empty(); });
  --waitingWriters_;
  writer_ = self;
  writeDepth_ = 1;
  ++writes_;
  if (heldReads) readers_.emplace(self, heldReads);
  return writes_ == writesBefore + 1;
}

void TRVReadWriteLock::EndWrite() {
  std::lock_guard lock(mutex_);
  if (writer_ != std::this_thread::get_id()) throw std::logic_error("EndWrite by a thread that does not write");
  if (--writeDepth_ == 0) {
    writer_ = std::thread::id{};
    changed_.notify_all();
  }
}

bool TRVReadWriteLock::IsWriter() const {
  std::lock_guard lock(mutex_);
  return writer_ == std::this_thread::get_id();
}

int TRVReadWriteLock::ReadDepth() const {
  std::lock_guard lock(mutex_);
  auto it = readers_.find(std::this_thread::get_id());
  return it == readers_.end() ? 0 : it->second;
}

bool TRVReadWriteLock::WriterWaiting() const {
  std::lock_guard lock(mutex_);
  return waitingWriters_ > 0;
}

}  // namespace rv
