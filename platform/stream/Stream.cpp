/*
 * Moves fixed-width numbers and byte runs through an abstract stream, held in memory or in a file.
 * The typed calls rest on ReadBuffer and WriteBuffer, which repeat a stream's own Read or Write
 * until the whole count is moved, or throw. The memory stream keeps its content and some spare
 * room in one string, and drops the spare before work that depends on the true end. The file
 * stream buffers reads only, so its descriptor runs ahead of its position until DropBuffer brings
 * it back.
 */
#include "platform/stream/Stream.h"

#include "platform/stream/AtomicFile.h"
#include "platform/check/Invariant.h"
#include "platform/stream/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <vector>

namespace rv {

static_assert(std::endian::native == std::endian::little,
              "the stream formats are little-endian and read by memcpy");

namespace {

template <typename T>
T ReadPlain(TStream& s) {
  T v{};
  // Fills the whole value or throws, so a half-read number is not returned.
  s.ReadBuffer(&v, sizeof v);
  return v;
}

// T comes from the argument, so the declared parameter type of each Write method fixes the width
// in the stream.
template <typename T>
void WritePlain(TStream& s, T v) {
  s.WriteBuffer(&v, sizeof v);
}

}  // namespace

// ---- TStream ---------------------------------------------------------------

std::int64_t TStream::Remaining() {
  // The position may lie beyond the end after a seek; that counts as nothing left, not as a
  // negative number.
  const std::int64_t left = Size() - Position();
  return left > 0 ? left : 0;
}

// Read may give less than asked, for instance at the end of a file buffer, so only 0 means the
// end. A count of 0 succeeds even there. Bytes taken before the throw stay consumed.
void TStream::ReadBuffer(void* buffer, std::size_t count) {
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = Read(p + done, count - done);
    if (n == 0) throw EStreamError("Stream read error: the stream ended early");
    done += n;
  }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = Write(p + done, count - done);
    if (n == 0) throw EStreamError("Stream write error");
    done += n;
  }
}

std::uint8_t TStream::ReadU8() { return ReadPlain<std::uint8_t>(*this); }
std::uint16_t TStream::ReadU16() { return ReadPlain<std::uint16_t>(*this); }
std::int16_t TStream::ReadI16() { return ReadPlain<std::int16_t>(*this); }
std::uint32_t TStream::ReadU32() { return ReadPlain<std::uint32_t>(*this); }
std::int32_t TStream::ReadI32() { return ReadPlain<std::int32_t>(*this); }
std::uint64_t TStream::ReadU64() { return ReadPlain<std::uint64_t>(*this); }
std::int64_t TStream::ReadI64() { return ReadPlain<std::int64_t>(*this); }
double TStream::ReadDouble() { return ReadPlain<double>(*this); }
// Any byte other than 0 reads as true, though WriteBool stores only 0 or 1.
bool TStream::ReadBool() { return ReadU8() != 0; }

void TStream::WriteU8(std::uint8_t v) { WritePlain(*this, v); }
void TStream::WriteU16(std::uint16_t v) { WritePlain(*this, v); }
void TStream::WriteI16(std::int16_t v) { WritePlain(*this, v); }
void TStream::WriteU32(std::uint32_t v) { WritePlain(*this, v); }
void TStream::WriteI32(std::int32_t v) { WritePlain(*this, v); }
void TStream::WriteU64(std::uint64_t v) { WritePlain(*this, v); }
void TStream::WriteI64(std::int64_t v) { WritePlain(*this, v); }
void TStream::WriteDouble(double v) { WritePlain(*this, v); }
void TStream::WriteBool(bool v) { WriteU8(v ? 1 : 0); }

std::string TStream::ReadBytes(std::int64_t count) {
  // Checked before the string is made, so a corrupt length throws instead of allocating memory for
  // it.
  const std::size_t n = CheckCount(count, 1);
  std::string s(n, '\0');
  if (n) ReadBuffer(s.data(), n);
  return s;
}

void TStream::WriteBytes(const std::string& bytes) {
  if (!bytes.empty()) WriteBuffer(bytes.data(), bytes.size());
}

// Turns a count read from a stream into a size, refusing one that the remaining bytes cannot hold.
// A minBytesEach of 0 skips that bound.
std::size_t TStream::CheckCount(std::int64_t count, std::size_t minBytesEach) {
  if (count < 0) throw EStreamError("Stream read error: negative length or count");
  const std::int64_t left = Remaining();
  // Dividing avoids the overflow that count times size could cause: with 10 bytes left and 4 each,
  // 10 / 4 is 2, so a count of 3 is refused.
  if (minBytesEach > 0 && count > left / static_cast<std::int64_t>(minBytesEach))
    throw EStreamError("Stream read error: length or count " + std::to_string(count) +
                       " exceeds the " + std::to_string(left) + " bytes left");
  return static_cast<std::size_t>(count);
}

// A count of 0 means the whole source from its beginning; another count starts at the source's
// current position. If the source ends early, ReadBuffer throws and the chunks already written
// stay in this stream.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)) + 1);
  std::int64_t left = count;
  while (left > 0) {
    // The chunk is bounded by the buffer, one byte over 65536: 150000 bytes go as 65537, 65537 and
    // 18926.
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, buf.size()));
    source.ReadBuffer(buf.data(), chunk);
    WriteBuffer(buf.data(), chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
  return count;
}

// ---- TMemoryStream ---------------------------------------------------------

namespace {

// The spare room a memory stream makes ahead when a write window passes its
// end: as much as it holds, between these bounds, so that the string grows
// in steps that double it (its capacity grows likewise) while a large
// stream touches at most a MiB of memory ahead of its content.
constexpr std::size_t kMinSpare = 8;
constexpr std::size_t kMaxSpare = std::size_t{1} << 20;

}  // namespace

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  const std::size_t size = ContentSize();
  // Bounded by the content, not by data_, so spare bytes are not handed out; a position beyond the
  // end reads nothing.
  if (pos_ >= size) return 0;
  const std::size_t n = std::min(count, size - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  RV_ASSERT(pos_ <= size);
  return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // The first test keeps the subtraction from wrapping below zero. It also sends a position beyond
  // the content to the slow path, where the gap is filled with zeros.
  if (pos_ <= ContentSize() && count <= data_.size() - pos_) {
    // Inside the content or the spare room.
    std::memcpy(Room(count, count), buffer, count);
    return count;
  }
  DropSpare();
  if (pos_ == data_.size()) {
    // Writing at the end, the common case: no filling before the copy.
    data_.append(static_cast<const char*>(buffer), count);
  } else {
    // resize fills any gap with zeros: with 4 bytes of content, position 10 and 3 bytes to write,
    // the size becomes 13 and bytes 4 to 9 are zero.
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
  }
  pos_ += count;
  return count;
}

// Gives a window of width bytes at the position for the caller to fill, but advances by count
// only. What lies past count is padding that later writes may overwrite. The pointer holds only
// until data_ is next resized.
char* TMemoryStream::GrowRoom(std::size_t count, std::size_t width) {
  RV_ASSERT(count <= width);
  // The spare bytes may hold what padded windows left there: they go
  // first, so that bytes between the end and a position beyond it read as
  // zeros.
  DropSpare();
  const std::size_t content = data_.size();
  const std::size_t need = pos_ + width;
  if (need > content) {
    std::size_t grown = need + std::clamp(content, kMinSpare, kMaxSpare);
    // Capacity already allocated is taken up as well, within the same bound, so a cleared stream
    // reuses its memory in few steps.
    grown = std::max(grown, std::min(data_.capacity(), need + kMaxSpare));
    data_.resize(grown);
    // With content and position 100, count 4, width 10 and no larger capacity, need is 110, grown
    // is 210 and the spare is 106, which leaves 104 bytes of content.
    spare_ = grown - std::max(content, pos_ + count);
  }
  char* room = data_.data() + pos_;
  pos_ += count;
  RV_ASSERT(pos_ + spare_ <= data_.size() && spare_ <= data_.size());
  return room;
}

// Const because the content stays the same; only the room behind it goes.
void TMemoryStream::DropSpare() const {
  data_.resize(ContentSize());
  spare_ = 0;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(pos_);
  if (origin == TSeekOrigin::soEnd) base = static_cast<std::int64_t>(ContentSize());
  const std::int64_t target = base + offset;
  // Only the beginning is a limit: a target past the end is accepted, and a later write there
  // fills the gap.
  if (target < 0) throw EStreamError("Stream seek error: before the beginning");
  pos_ = static_cast<std::size_t>(target);
  return target;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  if (newSize < 0) throw EStreamError("Stream error: negative size");
  // The spare must go first, or a larger size would take its leftover bytes into the content
  // instead of zeros.
  DropSpare();
  data_.resize(static_cast<std::size_t>(newSize));
  if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::Clear() {
  data_.clear();
  spare_ = 0;
  pos_ = 0;
}

// Empties the stream but keeps its memory up to the given capacity; answers the capacity released,
// or 0 when it was kept.
std::size_t TMemoryStream::ClearKeeping(std::size_t capacity) {
  const std::size_t freed = data_.capacity() > capacity ? data_.capacity() : 0;
  // clear() would keep the allocation, so the string is swapped with an empty temporary that frees
  // it.
  if (freed) std::string().swap(data_);
  Clear();
  return freed;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  // If reading throws, the assignment does not happen and the old content stays.
  data_ = ReadWholeFile(fileName);
  spare_ = 0;
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t n = source.Size();
  spare_ = 0;
  data_.assign(static_cast<std::size_t>(n), '\0');
  if (n) source.ReadBuffer(data_.data(), data_.size());
  pos_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  WriteFileAtomic(fileName, Bytes());
}

void TMemoryStream::SaveToStream(TStream& target) const {
  target.WriteBytes(Bytes());
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
    case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
    case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
    case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  fd_ = ::open(fileName.c_str(), flags, 0644);
  if (fd_ < 0) ThrowSystemError(mode == TFileMode::fmCreate ? "Cannot create file" : "Cannot open file", fileName);
}

// Takes ownership of an open descriptor, which the destructor closes; fileName serves error
// messages.
TFileStream::TFileStream(int handle, std::string fileName) : fileName_(std::move(fileName)), fd_(handle) {}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {
// Both the buffer's size and the request size from which Read bypasses it.
constexpr std::size_t kFileBuffer = 64 * 1024;
}  // namespace

std::size_t TFileStream::ReadFile(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    // 0 is the end of the file; a call interrupted by a signal is repeated.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) ThrowSystemError("Cannot read file", fileName_);
  }
}

void TFileStream::DropBuffer() {
  if (length_ == 0) return;
  // Reading ahead left the descriptor at the buffer's end. With start_ 0, 65536 bytes buffered and
  // at_ 10, it must go back to 10 before the descriptor is used directly.
  const std::int64_t pos = start_ + static_cast<std::int64_t>(at_);
  length_ = at_ = 0;
  if (::lseek(fd_, pos, SEEK_SET) < 0) ThrowSystemError("Cannot seek in file", fileName_);
}

bool TFileStream::Refill() {
  // The buffer is empty: the descriptor's offset is the position.
  if (buffer_.empty()) buffer_.resize(kFileBuffer);
  // Taken before the read moves the offset, as start_ must be the file position of the buffer's
  // first byte.
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) ThrowSystemError("Cannot seek in file", fileName_);
  start_ = pos;
  length_ = ReadFile(buffer_.data(), buffer_.size());
  return length_ > 0;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // Also true before the first fill, when both are 0.
  if (at_ == length_) {
    length_ = at_ = 0;  // read to its end: the descriptor's offset is the position
    // Large reads go straight to the caller's memory.
    if (count >= kFileBuffer) return ReadFile(buffer, count);
    if (!Refill()) return 0;
  }
  // Gives only what is buffered: with 6 bytes left a request for 10 gets 6, and ReadBuffer asks
  // again for the other 4.
  const std::size_t n = std::min(count, length_ - at_);
  std::memcpy(buffer, buffer_.data() + at_, n);
  at_ += n;
  return n;
}

// Shows the unread buffered bytes without copying them or moving the position; the caller moves on
// by a seek, which inside the buffer costs no system call. The view holds until the next refill,
// and an empty one means the end of the file.
std::string_view TFileStream::ReadWindow() {
  if (at_ == length_) {
    length_ = at_ = 0;
    if (!Refill()) return {};
  }
  return std::string_view(buffer_.data() + at_, length_ - at_);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  // Without this the bytes would land where reading ahead stopped, and the buffer could keep
  // outdated content.
  DropBuffer();
  for (;;) {
    const ssize_t n = ::write(fd_, buffer, count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) ThrowSystemError("Cannot write file", fileName_);
  }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (length_ > 0 && origin != TSeekOrigin::soEnd) {
    // Inside the buffered bytes (or at their end) the buffer stays.
    const std::int64_t pos = start_ + static_cast<std::int64_t>(at_);
    const std::int64_t target = origin == TSeekOrigin::soCurrent ? pos + offset : offset;
    // With start_ 1000, 500 bytes buffered and at_ 100, a move by 50 gives target 1150 and at_
    // 150. Target 1500 is allowed too, since the descriptor already stands there.
    if (target >= start_ && target <= start_ + static_cast<std::int64_t>(length_)) {
      at_ = static_cast<std::size_t>(target - start_);
      return target;
    }
  }
  // SEEK_CUR counts from the descriptor's offset, which equals the position only once the buffer
  // is dropped.
  DropBuffer();
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) ThrowSystemError("Cannot seek in file", fileName_);
  return r;
}

std::int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowSystemError("Cannot read the size of file", fileName_);
  return st.st_size;
}

void TFileStream::SetSize(std::int64_t newSize) {
  // Buffered bytes beyond a smaller size would otherwise still be read.
  DropBuffer();
  if (::ftruncate(fd_, newSize) != 0) ThrowSystemError("Cannot resize file", fileName_);
  // ftruncate leaves the offset alone, so a position past the new end is brought back to it.
  if (Position() > newSize) SetPosition(newSize);
}

void TFileStream::Sync() {
  // Written bytes are not held in the buffer, so fsync alone covers them.
  if (::fsync(fd_) != 0) ThrowSystemError("Cannot flush file", fileName_);
}

// ---- whole files -------------------------------------------------------------

std::string ReadWholeFile(const std::string& fileName) {
  TFileStream f(fileName, TFileMode::fmOpenRead);
  std::string data;
  char buf[65536];
  // Reads until nothing comes instead of relying on the size, which may change meanwhile or be
  // reported as 0 by special files. Requests of this length bypass the stream's buffer.
  for (;;) {
    const std::size_t n = f.Read(buf, sizeof buf);
    if (n == 0) break;
    data.append(buf, n);
  }
  return data;
}

}  // namespace rv
