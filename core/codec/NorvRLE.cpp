#include "core/codec/NorvRLE.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace rv {

namespace {

constexpr char kSignature[5] = {'S', 'P', 'I', 'S', 0x1A};

// The most bytes one body byte can stand for: "94 FF" gives 254 copies.
constexpr std::int64_t kMaxExpansionPerByte = 127;

struct TSpisHeader {
  char method[3];
  std::int32_t originalSize;
  std::uint8_t archiveType;
  std::uint32_t checksum;
};

void WriteHeader(TStream& target, const char* method, std::int32_t size, std::uint32_t checksum) {
  target.WriteBuffer(kSignature, 5);
  target.WriteBuffer(method, 3);
  target.WriteI32(size);
  target.WriteU8(0);
  target.WriteU32(checksum);
  target.WriteU32(0);
}

// Reads 21 bytes; false (position back at start) without the signature.
bool ReadHeader(TStream& source, TSpisHeader& h) {
  const std::int64_t start = source.Position();
  char signature[5];
  source.ReadBuffer(signature, 5);
  if (std::memcmp(signature, kSignature, 5) != 0) {
    source.SetPosition(start);
    return false;
  }
  source.ReadBuffer(h.method, 3);
  h.originalSize = source.ReadI32();
  h.archiveType = source.ReadU8();
  h.checksum = source.ReadU32();
  source.ReadU32();
  return true;
}

void CopyAsItIs(TStream& target, TStream& source, std::int64_t count) {
  if (count > 0) target.CopyFrom(source, count);
}

}  // namespace

void TNorvRLE::Start(TStream& target, TStream& source, std::int64_t inputCount) {
  source_ = &source;
  target_ = &target;
  inPos_ = inLen_ = outLen_ = 0;
  inputLeft_ = inputCount;
  written_ = 0;
  writeLimit_ = -1;
  readSum_ = writtenSum_ = 0;
}

bool TNorvRLE::NextIn(std::uint8_t& c) {
  if (inPos_ == inLen_) {
    if (inputLeft_ <= 0) return false;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(inputLeft_, kBufferSize));
    source_->ReadBuffer(in_, want);
    inputLeft_ -= static_cast<std::int64_t>(want);
    inPos_ = 0;
    inLen_ = want;
  }
  c = in_[inPos_++];
  readSum_ += c;
  return true;
}

void TNorvRLE::FlushOut() {
  if (outLen_) target_->WriteBuffer(out_, outLen_);
  outLen_ = 0;
}

void TNorvRLE::Out(std::uint8_t c) { OutRun(c, 1); }

void TNorvRLE::OutRun(std::uint8_t c, std::size_t count) {
  if (writeLimit_ >= 0 && written_ + static_cast<std::int64_t>(count) > writeLimit_)
    throw ENorvRLEException("Expanded data exceeds the size in the compressed header");
  written_ += static_cast<std::int64_t>(count);
  writtenSum_ += static_cast<std::uint32_t>(c) * static_cast<std::uint32_t>(count);
  while (count > 0) {
    if (outLen_ == kBufferSize) FlushOut();
    const std::size_t n = std::min(count, kBufferSize - outLen_);
    std::memset(out_ + outLen_, c, n);
    outLen_ += n;
    count -= n;
  }
}

// Packs the bytes a buffer at a time with the state in locals: literals are
// copied while they neither repeat the byte before them nor are the marker,
// and a run is counted by a scan, so that a database file of hundreds of
// megabytes packs in about the time of reading it.  The body is the same,
// byte for byte, as packing one byte at a time by the rules in the header.
void TNorvRLE::CompressStream(TStream& target, TStream& source) {
  const std::int64_t count = source.Remaining();
  if (source.Size() < kHeaderSize) {
    CopyAsItIs(target, source, count);
    return;
  }
  if (count > std::numeric_limits<std::int32_t>::max())
    throw ENorvRLEException("The stream is too large to pack (2 GB at most)");
  Start(target, source, count);
  const std::int64_t headerPos = target.Position();
  WriteHeader(target, "RLE", static_cast<std::int32_t>(count), 0);

  bool first = true;
  bool inRun = false;
  int runCount = 0;
  std::uint8_t previous = 0;
  // Each of these writes at most three bytes, after making room for them.
  const auto literal = [this](std::uint8_t c) {
    if (outLen_ + 3 > kBufferSize) FlushPacked();
    out_[outLen_++] = c;
    if (c == kMarker) out_[outLen_++] = 0;  // 94 is written as 94 00
  };
  const auto endRun = [&] {
    if (outLen_ + 3 > kBufferSize) FlushPacked();
    if (runCount == 2) {
      out_[outLen_++] = previous;
    } else {
      out_[outLen_++] = kMarker;
      out_[outLen_++] = static_cast<std::uint8_t>(runCount);
    }
    inRun = false;
  };
  while (inputLeft_ > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(inputLeft_, kBufferSize));
    source_->ReadBuffer(in_, want);
    inputLeft_ -= static_cast<std::int64_t>(want);
    for (std::size_t i = 0; i < want; ++i) readSum_ += in_[i];
    const std::uint8_t* p = in_;
    const std::uint8_t* const end = in_ + want;
    while (p < end) {
      if (inRun) {
        while (p < end && *p == previous && runCount < 255) {
          ++runCount;
          ++p;
        }
        if (p == end) break;
        endRun();
        previous = *p++;
        literal(previous);
        continue;
      }
      const std::uint8_t c = *p++;
      if (c == kMarker || first || c != previous) {
        literal(c);  // runs of the marker are never packed
      } else {
        inRun = true;
        runCount = 2;
      }
      previous = c;
      first = false;
    }
  }
  if (inRun) endRun();
  FlushPacked();

  const std::int64_t end = target.Position();
  target.SetPosition(headerPos);
  WriteHeader(target, "RLE", static_cast<std::int32_t>(count), readSum_);
  target.SetPosition(end);
}

void TNorvRLE::FlushPacked() {
  written_ += static_cast<std::int64_t>(outLen_);
  for (std::size_t i = 0; i < outLen_; ++i) writtenSum_ += out_[i];
  FlushOut();
}

void TNorvRLE::ExpandStream(TStream& target, TStream& source) {
  const std::int64_t remaining = source.Remaining();
  TSpisHeader h;
  if (remaining < kHeaderSize + 1 || !ReadHeader(source, h)) {
    CopyAsItIs(target, source, remaining);
    return;
  }
  if (h.archiveType != 0)
    throw ENorvRLEException("Expand can't handle caMulti archive type in compressed header");
  const bool packed = std::memcmp(h.method, "RLE", 3) == 0;
  if (!packed && std::memcmp(h.method, "NON", 3) != 0) throw ENorvRLEException("Not a RLE compressed stream");

  // The announced size must be one that the body can hold.
  const std::int64_t body = remaining - kHeaderSize;
  const std::int64_t most = packed ? body * kMaxExpansionPerByte : body;
  if (h.originalSize < 0 || h.originalSize > most)
    throw ENorvRLEException("Bad original size " + std::to_string(h.originalSize) +
                            " in compressed header");
  if (auto* memory = dynamic_cast<TMemoryStream*>(&target))
    memory->Bytes().reserve(static_cast<std::size_t>(memory->Position() + h.originalSize));

  Start(target, source, body);
  writeLimit_ = h.originalSize;
  std::uint8_t c;
  if (packed) {
    std::uint8_t previous = 0;
    while (NextIn(c)) {
      if (c == kMarker) {
        std::uint8_t n;
        if (!NextIn(n)) throw ENorvRLEException("The packed data ends with a marker byte without its count");
        if (n == 0)
          Out(kMarker);
        else
          OutRun(previous, n - 1u);
      } else {
        Out(c);
      }
      previous = c;
    }
  } else {
    while (NextIn(c)) Out(c);
  }
  FlushOut();

  if (written_ != h.originalSize)
    throw ENorvRLEException("Expanded size " + std::to_string(written_) +
                            " differs from the size in the compressed header");
  if (writtenSum_ != h.checksum && (h.checksum != 0 || packed)) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", h.checksum);
    throw ENorvRLEException(std::string("Bad checksum during expansion ") + hex + " -- data may be invalid");
  }
}

void RLECompressStream(TNorvRLE& rle, TStream& target, TStream& source) { rle.CompressStream(target, source); }
void RLEExpandStream(TNorvRLE& rle, TStream& target, TStream& source) { rle.ExpandStream(target, source); }

}  // namespace rv
