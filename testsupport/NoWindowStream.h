// A memory stream that offers no read or write window: every reader takes
// its byte-by-byte way through it, the reference that the readers working
// in place on a window must agree with.
#pragma once

#include <string>
#include <utility>

#include "platform/stream/Stream.h"

namespace rv::test {

class TNoWindowStream : public TStream {
public:
  explicit TNoWindowStream(std::string bytes) : inner_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  std::size_t Write(const void* buffer, std::size_t count) override { return inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return inner_.Seek(offset, origin); }
  std::int64_t Size() override { return inner_.Size(); }
  void SetSize(std::int64_t newSize) override { inner_.SetSize(newSize); }

private:
  TMemoryStream inner_;
};

}  // namespace rv::test
