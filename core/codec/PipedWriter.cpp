#include "core/codec/PipedWriter.h"

namespace rv {

TPipedWriter::TPipedWriter(TStream& target, std::function<void()> first)
    : target_(target), first_(std::move(first)), thread_([this] { Run(); }) {}

TPipedWriter::~TPipedWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::string TPipedWriter::Spare() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::string piece = std::move(spare_.back());
  spare_.pop_back();
  return piece;
}

void TPipedWriter::Push(std::string&& piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return pending_.size() < kMaxPending || error_; });
  if (error_) std::rethrow_exception(error_);
  pending_.push_back(std::move(piece));
  lock.unlock();
  changed_.notify_all();
}

void TPipedWriter::Finish() {
  std::unique_lock lock(mutex_);
  closing_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return (firstDone_ && pending_.empty()) || error_; });
  if (error_) std::rethrow_exception(error_);
}

void TPipedWriter::Run() {
  // The first job runs even when the writer is already stopping, so that
  // its result is there whichever way the writer ends.
  std::exception_ptr firstFailed;
  if (first_) try {
      first_();
    } catch (...) {
      firstFailed = std::current_exception();
    }
  std::unique_lock lock(mutex_);
  firstDone_ = true;
  if (firstFailed) error_ = firstFailed;
  changed_.notify_all();
  if (error_) return;
  for (;;) {
    changed_.wait(lock, [&] { return !pending_.empty() || stopping_ || closing_; });
    if (stopping_ || error_) return;
    if (pending_.empty()) {
      if (closing_) return;
      continue;
    }
    std::string piece = std::move(pending_.front());
    lock.unlock();
    std::exception_ptr failed;
    try {
      target_.WriteBuffer(piece.data(), piece.size());
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    // The piece leaves the queue only once written, so Finish sees an empty
    // queue only when everything is on its way to the disk.
    pending_.pop_front();
    spare_.push_back(std::move(piece));
    if (failed) error_ = failed;
    changed_.notify_all();
    if (error_) return;
  }
}

}  // namespace rv
