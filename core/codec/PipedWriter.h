// Writes pieces of bytes to a stream on a thread of its own, so that making
// the next piece (inflating an archive entry) and writing the last one to
// the file overlap.  Memory stays bounded: Push waits while a few pieces
// are still pending.  A short job (a checksum of the input) can run on the
// same thread before the first piece, which spares a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/stream/Stream.h"

namespace rv {

class TPipedWriter {
public:
  // first (when given) runs on the writer's thread before any piece is
  // written; it has always run once Finish returns or the writer is gone.
  explicit TPipedWriter(TStream& target, std::function<void()> first = {});
  // Stops the thread; pieces not yet written are dropped.
  ~TPipedWriter();
  TPipedWriter(const TPipedWriter&) = delete;
  TPipedWriter& operator=(const TPipedWriter&) = delete;

  // Hands a piece to the writer.  Raises the writer's error once writing
  // has failed.
  void Push(std::string&& piece);
  // A buffer of a piece already written, for the next piece (or an empty
  // one), so that pieces are not allocated again and again.
  std::string Spare();
  // Waits until the first job has run and every piece is written; raises
  // the writer's error.
  void Finish();

private:
  static constexpr std::size_t kMaxPending = 4;
  void Run();

  TStream& target_;
  std::function<void()> first_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pending_;
  std::vector<std::string> spare_;  // written pieces kept for reuse
  std::exception_ptr error_;
  bool firstDone_ = false;
  bool closing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace rv
