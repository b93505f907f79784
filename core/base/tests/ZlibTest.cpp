#include "core/base/Zlib.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace rv {
namespace {

std::string MixedBytes(std::size_t n) {
  std::mt19937 rng(7);
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += (i / 1000) % 2 ? static_cast<char>(rng()) : static_cast<char>('a' + i % 7);
  return s;
}

// Any stream that is not a memory stream takes the block path.
class ChunkedStream : public TStream {
public:
  std::size_t Read(void* b, std::size_t n) override { return inner.Read(b, n); }
  std::size_t Write(const void* b, std::size_t n) override { return inner.Write(b, n); }
  std::int64_t Seek(std::int64_t o, TSeekOrigin origin) override { return inner.Seek(o, origin); }
  std::int64_t Size() override { return inner.Size(); }
  void SetSize(std::int64_t n) override { inner.SetSize(n); }
  TMemoryStream inner;
};

TEST(ZlibStreams, CompressedBytesAreZlibFormatAndInflateBack) {
  const std::string data = MixedBytes(100000);
  TMemoryStream source(data);
  source.SetPosition(500);  // the whole source is compressed whatever its position
  TMemoryStream packed;
  Norv_CompressStream(source, packed);

  // zlib itself reads what we wrote.
  std::string plain(data.size(), '\0');
  uLongf plainSize = plain.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                       reinterpret_cast<const Bytef*>(packed.Bytes().data()), packed.Bytes().size()),
            Z_OK);
  EXPECT_EQ(plain, data);

  // Into a memory stream: sized to the count, position kept.
  packed.Bytes() += "TRAILER";
  packed.SetPosition(0);
  TMemoryStream memory(std::string(10, 'x'));
  memory.SetPosition(3);
  Norv_DecompressStream(packed, memory, static_cast<std::int64_t>(data.size()));
  EXPECT_EQ(memory.Bytes(), data);
  EXPECT_EQ(memory.Position(), 3);
  EXPECT_EQ(packed.ReadBytes(7), "TRAILER");  // the source ends right after its data

  // Into another stream: in blocks of at most 32 KB with progress.
  packed.SetPosition(0);
  ChunkedStream other;
  std::vector<std::int64_t> progress;
  Norv_DecompressStream(packed, other, static_cast<std::int64_t>(data.size()),
                        [&](std::int64_t done, std::int64_t total) {
                          EXPECT_EQ(total, static_cast<std::int64_t>(data.size()));
                          progress.push_back(done);
                        });
  EXPECT_EQ(other.inner.Bytes(), data);
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress.front(), 32768);
  EXPECT_EQ(progress.back(), 100000);
}

TEST(ZlibStreams, DamagedOrShortDataRaises) {
  TMemoryStream source(std::string("hello world"));
  TMemoryStream packed;
  Norv_CompressStream(source, packed);

  packed.SetPosition(0);
  TMemoryStream tooMany;
  EXPECT_THROW(Norv_DecompressStream(packed, tooMany, 12), EStreamError);

  TMemoryStream truncated(packed.Bytes().substr(0, 6));
  TMemoryStream out;
  EXPECT_THROW(Norv_DecompressStream(truncated, out, 11), EStreamError);

  TMemoryStream garbage(std::string("not zlib at all"));
  EXPECT_THROW(Norv_DecompressStream(garbage, out, 5), EStreamError);
  EXPECT_THROW(Norv_DecompressStream(garbage, out, -1), EStreamError);
  // Every way in refuses a negative size as a stream error.
  EXPECT_THROW(ZlibInflateExact(std::string_view(packed.Bytes()), -1), EStreamError);
  packed.SetPosition(0);
  EXPECT_THROW(ZlibInflateExact(packed, -1), EStreamError);
}

// Whatever size a caller passes, the bounded inflater answers with its own
// error, never with a container's.
TEST(ZlibInflateExact, EverySizeErrorIsAStreamError) {
  const std::string body = ZlibCompress(MixedBytes(1000));
  for (const std::int64_t size : {std::int64_t{-1}, std::int64_t{INT32_MIN}, INT64_MIN, std::int64_t{999},
                                  std::int64_t{1001}, std::int64_t{1} << 40}) {
    SCOPED_TRACE(size);
    const auto expectStreamError = [&](const std::function<void()>& inflate) {
      try {
        inflate();
        ADD_FAILURE() << "no error";
      } catch (const EStreamError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Decompression error: ", 0), 0u) << e.what();
      }
    };
    expectStreamError([&] { ZlibInflateExact(std::string_view(body), size); });
    expectStreamError([&] {
      TMemoryStream in(body);
      ZlibInflateExact(in, size);
    });
  }
}

// What we write is read by zlib's own uncompress, carries the header zlib
// writes at that level, and what zlib writes we read, for sizes from empty
// to beyond the inflater's 1 MB pieces.
TEST(ZlibCompress, ZlibAndWeReadEachOthersStreams) {
  struct TCase {
    std::size_t size;
    int level;
  };
  // Around the size from which buffers are deflated in pieces, and around
  // the pieces' ends.
  constexpr std::size_t from = kZlibPiecesFrom, piece = kZlibPieceSize;
  const TCase cases[] = {{0, -1},          {1, -1},          {100, 0},           {65536, 1},
                         {65537, 5},       {100000, -1},     {100000, 9},        {from - 1, -1},
                         {from, -1},       {from + 1, 1},    {from, 0},          {from + 1, 9},
                         {piece * 3, 6},   {piece * 3 - 1, 4}, {piece * 3 + 1, 2}, {1048576, -1},
                         {3 * 1048576 + 7, -1}, {1500000, 9}, {5000000, -1},     {5000000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " level " << c.level);
    const std::string data = MixedBytes(c.size);

    const std::string ours = ZlibCompress(data, c.level);
    std::string plain(c.size + 1, '\0');
    uLongf plainSize = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                         reinterpret_cast<const Bytef*>(ours.data()), ours.size()),
              Z_OK);
    plain.resize(plainSize);
    EXPECT_TRUE(plain == data);

    std::string theirs(compressBound(c.size), '\0');
    uLongf theirsSize = theirs.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(theirs.data()), &theirsSize,
                        reinterpret_cast<const Bytef*>(data.data()), data.size(), c.level),
              Z_OK);
    theirs.resize(theirsSize);
    EXPECT_EQ(ours.substr(0, 2), theirs.substr(0, 2));
    const auto size = static_cast<std::int64_t>(c.size);
    std::size_t consumed = 0;
    EXPECT_TRUE(ZlibInflateExact(std::string_view(theirs + "after"), size, &consumed) == data);
    EXPECT_EQ(consumed, theirs.size());
    EXPECT_TRUE(ZlibInflateExact(std::string_view(ours), size) == data);
    TMemoryStream in("head" + ours + "tail");
    in.SetPosition(4);
    EXPECT_TRUE(ZlibInflateExact(in, size) == data);
    EXPECT_EQ(in.Position(), static_cast<std::int64_t>(4 + ours.size()));  // right after the stream
  }
  EXPECT_THROW(ZlibCompress("abc", 10), EStreamError);
  EXPECT_THROW(ZlibCompress("abc", -2), EStreamError);
}

// Several threads deflating large buffers at once share the worker threads;
// each gets its own stream whole.
TEST(ZlibCompress, LargeBuffersCompressedAtOnceStayApart) {
  constexpr int kThreads = 6;
  std::vector<std::string> inputs, outputs(kThreads);
  for (int i = 0; i < kThreads; ++i)
    inputs.push_back(std::string(1, static_cast<char>('A' + i)) + MixedBytes(kZlibPiecesFrom * 2 + 1000 * i));
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) outputs[i] = ZlibCompress(inputs[i], i % 2 ? 1 : -1);
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    std::string plain(inputs[i].size(), '\0');
    uLongf plainSize = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                         reinterpret_cast<const Bytef*>(outputs[i].data()), outputs[i].size()),
              Z_OK);
    EXPECT_TRUE(plain == inputs[i]) << "thread " << i;
  }
}

}  // namespace
}  // namespace rv
