/*
 * Checks the block format that holds a payload either stored or zlib-compressed behind a 24-byte
 * header. Block runs the compressor into an empty stream; the result is then taken apart field by
 * field, its body is inflated by zlib directly, and the block goes back through
 * QuickDecompressStream. Other tests fix which stream positions are honoured, that blocks can
 * follow each other in one stream, and that a bad block raises before the output receives
 * anything.
 */
#include "core/codec/QuickCompress.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"
#include <zlib.h>

#include <random>
#include <string>

#include "core/base/Zlib.h"

namespace rv {
namespace {

// Eleven characters with a fixed seed give text that compresses well and is the same on each run.
std::string Payload(std::size_t n) {
  std::mt19937 rng(3);
  std::string s(n, '\0');
  for (auto& c : s) c = "abcdefgh  \n"[rng() % 11];
  return s;
}

std::string Block(const std::string& payload, bool compress, int minimum) {
  TMemoryStream source(payload), target;
  // The return value is the target position after the block, which equals the size here only
  // because the target started empty.
  const std::int64_t end = QuickCompressStream(source, target, compress, minimum);
  EXPECT_EQ(end, target.Size());
  return target.Bytes();
}

// zlib's own inflate, as an independent check of a compressed body.
std::string ZlibUncompress(const std::string& body, std::size_t size) {
  std::string out(size, '\0');
  // uncompress takes the buffer's capacity in len and leaves the number of bytes produced there,
  // so the resize exposes a body that holds less than expected.
  uLongf len = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                       reinterpret_cast<const Bytef*>(body.data()), body.size()),
            Z_OK);
  out.resize(len);
  return out;
}

TEST(QuickCompress, BlocksAtTheThresholdAndTheirLayout) {
  struct Case {
    std::size_t size;
    bool compress;
    int minimum;
    std::int32_t flag;
  };
  // The flag is -1 for a compressed body and 0 for a stored one. A minimum of -1 selects the
  // built-in threshold of 16384 bytes, which itself is already compressed. A minimum of 0
  // compresses even an empty payload, and compress = false stores whatever the size.
  const Case cases[] = {
      {16383, true, -1, 0},  {16384, true, -1, -1}, {16384, false, -1, 0}, {100, true, 0, -1},
      {100, true, 101, 0},   {0, true, -1, 0},      {0, true, 0, -1},
  };
  for (const auto& c : cases) {
    const std::string payload = Payload(c.size);
    const std::string block = Block(payload, c.compress, c.minimum);
    if (c.size < 20000) test::AddFuzzSeed("qcmp", block);
    TMemoryStream s(block);
    EXPECT_EQ(s.ReadBytes(4), "QCMP");
    EXPECT_EQ(s.ReadI32(), c.flag) << c.size << " min " << c.minimum;
    EXPECT_EQ(s.ReadI64(), static_cast<std::int64_t>(c.size));
    EXPECT_EQ(s.ReadI64(), static_cast<std::int64_t>(c.size));
    const std::string body = block.substr(24);
    if (c.flag == 0)
      EXPECT_EQ(body, payload);
    else
      EXPECT_EQ(ZlibUncompress(body, c.size), payload);

    TMemoryStream in(block), out;
    QuickDecompressStream(in, out);
    EXPECT_EQ(out.Bytes(), payload);
    // The reader must stop exactly at the end of the block, or nothing placed behind it could be
    // read.
    EXPECT_EQ(in.Remaining(), 0);
  }
}

TEST(QuickCompress, TheSourceIsReadFromItsStartAndTheTargetFromItsPosition) {
  TMemoryStream source(std::string("whole payload")), target(std::string("prefix"));
  source.SetPosition(6);
  target.SetPosition(6);
  // 6 bytes of prefix, 24 of header and 13 of payload: the whole source was taken although its
  // position was 6.
  EXPECT_EQ(QuickCompressStream(source, target, true, -1), 6 + 24 + 13);
  TMemoryStream in(target.Bytes()), out(std::string("kept"));
  in.SetPosition(6);
  out.SetPosition(4);
  QuickDecompressStream(in, out);
  EXPECT_EQ(out.Bytes(), "keptwhole payload");
}

TEST(QuickCompress, BlocksFollowEachOtherAndOtherData) {
  const std::string big = Payload(50000), small = "small one";
  TMemoryStream all, a(big), b(small);
  QuickCompressStream(a, all, true, -1);
  QuickCompressStream(b, all, true, -1);
  // The source can be used again without a rewind because compression reads it from its start. The
  // header records no compressed length, so on reading, the end of a compressed body has to come
  // from the zlib data itself.
  QuickCompressStream(a, all, true, 0);
  all.WriteBytes("trailing data");
  all.SetPosition(0);
  for (const std::string* expected : {&big, &small, &big}) {
    ASSERT_TRUE(IsQuickCompressed(all));
    TMemoryStream out;
    QuickDecompressStream(all, out);
    EXPECT_EQ(out.Bytes(), *expected);
  }
  EXPECT_FALSE(IsQuickCompressed(all));
  EXPECT_EQ(all.ReadBytes(all.Remaining()), "trailing data");
}

TEST(QuickCompress, IsQuickCompressedNeedsTheMagicAnd24Bytes) {
  // From position 1 there are 4 + 19 = 23 bytes, one short of a header; the byte appended below
  // makes it 24. The position must be unchanged after either answer, so that a caller can test and
  // then decompress.
  TMemoryStream s(std::string("xQCMP") + std::string(19, '\0'));
  s.SetPosition(1);
  EXPECT_FALSE(IsQuickCompressed(s)) << "23 bytes left";
  EXPECT_EQ(s.Position(), 1);
  s.SetPosition(s.Size());
  s.WriteU8(0);
  s.SetPosition(1);
  EXPECT_TRUE(IsQuickCompressed(s));
  EXPECT_EQ(s.Position(), 1);
  TMemoryStream other(std::string(40, 'Q'));
  EXPECT_FALSE(IsQuickCompressed(other));
}

TEST(QuickCompress, BareStreamsAreRefusedWithTheSourceAfterTheHeader) {
  TMemoryStream in(std::string(40, 'x')), out;
  try {
    QuickDecompressStream(in, out);
    ADD_FAILURE() << "no error";
  } catch (const ERVCompressionException& e) {
    EXPECT_EQ(std::string(e.what()), "Source stream has not been quick compressed");
  }
  EXPECT_EQ(in.Position(), 24);
  EXPECT_EQ(out.Size(), 0);
}

// Both size fields are free here so that they can disagree; the compressor writes the same value
// in each.
std::string Header(std::int32_t flag, std::int64_t size, std::int64_t again) {
  TMemoryStream h;
  h.WriteBytes("QCMP");
  h.WriteI32(flag);
  h.WriteI64(size);
  h.WriteI64(again);
  return h.Bytes();
}

TEST(QuickCompress, HostileOrDamagedBlocksRaiseAndWriteNothing) {
  const std::string payload = Payload(40000);
  const std::string body = ZlibCompress(payload);
  std::string flipped = body;
  flipped[body.size() / 2] ^= 0x55;
  const std::string cases[] = {
      Header(0, 1000, 1000) + "short",                       // stored body shorter than announced
      Header(0, -1, -1),                                     // negative size
      Header(0, 5, 6) + "abcdef",                            // the two sizes disagree
      Header(-1, 1LL << 40, 1LL << 40) + body,               // more than the body can hold
      Header(-1, 39999, 39999) + body,                       // the body holds more than announced
      Header(-1, 40001, 40001) + body,                       // the body holds less than announced
      Header(-1, 40000, 40000) + body.substr(0, body.size() - 10),  // cut short
      Header(-1, 40000, 40000) + flipped,                    // damaged
  };
  int i = 0;
  for (const auto& block : cases) {
    TMemoryStream in(block), out;
    EXPECT_ANY_THROW(QuickDecompressStream(in, out)) << "case " << i;
    // An error may be found only after much of the body has been inflated, so output must not
    // reach the target before the whole block has proved good.
    EXPECT_EQ(out.Size(), 0) << "case " << i;
    ++i;
  }
}

}  // namespace
}  // namespace rv
