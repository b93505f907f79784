/*
 * Fixes the stored bytes of packed numbers, packed strings and strings with a word length, and
 * checks that the readers refuse damaged input. The usual path is to write a value into a memory
 * stream, compare its bytes as hexadecimal text, rewind and read it back. Some of those bytes are
 * also handed on as fuzz seeds, each with one extra byte in front that is not part of the stored
 * form.
 */
#include "core/base/NorvError.h"
#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include <cmath>
#include <limits>

namespace rv {
namespace {

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned char, because a negative char would index before the start of
  // the digit table.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Packed(int decimals, double value) {
  TMemoryStream s;
  WritePackedFloat(s, PackFloat(decimals, value));
  return Hex(s.Bytes());
}

double ReadBack(const std::string& bytes) {
  // The extra first byte goes into the seed alone; the stream below gets the plain bytes.
  test::AddFuzzSeed("packed", "\x05" + bytes);
  TMemoryStream s(bytes);
  return UnpackFloat(ReadPackedFloat(s));
}

// readBack differs from value where the asked number of decimals cannot hold it, as with 0.125 at
// two decimals, which reads as 0.12.
struct WorkedValue {
  int decimals;
  double value;
  const char* bytes;
  double readBack;
};

// The stored forms every peer and file relies on, byte for byte.
TEST(PackedFloat, WorkedValuesGiveTheirBytesAndReadBack) {
  // The word is the magnitude times 8, plus 4 for a minus sign, plus the count of decimals. It is
  // stored seven bits at a time, lowest first, with 0x80 on the last byte. So -2.25 is 225 * 8 + 4
  // + 2 = 1806, stored as 0E 8E. Halves round to even: 0.125 becomes 12, and -0.05 becomes 0 but
  // keeps its sign bit, giving 84.
  const WorkedValue cases[] = {
      {0, 0.0, "80", 0.0},
      {3, 0.0, "80", 0.0},
      {2, -0.0, "80", 0.0},
      {2, 1.5, "F9", 1.5},
      {2, 1.50, "F9", 1.5},
      {2, -2.25, "0E 8E", -2.25},
      {2, 0.125, "E2", 0.12},
      {1, -0.05, "84", 0.0},
      {0, 15 * 1.0, "F8", 15},
      {0, 16, "00 81", 16},
      {0, 2048, "00 00 81", 2048},
      {0, 536870911, "78 7F 7F 7F 8F", 536870911},
      {3, -1.001, "4F BE", -1.001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.decimals));
    const std::string hex = Packed(c.decimals, c.value);
    EXPECT_EQ(hex, c.bytes);
    TMemoryStream s;
    // Packed() returns hexadecimal text, so the value is packed a second time to get the raw bytes
    // for reading back.
    WritePackedFloat(s, PackFloat(c.decimals, c.value));
    EXPECT_DOUBLE_EQ(ReadBack(s.Bytes()), c.readBack);
  }
}

TEST(PackedFloat, TrailingZeroDecimalsAreDropped) {
  const TRVPackedFloat p = PackFloat(2, 1.5);
  EXPECT_EQ(p.ByteCount, 1);
  // The low two bits hold the count of decimals. 150 with two decimals became 15 with one, so the
  // word is 121 and fits in one byte.
  EXPECT_EQ(p.Bytes[0] & 3, 1);  // one decimal left
}

TEST(PackedFloat, ValuesThatDoNotFitRaiseInsteadOfWritingAnotherNumber) {
  // Three of the word's 32 bits go to sign and decimals, which leaves a magnitude of at most 2^29
  // - 1 = 536870911.
  EXPECT_THROW(PackFloat(0, 536870912.0), ENorvError);
  // The limit applies after scaling and before trailing zeros are dropped: 536871.0 becomes
  // 536871000 and is refused, although 536871 alone would fit.
  EXPECT_THROW(PackFloat(3, 536871.0), ENorvError);
  EXPECT_THROW(PackFloat(0, -1e12), ENorvError);
  EXPECT_THROW(PackFloat(0, std::numeric_limits<double>::infinity()), ENorvError);
  EXPECT_THROW(PackFloat(0, std::numeric_limits<double>::quiet_NaN()), ENorvError);
  // Two bits can count no more than three decimals.
  EXPECT_THROW(PackFloat(4, 1.0), ENorvError);
  EXPECT_THROW(PackFloat(-1, 1.0), ENorvError);
  EXPECT_NO_THROW(PackFloat(3, 536870.911));
}

TEST(PackedFloat, ReaderRaisesForAMissingEndByteOrAnEarlyEnd) {
  // Five bytes carry 35 bits, enough for the whole word, so an end byte in sixth place comes too
  // late.
  TMemoryStream noEnd(std::string("\x01\x02\x03\x04\x05\x86", 6));
  EXPECT_THROW(ReadPackedFloat(noEnd), EStreamError);
  TMemoryStream early(std::string("\x01\x02", 2));
  EXPECT_THROW(ReadPackedFloat(early), EStreamError);
  TMemoryStream empty;
  EXPECT_THROW(ReadPackedFloat(empty), EStreamError);
}

TEST(PackedFloat, EveryMagnitudeAndDecimalRoundTrips) {
  // Pairs on either side of 2^7, 2^14, 2^21 and 2^28, then the largest magnitude allowed.
  for (std::uint32_t m : {0u, 1u, 127u, 128u, 16383u, 16384u, 2097151u, 2097152u, 268435455u,
                          268435456u, kMaxPackedMagnitude}) {
    for (int n = 0; n <= 3; ++n) {
      for (double sign : {1.0, -1.0}) {
        const double v = sign * m / std::pow(10.0, n);
        TMemoryStream s;
        WritePackedFloat(s, PackFloat(n, v));
        s.SetPosition(0);
        EXPECT_DOUBLE_EQ(UnpackFloat(ReadPackedFloat(s)), v) << m << " " << n;
        // Nothing may be left over: a reader that took a byte too few would shift whatever follows
        // in a real stream.
        EXPECT_EQ(s.Remaining(), 0);
      }
    }
  }
}

TEST(PackedStrings, LengthsTakeOneTwoOrThreeBytes) {
  const struct {
    std::size_t length;
    // The length is stored as a packed number without decimals: 3 * 8 = 24, which with the end bit
    // is 98. From 16 on the word no longer fits in seven bits.
    const char* lengthBytes;
  } cases[] = {{0, "80"}, {3, "98"}, {15, "F8"}, {16, "00 81"}, {2048, "00 00 81"}};
  for (const auto& c : cases) {
    TMemoryStream s;
    const std::string text(c.length, 'q');
    Norv_WritePackedStr(text, s);
    const std::string prefix = s.Bytes().substr(0, s.Bytes().size() - c.length);
    EXPECT_EQ(Hex(prefix), c.lengthBytes) << c.length;
    // A zero byte has to be built with a count, because the literal "\0" would convert to an empty
    // string.
    test::AddFuzzSeed("packed", std::string(1, '\0') + s.Bytes());
    s.SetPosition(0);
    EXPECT_EQ(Norv_ReadPackedStr(s), text);
  }
  TMemoryStream abc;
  Norv_WritePackedStr("abc", abc);
  EXPECT_EQ(Hex(abc.Bytes()), "98 61 62 63");
}

TEST(PackedStrings, ReaderRefusesLengthsBeyondTheStreamOrNegative) {
  // The literal is split because "a" and "b" are hexadecimal digits and would be taken into the
  // escape.
  TMemoryStream tooLong(std::string("\x98" "ab", 3));  // says 3, holds 2
  EXPECT_THROW(Norv_ReadPackedStr(tooLong), EStreamError);
  TMemoryStream negative(std::string("\x9C" "abc", 4));  // sign bit set: -3
  EXPECT_THROW(Norv_ReadPackedStr(negative), EStreamError);
  // A list that claims two billion items in a few bytes.
  TMemoryStream hugeList(std::string("\xFF\xFF\xFF\x7F\x80", 5));
  std::vector<std::string> list;
  EXPECT_THROW(Norv_ReadPackedStrings(list, hugeList), EStreamError);
  TMemoryStream negativeList(std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_THROW(Norv_ReadPackedStrings(list, negativeList), EStreamError);
}

TEST(WordStrings, ShortAndLongFormsAtTheBoundary) {
  TMemoryStream s;
  // 65534 is the longest text with a two-byte length, since 0xFFFF marks the long form. That form
  // puts a four-byte length after the mark, so 65535 characters take 6 + 65535 = 65541 bytes.
  EXPECT_EQ(Norv_WriteWordStr(std::string(65534, 'a'), s), 65536);
  EXPECT_EQ(Hex(s.Bytes().substr(0, 2)), "FE FF");
  EXPECT_EQ(Norv_WriteWordStr(std::string(65535, 'b'), s), 65541);
  EXPECT_EQ(Hex(s.Bytes().substr(65536, 6)), "FF FF FF FF 00 00");
  EXPECT_EQ(Norv_WriteWordStr("", s), 2);
  s.SetPosition(0);
  EXPECT_EQ(Norv_ReadWordStr(s), std::string(65534, 'a'));
  EXPECT_EQ(Norv_ReadWordStr(s), std::string(65535, 'b'));
  EXPECT_EQ(Norv_ReadWordStr(s), "");
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(WordStrings, ReaderRefusesLengthsBeyondTheStreamOrNegative) {
  TMemoryStream shortForm(std::string("\x05\x00" "abc", 5));
  EXPECT_THROW(Norv_ReadWordStr(shortForm), EStreamError);
  // After the mark FF FF the four-byte length reads as -2.
  TMemoryStream negative(std::string("\xFF\xFF\xFE\xFF\xFF\xFF", 6));
  EXPECT_THROW(Norv_ReadWordStr(negative), EStreamError);
  // The long length is 0x40000000, with three bytes behind it.
  TMemoryStream longForm(std::string("\xFF\xFF\x00\x00\x00\x40" "abc", 9));
  EXPECT_THROW(Norv_ReadWordStr(longForm), EStreamError);
  // 100 items of at least two bytes each cannot fit in ten bytes.
  TMemoryStream list(std::string("\x64\x00\x00\x00", 4) + std::string(10, '\0'));
  std::vector<std::string> out;
  EXPECT_THROW(Norv_ReadWordStrings(list, out), EStreamError);
}

TEST(StringLists, PackedListClearsWordListAppends) {
  const std::vector<std::string> items = {"one", "", std::string("\xB6\xAC", 2), "four"};
  TMemoryStream packed, word;
  Norv_WritePackedStrings(items, packed);
  Norv_WriteWordStrings(items, word);
  test::AddFuzzSeed("packed", "\x01" + packed.Bytes());
  test::AddFuzzSeed("packed", "\x03" + word.Bytes());
  // Both lists begin with a four-byte count, lowest byte first. They differ in the length of each
  // item: 98 is a packed 3, 03 00 a word.
  EXPECT_EQ(Hex(packed.Bytes().substr(0, 5)), "04 00 00 00 98");
  EXPECT_EQ(Hex(word.Bytes().substr(0, 6)), "04 00 00 00 03 00");

  std::vector<std::string> list = {"old"};
  packed.SetPosition(0);
  Norv_ReadPackedStrings(list, packed);
  EXPECT_EQ(list, items);

  list = {"old"};
  word.SetPosition(0);
  // This reader takes the stream first and the list second, the reverse of Norv_ReadPackedStrings,
  // and keeps what the list already holds: one old item and four new ones.
  Norv_ReadWordStrings(word, list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], "old");
  EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), items);
}

TEST(WordOrLong, ShortAndLongFormsAndRefusals) {
  // 0xFFFE is the largest value with a two-byte form. 0xFFFF itself needs the long form, because
  // its two bytes are the mark.
  const struct {
    std::int32_t value;
    const char* bytes;
  } cases[] = {{0, "00 00"},
               {0xFFFE, "FE FF"},
               {0xFFFF, "FF FF FF FF 00 00"},
               {0x12345678, "FF FF 78 56 34 12"}};
  for (const auto& c : cases) {
    TMemoryStream s;
    Norv_WriteWordOrLong(c.value, s);
    EXPECT_EQ(Hex(s.Bytes()), c.bytes);
    s.SetPosition(0);
    EXPECT_EQ(Norv_ReadWordOrLong(s), c.value);
  }
  TMemoryStream s;
  // Negative values are refused when writing as well as when reading, where the six FF bytes below
  // are the mark followed by -1.
  EXPECT_THROW(Norv_WriteWordOrLong(-1, s), ENorvError);
  TMemoryStream negative(std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6));
  EXPECT_THROW(Norv_ReadWordOrLong(negative), EStreamError);
}

}  // namespace
}  // namespace rv
