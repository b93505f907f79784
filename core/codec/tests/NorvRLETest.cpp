/*
 * Checks the run-length packer and its expander byte by byte, against streams built here from the
 * format's rules. Pack and Expand wrap the two directions over memory streams, while Header, Sum
 * and ReferenceBody build the expected header, checksum and body without using the codec. Most
 * expectations join a header to a body, so a change to the layout has to be made in Header as
 * well. Small cases fix the encoding itself, large ones place runs and markers across the packer's
 * buffers and pieces, and the last tests feed malformed streams that have to raise
 * ENorvRLEException.
 */
#include "core/codec/NorvRLE.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include <random>
#include <string>

namespace rv {
namespace {

using namespace std::string_literals;

std::string Pack(const std::string& input) {
  TMemoryStream source(input), target;
  TNorvRLE().CompressStream(target, source);
  test::AddFuzzSeed("rle", target.Bytes());
  return target.Bytes();
}

std::string Expand(const std::string& packed) {
  TMemoryStream source(packed), target;
  TNorvRLE().ExpandStream(target, source);
  return target.Bytes();
}

// Builds the 21 bytes before a packed body: signature at 0, method at 5, unpacked size at 8,
// archive type at 12, checksum at 13 and four zero bytes at 17. The tests that patch or cut a
// stream at 5, 12 or 21 rely on these offsets.
std::string Header(const char* method, std::int32_t size, std::uint32_t checksum) {
  TMemoryStream h;
  h.WriteBytes(std::string("SPIS\x1A", 5) + method);
  h.WriteI32(size);
  h.WriteU8(0);
  h.WriteU32(checksum);
  h.WriteU32(0);
  return h.Bytes();
}

std::uint32_t Sum(const std::string& s) {
  std::uint32_t sum = 0;
  // The unsigned type matters: where char is signed, a marker byte 0x94 would otherwise add -108
  // instead of 148.
  for (unsigned char c : s) sum += c;
  return sum;
}

// 21 bytes without runs and without the marker, so that every case gets a
// header and its body starts with these bytes as they are.
const std::string kPrefix = "ABCDEFGHIJKLMNOPQRSTU";

// A run is the byte, the marker 0x94 and a count that includes the first byte, so three 0x41
// become 41 94 03. A marker in the data is written as 94 00, which is unambiguous because no run
// has a count of zero. The prefix ends in 'U', so no case's first byte joins a run with it.
TEST(NorvRLE, BodiesForRunsMarkersAndLiterals) {
  struct Case {
    const char* what;
    std::string input;
    std::string body;
  };
  const Case cases[] = {
      {"two equal bytes stay two literals", "\x41\x41"s, "\x41\x41"s},
      {"three make a run", "\x41\x41\x41"s, "\x41\x94\x03"s},
      {"markers are escaped, never run", "\x94\x94\x41"s, "\x94\x00\x94\x00\x41"s},
      {"a run ends at a marker", "\x41\x41\x41\x94\x94"s, "\x41\x94\x03\x94\x00\x94\x00"s},
      {"a single marker", "\x94"s, "\x94\x00"s},
      {"zero bytes run too", "\x00\x00\x00\x00\x00"s, "\x00\x94\x05"s},
      {"a run at the very end closes", "\x42\x42\x42\x42"s, "\x42\x94\x04"s},
  };
  for (const auto& c : cases) {
    const std::string input = kPrefix + c.input;
    const std::string expected =
        Header("RLE", static_cast<std::int32_t>(input.size()), Sum(input)) + kPrefix + c.body;
    EXPECT_EQ(Pack(input), expected) << c.what;
    // Expansion starts from the hand-built stream and not from Pack's output, so equal mistakes in
    // both directions cannot cancel out.
    EXPECT_EQ(Expand(expected), input) << c.what;
  }
}

TEST(NorvRLE, ThousandEqualBytesPackInRunsOfAtMost255) {
  // The count is one byte: 1000 = 3 * 255 + 235, hence three runs with FF and a last one with EB.
  const std::string input(1000, '\x41');
  const std::string expected = Header("RLE", 1000, 1000 * 0x41) +
                               "\x41\x94\xFF\x41\x94\xFF\x41\x94\xFF\x41\x94\xEB";
  EXPECT_EQ(Pack(input), expected);
  EXPECT_EQ(Expand(expected), input);
}

TEST(NorvRLE, ShortSourcesAreCopiedWithoutHeader) {
  const std::string twenty(20, 'x');
  EXPECT_EQ(Pack(twenty), twenty);
  EXPECT_EQ(Pack(std::string(21, 'x')).substr(0, 8), std::string("SPIS\x1ARLE", 8));
  // Fewer than 22 bytes, or bytes without the signature, expand as they are.
  EXPECT_EQ(Expand(twenty), twenty);
  const std::string plain(100, 'z');
  EXPECT_EQ(Expand(plain), plain);
  EXPECT_EQ(Pack(""), "");
}

TEST(NorvRLE, PackingStartsAtThePositionAndLeavesTheTargetAfterTheBody) {
  TMemoryStream source(std::string("skip") + std::string(30, 'q')), target(std::string("head"));
  source.SetPosition(4);
  target.SetPosition(4);
  TNorvRLE().CompressStream(target, source);
  EXPECT_EQ(target.Position(), target.Size());
  // Size and checksum cover only the 30 bytes from the source position on, not "skip", and the
  // bytes already in the target stay in front of the header.
  EXPECT_EQ(target.Bytes(), "head" + Header("RLE", 30, 30 * 'q') + "q\x94\x1E");
}

TEST(NorvRLE, RoundTripsAcrossBufferBoundaries) {
  std::mt19937 rng(11);
  std::string data;
  while (data.size() < 100000) {
    const int kind = static_cast<int>(rng() % 4);
    const std::size_t n = 1 + rng() % 700;
    const char c = kind == 0 ? '\x94' : static_cast<char>(rng());
    data.append(kind == 3 ? 1 : n, c);
  }
  for (std::size_t size : {std::size_t(21), std::size_t(8191), std::size_t(8192), std::size_t(8193), data.size()}) {
    const std::string input = data.substr(0, size);
    EXPECT_EQ(Expand(Pack(input)), input) << size;
  }
}

// The body as the format's rules give it, one byte at a time: the packer
// works a buffer at a time and must write exactly these bytes, which stored
// archives hold.
std::string ReferenceBody(const std::string& input) {
  // Takes the longest run at i, up to 255 bytes, and steps over it. A marker never enters the
  // counting loop, so n stays 1 and each marker is escaped alone. A run of 256 gives a run of 255
  // and one literal; 257 gives a run of 255 and two literals, since a pair is not worth a
  // three-byte run.
  std::string body;
  std::size_t i = 0;
  while (i < input.size()) {
    const char c = input[i];
    std::size_t n = 1;
    while (c != '\x94' && i + n < input.size() && input[i + n] == c && n < 255) ++n;
    if (c == '\x94') body += "\x94\x00"s;
    else if (n == 1) body += c;
    else if (n == 2) body += std::string(2, c);
    else body += std::string(1, c) + '\x94' + static_cast<char>(n);
    i += n;
  }
  return body;
}

TEST(NorvRLE, BodiesMatchTheByteRulesAcrossBufferBoundaries) {
  std::mt19937 rng(5);
  std::string data;
  // Runs of every length up to past 255, markers alone and in runs, and
  // literals, so that runs and escapes straddle the 8,192-byte buffers.
  while (data.size() < 60000) {
    const int kind = static_cast<int>(rng() % 5);
    const std::size_t n = kind == 1 ? 250 + rng() % 20 : 1 + rng() % 12;
    const char c = kind == 0 ? '\x94' : static_cast<char>('A' + rng() % 3);
    data.append(kind == 4 ? 1 : n, c);
  }
  for (std::size_t size : {std::size_t(21), std::size_t(8191), std::size_t(8192), std::size_t(8193),
                           std::size_t(16385), data.size()}) {
    const std::string input = data.substr(0, size);
    const std::string packed = Pack(input);
    // This has to stop the test on failure, because substr(21) throws on a shorter string.
    ASSERT_GE(packed.size(), 21u);
    EXPECT_EQ(packed.substr(21), ReferenceBody(input)) << size;
    EXPECT_EQ(packed.substr(0, 21), Header("RLE", static_cast<std::int32_t>(size), Sum(input))) << size;
  }
}

TEST(NorvRLE, LargeInputsPackedInPiecesMatchTheByteRules) {
  // Over 4 MB in memory is packed in pieces of about 1 MB: runs, markers
  // and a run longer than a piece lie across where pieces would start.
  std::mt19937 rng(9);
  std::string data;
  while (data.size() < (5u << 20)) {
    // The next 1 MB boundary above the current size. Once fewer than 300 bytes are missing, a
    // lower-case run is laid across it: from 1048277 the run is 299 + 5 = 304 bytes long and ends
    // 5 bytes past 1048576, followed by two markers.
    const std::size_t near = (data.size() >> 20 << 20) + (1u << 20);
    if (near - data.size() < 300) {
      data.append(near - data.size() + 5, static_cast<char>('a' + rng() % 2));
      data += "\x94\x94";
    }
    data += static_cast<char>('A' + rng() % 4);
  }
  data.append(3u << 20, 'Z');  // one run across three pieces
  data += "end";
  const std::string packed = Pack(data);
  EXPECT_EQ(packed.substr(0, 21), Header("RLE", static_cast<std::int32_t>(data.size()), Sum(data)));
  EXPECT_TRUE(packed.compare(21, std::string::npos, ReferenceBody(data)) == 0);
  EXPECT_EQ(Expand(packed), data);
}

TEST(NorvRLE, StoredBodiesAreCheckedOnlyWithAChecksum) {
  const std::string body = "stored bytes as they are";
  // A checksum of zero in the header means that none was stored, so the same body passes with zero
  // or with its real sum, and fails with a sum that is one off.
  EXPECT_EQ(Expand(Header("NON", 24, 0) + body), body);
  EXPECT_EQ(Expand(Header("NON", 24, Sum(body)) + body), body);
  EXPECT_THROW(Expand(Header("NON", 24, Sum(body) + 1) + body), ENorvRLEException);
}

TEST(NorvRLE, DamagedOrHostileStreamsRaise) {
  const std::string input = kPrefix + std::string(300, 'a') + "tail";
  std::string packed = Pack(input);

  std::string changed = packed;
  // Offset 21 is the first body byte, the 'A' of the prefix. The error text quotes the checksum
  // announced in the header, which is the sum of the original input, not the one computed from the
  // changed bytes.
  changed[21] = 'Z';
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", Sum(input));
  try {
    Expand(changed);
    ADD_FAILURE() << "a changed body expanded";
  } catch (const ENorvRLEException& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Bad checksum during expansion ") + hex + " -- data may be invalid");
  }

  struct Case {
    const char* what;
    std::string stream;
    const char* text;  // nullptr: any text
  };
  std::string multi = packed;
  multi[12] = 1;
  std::string method = packed;
  method.replace(5, 3, "LZW");
  // The announced size is tested against the body from both sides. Three body bytes can give at
  // most one run of 255, which is too little for 1000000 or 300 and too much for 10.
  const Case cases[] = {
      {"multi-stream archive type", multi, "Expand can't handle caMulti archive type in compressed header"},
      {"unknown method", method, "Not a RLE compressed stream"},
      {"final marker without its count", Header("RLE", 2, 0x41) + "\x41\x94"s, nullptr},
      {"negative size", Header("RLE", -5, 0) + "abc", nullptr},
      {"size beyond what the body can hold", Header("RLE", 1000000, 0) + "a\x94\xFF", nullptr},
      {"run beyond the announced size", Header("RLE", 10, 0) + "a\x94\xFF", nullptr},
      {"body shorter than announced", Header("RLE", 300, 300 * 'a') + "a\x94\xFF", nullptr},
      {"stored body shorter than announced", Header("NON", 30, 0) + "abc", nullptr},
  };
  for (const auto& c : cases) {
    try {
      Expand(c.stream);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ENorvRLEException& e) {
      if (c.text) {
        EXPECT_EQ(std::string(e.what()), c.text) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace rv
