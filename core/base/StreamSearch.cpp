#include "core/base/StreamSearch.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/win/TraceSink.h"

namespace rv {

namespace {

// Restores a stream's position on every exit.
class TKeepPosition {
public:
  explicit TKeepPosition(TStream& s) : stream_(s), pos_(s.Position()) {}
  ~TKeepPosition() {
    try {
      stream_.SetPosition(pos_);
    } catch (...) {
      // A destructor must not throw; the search's own failure, if any, is
      // the one the caller hears of.
      TraceDroppedException("Restoring a searched stream's position");
    }
  }

private:
  TStream& stream_;
  std::int64_t pos_;
};

}  // namespace

std::int64_t Norv_FindInStream(std::string_view text, TStream& stream, std::int64_t start) {
  TKeepPosition keep(stream);
  if (text.empty() || start < 0) return -1;
  stream.SetPosition(start);
  // Searches block by block; the last text.size() - 1 bytes of a block stay
  // in the window so that a match across two blocks is found too.
  constexpr std::size_t kBlock = 65536;
  const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
  std::string window;
  std::int64_t windowStart = start;
  std::string block(kBlock, '\0');
  for (;;) {
    const std::size_t n = stream.Read(block.data(), block.size());
    if (n == 0) return -1;
    window.append(block.data(), n);
    const auto hit = std::search(window.begin(), window.end(), searcher);
    if (hit != window.end()) return windowStart + (hit - window.begin());
    const std::size_t keepBytes = std::min(window.size(), text.size() - 1);
    windowStart += static_cast<std::int64_t>(window.size() - keepBytes);
    window.erase(0, window.size() - keepBytes);
  }
}

}  // namespace rv
