// libFuzzer target: the request reader (header, extended header, body) and
// the reply reader, over a connection that hands out the input in pieces
// of the sizes its first byte picks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/protocol/Framing.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

namespace {

class TInputConnection : public TRVConnection {
public:
  TInputConnection(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  long ReadSome(void* buffer, std::size_t count, int) override {
    if (at_ == bytes_.size()) return 0;
    const std::size_t n = std::min({count, piece_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  std::size_t WriteSome(const void*, std::size_t count, bool) override { return count; }
  bool Connected() const override { return true; }
  void Close() override {}

private:
  std::string bytes_;
  std::size_t piece_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t piece = 1 + data[0] % 64;
  TRVFrameLimits limits;
  limits.MaxTotal = 1 << 20;
  test::ReadFuzzInput([&] {
    TInputConnection connection(bytes, piece);
    TRVIncomingRequest request;
    while (ReadRequest(connection, request, limits, 10, 10) == TRVRequestRead::rrRequest) {
    }
  });
  test::ReadFuzzInput([&] {
    TInputConnection connection(bytes, piece);
    TMemoryStream body;
    ReadReply(connection, 10, limits, body, {}, {});
  });
  return 0;
}
