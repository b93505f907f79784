/*
 * Checks memory and file streams, mostly by comparing them with a plain string that receives the
 * same edits. The memory tests cover byte order, bounds and the hidden spare room; the file tests
 * cover atomic replacement, error texts and the read buffer. The long mixed tests carry state from
 * step to step: stream, model and position must move together, so an operation added to one side
 * needs its counterpart on the other.
 */
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/stream/SystemError.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>

namespace rv {
namespace {

TEST(MemoryStream, TypedValuesAreLittleEndianAndRoundTrip) {
  TMemoryStream s;
  s.WriteU16(0x1234);
  s.WriteI32(-2);
  s.WriteI64(0x0102030405060708LL);
  s.WriteDouble(1.5);
  // 0x1234 is stored as 34 12 and -2, in two's complement, as FE FF FF FF.
  EXPECT_EQ(s.Bytes().substr(0, 6), std::string("\x34\x12\xFE\xFF\xFF\xFF", 6));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadU16(), 0x1234);
  EXPECT_EQ(s.ReadI32(), -2);
  EXPECT_EQ(s.ReadI64(), 0x0102030405060708LL);
  EXPECT_EQ(s.ReadDouble(), 1.5);
  EXPECT_EQ(s.Remaining(), 0);
  // The reads took 2 + 4 + 8 + 8 = 22 bytes, all that was written, so one more byte must raise.
  EXPECT_THROW(s.ReadU8(), EStreamError);
}

TEST(MemoryStream, BoundedReaderRefusesCountsBeyondTheStream) {
  TMemoryStream s(std::string(10, 'x'));
  EXPECT_THROW(s.ReadBytes(11), EStreamError);
  EXPECT_THROW(s.ReadBytes(-1), EStreamError);
  // Three items of 4 bytes need 12 of the 10 that remain; two of 5 need exactly 10 and pass.
  EXPECT_THROW(s.CheckCount(3, 4), EStreamError);
  EXPECT_EQ(s.CheckCount(2, 5), 2u);
  // This also shows that the refused calls left the position at 0: all ten bytes are still there
  // to read.
  EXPECT_EQ(s.ReadBytes(10), std::string(10, 'x'));
}

TEST(MemoryStream, WritingPastTheEndGrowsAndSeekBeforeStartFails) {
  TMemoryStream s;
  // A position past the end is allowed and does not grow the stream by itself; the one-byte write
  // at 4 does, to a size of 5.
  s.SetPosition(4);
  s.WriteU8(7);
  EXPECT_EQ(s.Size(), 5);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  s.SetSize(2);
  // The position stood at 5 and is pulled back to the new end.
  EXPECT_EQ(s.Position(), 2);
}

// The room a memory stream makes ahead of its content, and what padded
// windows leave in it, must never show: every mix of windows, writes, seeks
// beyond the end, resizes and changes through Bytes() reads as a plain
// string edited in place.
TEST(MemoryStream, SpareRoomNeverShowsInTheContent) {
  // The fixed seed repeats the same steps on each run, so the step number in a failure message
  // leads back to the same operation.
  std::mt19937 rng(7);
  // Gives 0 to n - 1, so n must not be 0; the calls that pass the model's size add 24 and so work
  // on an empty model too.
  const auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  TMemoryStream s;
  std::string model;
  std::size_t pos = 0;
  char next = 'a';
  // What a write of count bytes at the position does to the model.
  const auto modelWrite = [&](const std::string& bytes) {
    // A write beyond the end fills the gap with zero bytes: with size 3 and position 5, two bytes
    // make the size 7 and leave bytes 3 and 4 zero.
    if (pos + bytes.size() > model.size()) model.resize(pos + bytes.size(), '\0');
    model.replace(pos, bytes.size(), bytes);
    pos += bytes.size();
  };
  const auto fresh = [&](std::size_t n) {
    std::string bytes(n, '\0');
    // next advances first, wrapping from z to a, and c then takes its value, so the very first
    // byte is 'b'.
    for (auto& c : bytes) c = next = next == 'z' ? 'a' : static_cast<char>(next + 1);
    return bytes;
  };
  for (int step = 0; step < 20000; ++step) {
    // Mostly small items, now and then one that outgrows the spare room.
    const std::size_t count = below(20) == 0 ? 1 + below(3000) : 1 + below(12);
    const std::string bytes = fresh(count);
    switch (below(8)) {
      case 0:
      case 1:
      case 2: {
        const std::size_t width = count + below(16);
        if (char* room = s.WriteWindowPadded(count, width)) {
          std::memcpy(room, bytes.data(), count);
          // fresh makes lower-case letters only, so a '#' that shows up in the content can come
          // only from this scratch area.
          std::memset(room + count, '#', width - count);  // the caller's scratch
        } else {
          std::memcpy(s.WriteWindow(count), bytes.data(), count);
        }
        break;
      }
      case 3: std::memcpy(s.WriteWindow(count), bytes.data(), count); break;
      case 4: s.WriteBuffer(bytes.data(), count); break;
      case 5:
        // Reaches up to 23 bytes past the end. The steps that end in continue write nothing and so
        // must skip modelWrite below.
        pos = below(model.size() + 24);
        s.SetPosition(static_cast<std::int64_t>(pos));
        continue;
      case 6:
        if (below(4) == 0) {
          const std::size_t size = below(model.size() + 24);
          s.SetSize(static_cast<std::int64_t>(size));
          model.resize(size, '\0');
          // Shrinking pulls the position back to the new end; growing leaves it where it was.
          pos = std::min(pos, size);
        } else {
          std::string got(count, '\0');
          const std::size_t n = s.Read(got.data(), count);
          const std::size_t expected = pos < model.size() ? std::min(count, model.size() - pos) : 0;
          ASSERT_EQ(n, expected) << "step " << step;
          // substr throws when its start lies beyond the string, hence the min for a position past
          // the end.
          ASSERT_EQ(got.substr(0, n), model.substr(std::min(pos, model.size()), n)) << "step " << step;
          pos += n;
        }
        continue;
      case 7:
        ASSERT_EQ(s.Bytes(), model) << "step " << step;
        if (below(2) == 0) {
          // The position stays put here while the size follows the string, so the next write may
          // land in the middle of the content.
          s.Bytes() += bytes;  // changed by its owner, outside the stream
          model += bytes;
        }
        continue;
    }
    modelWrite(bytes);
    ASSERT_EQ(s.Size(), static_cast<std::int64_t>(model.size())) << "step " << step;
    ASSERT_EQ(s.Position(), static_cast<std::int64_t>(pos)) << "step " << step;
    // For a memory stream the window is all the content behind the position, and empty at or past
    // the end.
    ASSERT_EQ(s.ReadWindow(), std::string_view(model).substr(std::min(pos, model.size()))) << "step " << step;
  }
  EXPECT_EQ(s.DataString(), model);
  TMemoryStream copy;
  s.SaveToStream(copy);
  EXPECT_EQ(copy.Bytes(), model);
}

TEST(Stream, CopyFromZeroCopiesTheWholeSource) {
  TMemoryStream src(std::string("abcdef"));
  src.SetPosition(3);
  TMemoryStream dst;
  // Count 0 ignores the source's position of 3, whereas the count of 2 further down starts from
  // the position, 1, and gives "bc".
  EXPECT_EQ(dst.CopyFrom(src, 0), 6);
  EXPECT_EQ(dst.Bytes(), "abcdef");
  src.SetPosition(1);
  TMemoryStream part;
  part.CopyFrom(src, 2);
  EXPECT_EQ(part.Bytes(), "bc");
}

TEST(FileStream, AtomicWriteReplacesAndReadsBack) {
  const test::TempFolder folder("rvstream");
  const std::filesystem::path dir = folder.path();
  const std::string name = (dir / "f.bin").string();
  WriteFileAtomic(name, "first");
  // The explicit length keeps the zero byte in the middle; without it the string would end after
  // "se".
  WriteFileAtomic(name, std::string("se\0cond", 7));
  EXPECT_EQ(ReadWholeFile(name), std::string("se\0cond", 7));
  {
    TFileStream f(name, TFileMode::fmOpenReadWrite);
    EXPECT_EQ(f.Size(), 7);
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteU8('!');
  }
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(m.Size(), 8);
  EXPECT_THROW(TFileStream((dir / "missing").string(), TFileMode::fmOpenRead), EStreamError);
  EXPECT_THROW(WriteFileAtomic((dir / "no/such/dir/x").string(), "x"), EStreamError);
  const std::string secret = (dir / "secret").string();
  WriteFileAtomic(secret, "pw", 0600);
  struct stat st {};
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every failed call on a file says once what was done, to which file, and
// what the system answered.
TEST(FileStream, FailuresNameTheActionTheFileAndTheSystemsText) {
  const test::TempFolder folder("rvstream");
  const std::string missing = folder.path() + "/missing", deep = folder.path() + "/no/such/dir/x";
  const struct {
    const char* name;
    std::function<void()> call;
    std::string message;
    int error;
  } cases[] = {
      {"open", [&] { TFileStream(missing, TFileMode::fmOpenRead); },
       "Cannot open file \"" + missing + "\": No such file or directory", ENOENT},
      {"replace", [&] { WriteFileAtomic(deep, "x"); }, "Cannot write file \"" + deep + "\": No such file or directory",
       ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // ADD_FAILURE records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "no failure";
    } catch (const ESystemError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.Error(), c.error);
    }
  }
  // An empty path drops the quoted part along with the space in front of it.
  EXPECT_EQ(SystemErrorText("Socket read error", "", ECONNRESET), "Socket read error: Connection reset by peer");
  EXPECT_EQ(SystemErrorText("Cannot make the folder", "/x", std::make_error_code(std::errc::permission_denied)),
            "Cannot make the folder \"/x\": Permission denied");
}

// Reads are buffered; writes, resizes and seeks mixed with them must see and
// leave the file exactly as unbuffered calls would.
TEST(FileStream, BufferedReadsMixWithSeeksWritesAndResizes) {
  const test::TempFolder folder("rvstream");
  const std::string name = folder / "mixed.bin";
  std::string model(200000, '\0');
  // i * 7 alone repeats every 256 bytes; i / 251 shifts it so that bytes 256 apart differ and a
  // read from such a wrong offset is noticed.
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>(i * 7 + i / 251);
  WriteFileAtomic(name, model);

  TFileStream f(name, TFileMode::fmOpenReadWrite);
  std::string got(10, '\0');
  f.ReadBuffer(got.data(), 10);
  EXPECT_EQ(got, model.substr(0, 10));
  EXPECT_EQ(f.Position(), 10);
  f.Seek(70000, TSeekOrigin::soBeginning);  // outside the buffered bytes
  EXPECT_EQ(f.ReadU8(), static_cast<std::uint8_t>(model[70000]));
  f.Seek(-1, TSeekOrigin::soCurrent);  // inside them
  EXPECT_EQ(f.ReadU8(), static_cast<std::uint8_t>(model[70000]));
  // A write lands at the read position, and a read after it sees the file.
  f.WriteBuffer("WXYZ", 4);
  // The second read of byte 70000 left the position at 70001, so the four bytes cover 70001 to
  // 70004, although the descriptor itself may have read further ahead.
  model.replace(70001, 4, "WXYZ");
  EXPECT_EQ(f.Position(), 70005);
  EXPECT_EQ(f.ReadU8(), static_cast<std::uint8_t>(model[70005]));
  f.SetPosition(69999);
  got.assign(8, '\0');
  f.ReadBuffer(got.data(), 8);
  // The range 69999 to 70006 takes in the written bytes and both their neighbours, so stale buffer
  // content would show.
  EXPECT_EQ(got, model.substr(69999, 8));
  // A large read straight into the caller's memory, across buffers.
  f.SetPosition(5);
  std::string big(150000, '\0');
  f.ReadBuffer(big.data(), big.size());
  EXPECT_EQ(big, model.substr(5, big.size()));
  // The size is still 200000, as the write replaced bytes in place.
  EXPECT_EQ(f.Seek(0, TSeekOrigin::soEnd), 200000);
  EXPECT_EQ(f.Read(got.data(), 1), 0u);
  f.SetPosition(100);
  f.ReadU8();
  f.SetSize(50);
  // The read had moved the position to 101, beyond the new end, so the cut takes it to 50 and must
  // drop the bytes buffered from the longer file.
  EXPECT_EQ(f.Position(), 50);
  EXPECT_EQ(f.Read(got.data(), 1), 0u);
  f.SetPosition(40);
  got.assign(10, '\0');
  f.ReadBuffer(got.data(), 10);
  EXPECT_EQ(got, model.substr(40, 10));
  EXPECT_EQ(ReadWholeFile(name), model.substr(0, 50));
}

}  // namespace
}  // namespace rv
