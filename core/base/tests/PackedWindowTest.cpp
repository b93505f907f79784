// Packed numbers and strings read in place from a stream's window: at the
// window's end, across a file stream's buffer, and from a stream without a
// window, every reader gives the same values, positions and errors; written
// in place through a memory stream's write window, the same bytes as
// through Write.
#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "core/base/NorvError.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/NoWindowStream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TNoWindowStream;

// The same bytes as a memory stream, a file stream and a stream without a
// window.
struct TStreams {
  test::TempFolder folder{"rvpacked"};
  std::vector<std::pair<const char*, std::unique_ptr<TStream>>> all;
  explicit TStreams(const std::string& bytes) {
    const std::string file = folder / "packed.bin";
    WriteFileAtomic(file, bytes);
    all.emplace_back("memory", std::make_unique<TMemoryStream>(bytes));
    all.emplace_back("file", std::make_unique<TFileStream>(file, TFileMode::fmOpenRead));
    all.emplace_back("no window", std::make_unique<TNoWindowStream>(bytes));
  }
};

TEST(PackedWindow, ItemsAcrossAFileBufferReadAlike) {
  // Enough numbers and strings of every length in bytes to cover several
  // 64 KiB buffers, so that items of every size straddle a buffer's end.
  TMemoryStream out;
  std::vector<double> numbers;
  std::vector<std::string> strings;
  for (int i = 0; i < 60000; ++i) {
    const int decimals = i % 4;
    const double value = (i % 2 ? -1 : 1) * std::fmod(i * 7919.0, 500000000.0) / std::pow(10.0, decimals);
    numbers.push_back(value);
    WritePackedFloat(out, PackFloat(decimals, value));
    strings.emplace_back(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
    Norv_WritePackedStr(strings.back(), out);
  }
  TStreams streams(out.Bytes());
  for (auto& [name, s] : streams.all) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      ASSERT_DOUBLE_EQ(UnpackFloat(ReadPackedFloat(*s)), numbers[i]) << name << " item " << i;
      ASSERT_EQ(Norv_ReadPackedStr(*s), strings[i]) << name << " item " << i;
    }
    EXPECT_EQ(s->Position(), static_cast<std::int64_t>(out.Bytes().size())) << name;
    EXPECT_THROW(ReadPackedFloat(*s), EStreamError) << name << ": at the end";
  }
}

// Each bad item stands at the end of its stream and, where it stays bad,
// with bytes after it: only then does a read window hold the eight bytes
// that the in-place readers take at once.
TEST(PackedWindow, BadInputsRaiseAlikeWhereverTheyStand) {
  const std::string pad(65533, 'x');  // puts the item across a file buffer's end
  const std::string ends(16, '\x80');  // end bytes after the item
  const auto number = [](TStream& s) { ReadPackedFloat(s); };
  const auto string = [](TStream& s) { Norv_ReadPackedStr(s); };
  const struct {
    const char* name;
    std::string bytes;
    std::function<void(TStream&)> read;
  } cases[] = {
      {"no end byte in five bytes", "\x01\x02\x03\x04\x05\x86", number},
      {"no end byte in five bytes, end bytes after it", "\x01\x02\x03\x04\x05\x86" + ends, number},
      {"no end byte in seven bytes, end bytes after it", "\x01\x02\x03\x04\x05\x06\x07" + ends, number},
      {"stream ends inside a number", "\x01\x02", number},
      {"empty stream", "", number},
      {"length beyond the stream", "\x98" "ab", string},
      {"length one beyond the bytes after it", "\x00\x81" + std::string(15, 'b'), string},
      {"negative length", "\x9C" "abc", string},
      {"negative length, bytes after it", "\x9C" "abcdefghijklmnop", string},
      {"negative two-byte length, bytes after it", "\x04\x81" + std::string(40, 'c'), string},
      {"length larger than any stream", std::string("\x78\x7F\x7F\xFF", 4), string},
      {"length larger than any stream, bytes after it", std::string("\x78\x7F\x7F\xFF", 4) + ends, string},
  };
  for (const auto& c : cases) {
    for (const bool padded : {false, true}) {
      TStreams streams(padded ? pad + c.bytes : c.bytes);
      for (auto& [name, s] : streams.all) {
        if (padded) s->SetPosition(static_cast<std::int64_t>(pad.size()));
        EXPECT_THROW(c.read(*s), EStreamError) << c.name << ", " << name << (padded ? ", padded" : "");
      }
    }
  }
}

// The packer's word as plain arithmetic: the magnitude rounded half to
// even by comparing the fraction, then one zero decimal dropped at a time.
std::string ReferencePack(int decimals, double value) {
  const double x = std::fabs(value) * std::pow(10.0, decimals);
  double whole = std::floor(x);
  const double fraction = x - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) == 1.0)) whole += 1;
  auto m = static_cast<std::uint32_t>(whole);
  int n = decimals;
  while (n > 0 && m % 10 == 0) {
    m /= 10;
    --n;
  }
  std::uint32_t w = (m << 3) | (value < 0 ? 4u : 0u) | static_cast<std::uint32_t>(n);
  std::string bytes;
  do {
    bytes += static_cast<char>(w & 0x7F);
    w >>= 7;
  } while (w != 0);
  bytes.back() = static_cast<char>(bytes.back() | 0x80);
  return bytes;
}

TEST(PackedWindow, PackedWordsEqualThePlainArithmetic) {
  std::vector<std::pair<int, double>> values = {
      {0, 0.0},    {0, -0.0},    {3, 0.0},       {1, 0.05},     {2, 0.125},      {2, 0.135},   {1, 2.5},
      {0, 2.5},    {0, 3.5},     {0, -2.5},      {3, 1.0005},   {3, 1.0015},     {2, 1.5},     {3, 1.5},
      {3, 100.0},  {2, 100.0},   {1, 10.0},      {3, 0.001},    {3, 0.01},       {3, 0.1},     {3, 123.4},
      {0, 127.0},  {0, 128.0},   {0, 16383.0},   {0, 16384.0},  {0, 536870911.0}, {3, 536870.911},
      {0, 536870910.5}, {3, -536870.9105}, {2, 5368709.11}};
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> decimals(0, 3);
  std::uniform_real_distribution<double> magnitude(-530000.0, 530000.0);
  for (int i = 0; i < 20000; ++i) values.emplace_back(decimals(rng), magnitude(rng));
  for (int i = 0; i < 4000; ++i) values.emplace_back(decimals(rng), std::round(magnitude(rng) * 2) / 2);
  for (const auto& [n, v] : values) {
    const TRVPackedFloat p = PackFloat(n, v);
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(p.Bytes), p.ByteCount), ReferencePack(n, v))
        << v << " with " << n << " decimals";
  }
}

// The unpacker's value as plain arithmetic: the signed integer over 10^n
// (a negative zero is the integer 0).
double ReferenceUnpack(const std::string& bytes) {
  std::uint32_t w = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) w |= static_cast<std::uint32_t>(bytes[k] & 0x7F) << (7 * k);
  const auto m = static_cast<std::int64_t>(w >> 3);
  return static_cast<double>(w & 4 ? -m : m) / std::pow(10.0, w & 3);
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PackedWindow, EdgeValuesPackAndUnpackAsThePlainArithmetic) {
  std::vector<std::pair<int, double>> values = {
      // zeros, tiny values that round to a signed zero, ties
      {0, 0.0}, {3, -0.0}, {0, -0.4}, {3, -0.0004}, {2, 0.005}, {2, 0.015}, {2, -0.025}, {0, 0.5}, {0, 1.5},
      // powers of ten with every count of decimals
      {0, 1}, {0, 10}, {0, 100}, {0, 1000}, {0, 1e8}, {1, 1e7}, {2, 1e6}, {3, 1e5}, {3, 1e-3}, {2, 0.1}, {3, -1e-2},
      // the largest magnitudes, and just above them
      {0, 536870911}, {0, -536870911}, {1, 53687091.1}, {2, 5368709.11}, {3, 536870.911}, {3, -536870.911},
      {0, 536870911.49}, {0, 536870910.5}, {0, 536870911.5}, {0, 536870912}, {3, 536870.9115}, {0, 1e300},
      // fractions and values whose decimal form is long
      {3, 1.0 / 3}, {3, -2.0 / 3}, {2, 0.1 + 0.2}, {3, 1e-10}, {3, 123456.789012345}, {1, -9999999.95},
      {2, 4.35}, {2, 1.005}, {3, 2.0005}, {1, 0.45}};
  // Every remainder modulo 1000 with every count of decimals, at small and
  // large magnitudes: the trailing zeros found by look-up.
  for (std::uint32_t r = 0; r < 1000; ++r)
    for (int n = 0; n <= 3; ++n)
      for (const std::uint32_t high : {0u, 7u, 536869u})
        values.emplace_back(n, (high * 1000.0 + r) / std::pow(10.0, n));
  // The first and last word of every byte count.
  for (const std::uint32_t m : {15u, 16u, 2047u, 2048u, 262143u, 262144u, 33554431u, 33554432u})
    values.emplace_back(0, static_cast<double>(m));
  for (const auto& [n, v] : values) {
    const double whole = std::nearbyint(std::fabs(v) * std::pow(10.0, n));
    if (!(whole <= kMaxPackedMagnitude)) {
      EXPECT_THROW(PackFloat(n, v), ENorvError) << v << " with " << n << " decimals";
      continue;
    }
    const TRVPackedFloat p = PackFloat(n, v);
    const std::string bytes(reinterpret_cast<const char*>(p.Bytes), static_cast<std::size_t>(p.ByteCount));
    ASSERT_EQ(bytes, ReferencePack(n, v)) << v << " with " << n << " decimals";
    const double expected = ReferenceUnpack(bytes);
    EXPECT_TRUE(SameDouble(UnpackFloat(p), expected)) << v << " with " << n << " decimals";
    EXPECT_EQ(UnpackCount(p), static_cast<std::int64_t>(std::nearbyint(expected))) << v;
    // Read back in place (with bytes after it) and byte by byte.
    TMemoryStream memory(bytes + std::string(8, '\x80'));
    TNoWindowStream plain(bytes);
    for (TStream* s : {static_cast<TStream*>(&memory), static_cast<TStream*>(&plain)}) {
      EXPECT_TRUE(SameDouble(UnpackFloat(ReadPackedFloat(*s)), expected)) << v << " with " << n << " decimals";
      EXPECT_EQ(s->Position(), p.ByteCount) << v;
    }
  }
}

TEST(PackedWindow, WritesInPlaceEqualWritesThroughWrite) {
  // Numbers of one to five bytes and strings, at the end, over bytes in
  // the middle and beyond the end, each into a stream with a write window
  // and one without.
  const std::vector<std::pair<int, double>> numbers = {{0, 1}, {0, 200}, {0, 30000}, {0, 4000000}, {0, 536870911},
                                                       {3, -0.001}, {2, -98765.43}};
  const std::string before(11, 'q');
  const struct {
    const char* name;
    std::int64_t at;  // where the writes start
  } places[] = {{"at the end", 11}, {"over bytes in the middle", 3}, {"beyond the end", 17}, {"at the start", 0}};
  for (const auto& place : places) {
    TMemoryStream windowed(before);
    TNoWindowStream plain(before);
    for (TStream* s : {static_cast<TStream*>(&windowed), static_cast<TStream*>(&plain)}) {
      s->SetPosition(place.at);
      for (const auto& [n, v] : numbers) WritePackedFloat(*s, PackFloat(n, v));
      Norv_WritePackedStr("abc", *s);
      Norv_WritePackedStr(std::string(300, 'z'), *s);
      for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) WritePackedFloat(*s, PackFloat(it->first, it->second));
    }
    EXPECT_EQ(windowed.Position(), plain.Position()) << place.name;
    plain.SetPosition(0);
    EXPECT_EQ(windowed.Bytes(), plain.ReadBytes(plain.Size())) << place.name;
  }
}

TEST(PackedWindow, CountsPackAndUnpackAsNumbersDo) {
  for (std::uint64_t n : {0ull, 1ull, 15ull, 16ull, 2047ull, 2048ull, 123456789ull, 536870911ull}) {
    const TRVPackedFloat a = PackCount(n), b = PackFloat(0, static_cast<double>(n));
    ASSERT_EQ(a.ByteCount, b.ByteCount) << n;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.Bytes), a.ByteCount),
              std::string(reinterpret_cast<const char*>(b.Bytes), b.ByteCount)) << n;
  }
  EXPECT_THROW(PackCount(536870912ull), ENorvError);
  // A length written with decimals or a sign reads as the number rounded.
  for (const auto& [decimals, value] : std::vector<std::pair<int, double>>{
           {0, 7}, {0, -7}, {1, 2.5}, {1, 3.5}, {2, -1.25}, {3, 0.001}, {3, 999.999}}) {
    const TRVPackedFloat p = PackFloat(decimals, value);
    EXPECT_EQ(UnpackCount(p), static_cast<std::int64_t>(std::nearbyint(UnpackFloat(p)))) << value;
  }
  // A string whose length was packed with a decimal: 2.5 reads as 2 bytes.
  TMemoryStream s;
  WritePackedFloat(s, PackFloat(1, 2.5));
  s.WriteBytes("abc");
  s.SetPosition(0);
  EXPECT_EQ(Norv_ReadPackedStr(s), "ab");
}

}  // namespace
}  // namespace rv
