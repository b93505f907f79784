// The byte run-length packer and its "SPIS" stream: a 21-byte header
//   "SPIS" 1A | method "RLE" or "NON" | int32 original size | archive type 0
//   | uint32 byte sum of the original bytes | 4 reserved bytes
// followed by the body.  In an "RLE" body a byte other than 94 stands for
// itself, 94 00 for one byte 94, and 94 N (N >= 3) for N - 1 further copies
// of the byte before it, so a run of N equal bytes is "B 94 N" (N <= 255).
// The archive packs database files this way before deflating them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/stream/Stream.h"

namespace rv {

class ENorvRLEException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The state of one packing or unpacking run.  Both directions stream
// through two 8,192-byte buffers and never hold the whole data.
class TNorvRLE {
public:
  static constexpr std::uint8_t kMarker = 0x94;
  static constexpr int kHeaderSize = 21;
  static constexpr std::size_t kBufferSize = 8192;

  // Packs source (from its position to its end) into target at its
  // position.  A source of fewer than 21 bytes in all is copied as it is,
  // without a header.  The target is left at the end of the body.
  void CompressStream(TStream& target, TStream& source);

  // Unpacks an "SPIS" stream at source's position into target.  Fewer than
  // 22 bytes, or bytes without the signature, are copied as they are.
  // Raises ENorvRLEException for a multi-stream header, an unknown method,
  // a size or body that does not agree with the header, a marker without
  // its count, and a wrong checksum.
  void ExpandStream(TStream& target, TStream& source);

  // Byte sums (mod 2^32) of everything the last run read and wrote.
  std::uint32_t ReadSum() const { return readSum_; }
  std::uint32_t WrittenSum() const { return writtenSum_; }

private:
  bool NextIn(std::uint8_t& c);
  void Out(std::uint8_t c);
  void OutRun(std::uint8_t c, std::size_t count);
  void FlushOut();
  void PackStreaming();
  void PackInPieces(TMemoryStream& source);
  void WritePacked(std::string& bytes);  // counts, writes and empties bytes
  void Start(TStream& target, TStream& source, std::int64_t inputCount);

  TStream* source_ = nullptr;
  TStream* target_ = nullptr;
  std::uint8_t in_[kBufferSize];
  std::uint8_t out_[kBufferSize];
  std::size_t inPos_ = 0, inLen_ = 0, outLen_ = 0;
  std::int64_t inputLeft_ = 0;   // bytes of the source not yet buffered
  std::int64_t written_ = 0;     // bytes written to the target by this run
  std::int64_t writeLimit_ = -1; // expansion: the announced size; -1 none
  std::uint32_t readSum_ = 0, writtenSum_ = 0;
};

void RLECompressStream(TNorvRLE& rle, TStream& target, TStream& source);
void RLEExpandStream(TNorvRLE& rle, TStream& target, TStream& source);

}  // namespace rv
