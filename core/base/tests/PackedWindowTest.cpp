// Packed numbers and strings read in place from a stream's window: at the
// window's end, across a file stream's buffer, and from a stream without a
// window, every reader gives the same values, positions and errors.
#include "core/base/PackedFloat.h"
#include "core/base/PackedStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "core/base/NorvError.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// A memory stream that offers no window: the byte-by-byte reference.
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

TEST(PackedWindow, BadInputsRaiseAlikeWhereverTheyStand) {
  const std::string pad(65533, 'x');  // puts the item across a file buffer's end
  const struct {
    const char* name;
    std::string bytes;
    std::function<void(TStream&)> read;
  } cases[] = {
      {"no end byte in five bytes", "\x01\x02\x03\x04\x05\x86", [](TStream& s) { ReadPackedFloat(s); }},
      {"stream ends inside a number", "\x01\x02", [](TStream& s) { ReadPackedFloat(s); }},
      {"empty stream", "", [](TStream& s) { ReadPackedFloat(s); }},
      {"length beyond the stream", "\x98" "ab", [](TStream& s) { Norv_ReadPackedStr(s); }},
      {"negative length", "\x9C" "abc", [](TStream& s) { Norv_ReadPackedStr(s); }},
      {"length larger than any stream", std::string("\x78\x7F\x7F\xFF", 4), [](TStream& s) { Norv_ReadPackedStr(s); }},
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
