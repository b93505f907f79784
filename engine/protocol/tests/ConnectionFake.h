// A connection over memory for the framing tests: reads come from a script
// of pieces (any split of the bytes), writes are recorded one by one.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/protocol/Connection.h"

namespace rv::test {

class TFakeConnection : public TRVConnection {
public:
  // Bytes the peer sends, delivered in pieces of at most pieceSize bytes.
  void Feed(const std::string& bytes, std::size_t pieceSize = 1 << 30) {
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) pieces_.push_back(bytes.substr(at, pieceSize));
  }
  // One wait that ends without data.
  void FeedPause() { pieces_.push_back(std::string()); }

  long ReadSome(void* buffer, std::size_t count, int /*timeoutMs*/) override {
    if (pieces_.empty()) return 0;  // the peer has closed
    std::string& piece = pieces_.front();
    if (piece.empty()) {
      pieces_.pop_front();
      return kTimedOut;
    }
    const std::size_t n = std::min(count, piece.size());
    piece.copy(static_cast<char*>(buffer), n);
    piece.erase(0, n);
    if (piece.empty()) pieces_.pop_front();
    return static_cast<long>(n);
  }
  std::size_t WriteSome(const void* buffer, std::size_t count, bool /*more*/) override {
    if (writeFailsAfter_ == 0) return 0;
    --writeFailsAfter_;
    Writes.emplace_back(static_cast<const char*>(buffer), count);
    return count;
  }
  bool Connected() const override { return open_; }
  void Close() override { open_ = false; }

  std::string Written() const {
    std::string all;
    for (const auto& w : Writes) all += w;
    return all;
  }
  void FailWritesAfter(int n) { writeFailsAfter_ = n; }

  std::vector<std::string> Writes;

private:
  std::deque<std::string> pieces_;
  bool open_ = true;
  int writeFailsAfter_ = -1;
};

}  // namespace rv::test
