// Byte streams: the one abstraction every binary format of the system reads
// and writes through.  A stream has a position, a size and can seek; memory
// and file streams are the two concrete kinds.
//
// Every integer is little-endian.  Readers that take a length or a count from
// the stream check it against the bytes that remain before allocating, so a
// damaged or hostile stream raises EStreamError instead of exhausting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rv {

class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes count bytes; returns how many were written.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Moves the position; returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size() = 0;
  virtual void SetSize(std::int64_t newSize) = 0;

  // The bytes at the position that can be read in place (a memory stream's
  // content behind it, a file stream's read buffer), empty when the stream
  // has none or is at its end.  They may be fewer than remain: readers of
  // small items take them from the window with one bounds check and fall
  // back to Read for an item that crosses its end.  The view is valid until
  // the stream is next used; SkipWindow moves the position past bytes of it.
  virtual std::string_view ReadWindow() { return {}; }
  // count must not exceed the last window's size.
  virtual void SkipWindow(std::size_t count) { Seek(static_cast<std::int64_t>(count), TSeekOrigin::soCurrent); }
  // The write side: room for count bytes at the position, filled in place.
  // The stream takes them as a write of count bytes would (it grows when
  // they pass its end, the position moves past them); the caller fills all
  // of them before the stream is next used.  nullptr when the stream's
  // bytes go only through Write: the caller then uses WriteBuffer.
  virtual char* WriteWindow(std::size_t count) {
    (void)count;
    return nullptr;
  }
  // As WriteWindow, for a writer that stores whole words: the room has
  // width (>= count) writable bytes, of which the stream takes the first
  // count; the caller may write the others, which stay no part of the
  // stream.  nullptr when bytes of the stream follow the count (a write in
  // the middle) or the stream has no such room: the caller then uses
  // WriteWindow.
  virtual char* WriteWindowPadded(std::size_t count, std::size_t width) {
    (void)count;
    (void)width;
    return nullptr;
  }

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  // Bytes between the position and the end (never negative).
  std::int64_t Remaining();

  // Exact reads and writes: raise EStreamError when fewer bytes move.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);

  std::uint8_t ReadU8();
  std::uint16_t ReadU16();
  std::int16_t ReadI16();
  std::uint32_t ReadU32();
  std::int32_t ReadI32();
  std::uint64_t ReadU64();
  std::int64_t ReadI64();
  double ReadDouble();
  bool ReadBool();  // one byte, non-zero is true

  void WriteU8(std::uint8_t v);
  void WriteU16(std::uint16_t v);
  void WriteI16(std::int16_t v);
  void WriteU32(std::uint32_t v);
  void WriteI32(std::int32_t v);
  void WriteU64(std::uint64_t v);
  void WriteI64(std::int64_t v);
  void WriteDouble(double v);
  void WriteBool(bool v);

  // Reads exactly count bytes as a string; the count is checked against the
  // bytes that remain before anything is allocated.
  std::string ReadBytes(std::int64_t count);
  void WriteBytes(const std::string& bytes);

  // The bounded reader's check: a count read from the stream, of items that
  // take at least minBytesEach bytes, must be non-negative and fit in what
  // remains.  Returns the count; raises EStreamError otherwise.
  std::size_t CheckCount(std::int64_t count, std::size_t minBytesEach = 1);

  // Copies count bytes from source's position into this stream; count 0
  // copies the whole source from its beginning.  Returns the bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Reads an Int32 count and then that many items, each by readItem(stream),
// into a new vector.  The count is checked against minBytesEach per item
// before anything is allocated; a caller that takes the vector over only
// once it is returned keeps what it held when the stream is refused.
template <typename ReadItem>
auto ReadCountedItems(TStream& stream, std::size_t minBytesEach, ReadItem readItem) {
  using TItem = std::decay_t<std::invoke_result_t<ReadItem&, TStream&>>;
  const std::size_t count = stream.CheckCount(stream.ReadI32(), minBytesEach);
  std::vector<TItem> items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) items.push_back(readItem(stream));
  return items;
}

// A stream over a growable byte buffer.  The bytes are a std::string so that
// single-byte (Windows-1252) text moves in and out without conversion.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : data_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(ContentSize()); }
  void SetSize(std::int64_t newSize) override;
  std::string_view ReadWindow() override {
    const std::size_t size = ContentSize();
    return pos_ < size ? std::string_view(data_.data() + pos_, size - pos_) : std::string_view();
  }
  void SkipWindow(std::size_t count) override { pos_ += count; }
  char* WriteWindow(std::size_t count) override { return Room(count, count); }
  // Given at the end of the content only (the common case of a stream being
  // written); elsewhere the caller takes the exact window.
  char* WriteWindowPadded(std::size_t count, std::size_t width) override {
    if (pos_ + spare_ != data_.size()) return nullptr;
    if (width > spare_) return GrowRoom(count, width);
    char* room = data_.data() + pos_;
    pos_ += count;
    spare_ -= count;
    return room;
  }

  void Clear();
  // Empties the stream and frees its buffer unless it is at most capacity
  // bytes (a stream reused for messages keeps a small one, not its largest).
  // Answers the bytes freed.
  std::size_t ClearKeeping(std::size_t capacity);
  char* Memory() { return data_.data(); }
  // The content as a string (the spare room dropped first).  A caller may
  // change it; the stream's size is then the string's.
  const std::string& Bytes() const {
    if (spare_ != 0) DropSpare();
    return data_;
  }
  std::string& Bytes() {
    if (spare_ != 0) DropSpare();
    return data_;
  }
  // The whole content, whatever the position.
  std::string DataString() const { return Bytes(); }

  // Replaces the content with the whole of the file or stream (position 0).
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& source);
  // Writes the whole content; the file is replaced atomically.
  void SaveToFile(const std::string& fileName) const;
  void SaveToStream(TStream& target) const;

private:
  std::size_t ContentSize() const { return data_.size() - spare_; }
  // Room for width bytes at the position, of which count become content
  // (the stream grows to the position plus count when that passes its end).
  char* Room(std::size_t count, std::size_t width) {
    const std::size_t size = ContentSize();
    if (pos_ > size || width > data_.size() - pos_) return GrowRoom(count, width);
    char* room = data_.data() + pos_;
    pos_ += count;
    if (pos_ > size) spare_ = data_.size() - pos_;
    return room;
  }
  // Room's way when the spare room is too small or the position lies
  // beyond the end.
  char* GrowRoom(std::size_t count, std::size_t width);
  void DropSpare() const;

  // data_ holds the content and then spare_ bytes of room made ahead by the
  // write windows, so that writing many small items grows the string a
  // step at a time, not once per item.  The spare bytes may hold anything;
  // they are dropped before the string is handed out or resized.
  mutable std::string data_;
  mutable std::size_t spare_ = 0;
  std::size_t pos_ = 0;
};

enum class TFileMode {
  fmOpenRead,       // existing file, read only
  fmOpenWrite,      // existing file, write only
  fmOpenReadWrite,  // existing file, read and write
  fmCreate,         // created or truncated, read and write
};

// A stream over an open file (POSIX descriptor, closed on destruction).
// Reads go through a buffer of its own, so that readers of small items make
// no system call per item; a write, a resize or a seek outside the buffered
// bytes drops it, so written bytes are always on the file.
class TFileStream : public TStream {
public:
  TFileStream(const std::string& fileName, TFileMode mode);
  // Takes over an open handle (closed with the stream).
  TFileStream(int handle, std::string fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t newSize) override;
  std::string_view ReadWindow() override;
  void SkipWindow(std::size_t count) override { at_ += count; }

  // Flushes written data to the disk.
  void Sync();
  const std::string& FileName() const { return fileName_; }
  int Handle() const { return fd_; }

private:
  // The descriptor's own read, retried on EINTR.
  std::size_t ReadFile(void* buffer, std::size_t count);
  // Puts the descriptor's offset back at the position and empties the
  // buffer.
  void DropBuffer();
  // Refills the empty buffer from the position; false at the end.
  bool Refill();

  std::string fileName_;
  int fd_ = -1;
  // buffer_[0, length_) holds the file's bytes from start_; the position is
  // start_ + at_ and the descriptor's offset start_ + length_.
  std::vector<char> buffer_;
  std::int64_t start_ = 0;
  std::size_t length_ = 0;
  std::size_t at_ = 0;
};

// Reads the whole file; raises EStreamError when it cannot be read.
std::string ReadWholeFile(const std::string& fileName);

}  // namespace rv
