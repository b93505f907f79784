#include "core/codec/NorvRLE.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/base/Zlib.h"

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

// The byte sum of count bytes, eight at a time: each word's bytes are
// added in 16-bit lanes, which hold the sums of 128 words before they are
// folded into the total.
std::uint32_t ByteSum(const std::uint8_t* p, std::size_t count) {
  constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
  std::uint32_t sum = 0;
  while (count >= 8) {
    const std::size_t words = std::min<std::size_t>(count / 8, 128);
    std::uint64_t lanes = 0;
    for (std::size_t i = 0; i < words; ++i, p += 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      lanes += (x & kLanes) + ((x >> 8) & kLanes);
    }
    for (int shift = 0; shift < 64; shift += 16) sum += static_cast<std::uint32_t>((lanes >> shift) & 0xFFFF);
    count -= words * 8;
  }
  while (count-- > 0) sum += *p++;
  return sum;
}

// Whether any byte of x is zero.
constexpr bool HasZeroByte(std::uint64_t x) {
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// The end of the stretch of literals that starts at p (p[-1] readable):
// the first byte from p on that repeats the byte before it or is the
// marker, or end.  Eight bytes are checked at a time while they can be.
const std::uint8_t* LiteralsEnd(const std::uint8_t* p, const std::uint8_t* end) {
  constexpr std::uint64_t kMarkers = 0x0101010101010101ull * TNorvRLE::kMarker;
  while (end - p >= 8) {
    std::uint64_t here, before;
    std::memcpy(&here, p, 8);
    std::memcpy(&before, p - 1, 8);
    if (HasZeroByte(here ^ before) || HasZeroByte(here ^ kMarkers)) break;
    p += 8;
  }
  while (p < end && *p != p[-1] && *p != TNorvRLE::kMarker) ++p;
  return p;
}

// Where a packing run stands between two stretches of input.
struct TPackState {
  bool first = true;
  bool inRun = false;
  int runCount = 0;
  std::uint8_t previous = 0;
};

// Ends the run in hand: two equal bytes stay two literals, more are "94 N".
void EndRun(TPackState& st, std::string& out) {
  if (st.runCount == 2) {
    out += static_cast<char>(st.previous);
  } else {
    out += static_cast<char>(TNorvRLE::kMarker);
    out += static_cast<char>(st.runCount);
  }
  st.inRun = false;
}

void Literal(std::uint8_t c, std::string& out) {
  out += static_cast<char>(c);
  if (c == TNorvRLE::kMarker) out += '\0';  // 94 is written as 94 00
}

// Packs [p, end) after what st holds, appending the body to out.  Literals
// are copied a stretch at a time and a run is counted by a scan; the bytes
// are the same as packing one byte at a time by the rules in the header.
void PackBytes(TPackState& st, const std::uint8_t* p, const std::uint8_t* const end, std::string& out) {
  while (p < end) {
    if (st.inRun) {
      while (p < end && *p == st.previous && st.runCount < 255) {
        ++st.runCount;
        ++p;
      }
      if (p == end) break;
      EndRun(st, out);
      st.previous = *p++;
      Literal(st.previous, out);
      continue;
    }
    if (!st.first && *p != st.previous && *p != TNorvRLE::kMarker) {
      const std::uint8_t* const q = LiteralsEnd(p + 1, end);
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
      st.previous = q[-1];
      p = q;
      continue;
    }
    const std::uint8_t c = *p++;
    if (c == TNorvRLE::kMarker || st.first || c != st.previous) {
      Literal(c, out);  // runs of the marker are never packed
    } else {
      st.inRun = true;
      st.runCount = 2;
    }
    st.previous = c;
    st.first = false;
  }
}

// Inputs from kPiecesFrom bytes in memory are packed in pieces of about
// kPieceSize at once.  A piece starts at a byte that differs from the one
// before it, where no run goes on, so it packs as if it began the input and
// the pieces' bodies in order are the body of the whole.
constexpr std::size_t kPiecesFrom = 4 << 20;
constexpr std::size_t kPieceSize = 1 << 20;

std::vector<std::size_t> PieceStarts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::size_t> starts{0};
  std::size_t at = kPieceSize;
  while (at < size) {
    while (at < size && data[at] == data[at - 1]) ++at;
    if (at == size) break;
    starts.push_back(at);
    at += kPieceSize;
  }
  starts.push_back(size);
  return starts;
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
  auto* memory = dynamic_cast<TMemoryStream*>(&source);
  if (memory && static_cast<std::size_t>(count) >= kPiecesFrom)
    PackInPieces(*memory);
  else
    PackStreaming();
  const std::int64_t end = target.Position();
  target.SetPosition(headerPos);
  WriteHeader(target, "RLE", static_cast<std::int32_t>(count), readSum_);
  target.SetPosition(end);
}

void TNorvRLE::PackStreaming() {
  TPackState st;
  std::string out;
  out.reserve(2 * kBufferSize + 3);
  while (inputLeft_ > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(inputLeft_, kBufferSize));
    source_->ReadBuffer(in_, want);
    inputLeft_ -= static_cast<std::int64_t>(want);
    readSum_ += ByteSum(in_, want);
    PackBytes(st, in_, in_ + want, out);
    if (out.size() >= kBufferSize) WritePacked(out);
  }
  if (st.inRun) EndRun(st, out);
  WritePacked(out);
}

void TNorvRLE::PackInPieces(TMemoryStream& source) {
  const std::int64_t from = source.Position();
  const auto* data = reinterpret_cast<const std::uint8_t*>(source.Memory()) + from;
  const auto size = static_cast<std::size_t>(inputLeft_);
  const std::vector<std::size_t> starts = PieceStarts(data, size);
  std::vector<std::string> bodies(starts.size() - 1);
  std::vector<std::uint32_t> sums(bodies.size());
  RunOnDeflateWorkers(bodies.size(), [&](std::size_t i) {
    TPackState st;
    bodies[i].reserve(starts[i + 1] - starts[i] + 16);
    PackBytes(st, data + starts[i], data + starts[i + 1], bodies[i]);
    if (st.inRun) EndRun(st, bodies[i]);
    sums[i] = ByteSum(data + starts[i], starts[i + 1] - starts[i]);
  });
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    readSum_ += sums[i];
    WritePacked(bodies[i]);
  }
  source.SetPosition(from + static_cast<std::int64_t>(size));
  inputLeft_ = 0;
}

void TNorvRLE::WritePacked(std::string& bytes) {
  written_ += static_cast<std::int64_t>(bytes.size());
  writtenSum_ += ByteSum(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!bytes.empty()) target_->WriteBuffer(bytes.data(), bytes.size());
  bytes.clear();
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
