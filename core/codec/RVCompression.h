// The "RVBK" archive: database and briefcase files (.rvz), backups and
// database transfers.  Each file is packed on its own (stored, run-length
// then zlib, or zlib), checked by a CRC-32 and optionally encrypted with a
// password; the directory of entries is written at the end, so files are
// appended in one pass and read back in any order.
//
//   "RVBK" | int32 version 1 | per entry: "DATA" + stored bytes
//   | the entry records | int64 D, the records' total length
//
// An entry record (57 + L bytes): "FHDR", version 1, method, uint16 L, the
// name (Windows separators, relative to the base folder), int64 original
// size, size after the run-length step, stored size, offset of "DATA",
// uint32 CRC-32 of the stored bytes before encryption, FILETIME, int32
// attributes, encrypted (255 or 0).
//
// Everything read from an archive is bounded by what it holds; entry names
// are resolved through the path guard, so an archive from a client or a
// briefcase cannot write outside the folder it is extracted into.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/FileTime.h"
#include "platform/stream/AtomicFile.h"
#include "core/codec/CompressionException.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

// Archive modes.
inline constexpr std::uint8_t kArchiveClosed = 0;
inline constexpr std::uint8_t kArchiveRead = 1;
inline constexpr std::uint8_t kArchiveWrite = 2;

// Packing methods; any value other than 0 and 1 means zlib only.
inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodRLEZlib = 1;
inline constexpr std::uint8_t kMethodZlib = 2;

// Extraction options (bits).
inline constexpr int kExtractSubFolders = 1;    // keep the entry's stored folder
inline constexpr int kExtractCreateFolders = 2; // create the target folder and its parents

// Windows attribute bits kept for each entry.
inline constexpr std::int32_t kAttrReadOnly = 0x01;
inline constexpr std::int32_t kAttrArchive = 0x20;

struct TRVCompressionFileHeader {
  static constexpr std::uint32_t kSignature = 0x52444846;  // "FHDR"
  std::uint32_t Signature = kSignature;
  std::uint8_t Version = 1;
  std::uint8_t Method = kMethodRLEZlib;
  std::string FileName;
  std::int64_t OriginalSize = 0;
  std::int64_t PackedSize = 0;  // after the run-length step
  std::int64_t StoredSize = 0;
  std::int64_t Offset = 0;      // of the "DATA" tag from the archive's start
  std::uint32_t CRC = 0;
  TFileTime FileTime;
  std::int32_t Attributes = 0;
  std::uint8_t Encrypted = 0;   // 255 when encrypted

  std::int64_t RecordSize() const { return 57 + static_cast<std::int64_t>(FileName.size()); }
};

class TRVCompression {
public:
  // Asked once for a password when none of the remembered ones opens an
  // encrypted entry; an empty answer gives up.
  using TPasswordEvent = std::function<void(TRVCompression& sender, std::string& password)>;

  TRVCompression() = default;
  // Closes an open archive, writing its directory when it was being written.
  ~TRVCompression();
  TRVCompression(const TRVCompression&) = delete;
  TRVCompression& operator=(const TRVCompression&) = delete;

  // kArchiveRead opens the named archive, or with no name a private copy of
  // the buffer; kArchiveWrite starts a new archive in the named file (which
  // replaces an existing file of that name when it is closed) or, with no
  // name, in memory.  Clears the entries and the remembered passwords.
  void OpenFile(const std::string& fileName, std::uint8_t mode);
  void OpenFile(const std::string& fileName, const void* buffer, std::size_t length, std::uint8_t mode);
  void CloseFile();
  // For an archive being written in memory: a complete archive image of
  // everything so far; the archive stays open.  Does nothing otherwise.
  void SaveToStream(TStream& target);

  // Adds one file below baseFolder as a new entry.  Raises when the file
  // cannot be read or does not lie in baseFolder; the archive is then as it
  // was before the call.
  void CompressFile(const std::string& fileName, const std::string& baseFolder, const std::string& password,
                    std::uint8_t method);
  // Extracts one entry into a file below targetFolder (options: the bits
  // above).  The name goes through the path guard, which raises
  // EPathRefused for one that would lead out of the folder.  A refused
  // name, a wrong password or damaged data leave no file behind (with
  // kExtractCreateFolders the target folder itself may have been made); an
  // existing file is replaced only once the new one is complete.
  void DecompressFile(const TRVCompressionFileHeader& entry, const std::string& targetFolder, int options,
                      const std::string& password);

  int FileCount() const { return static_cast<int>(entries_.size()); }
  const TRVCompressionFileHeader& GetFileHeader(int index) const;
  std::uint8_t Mode() const { return mode_; }

  // Opens the archive held in stream from its position to its end and
  // extracts every entry, ".jpg" files (ignoring case) into pictureFolder
  // and the others into dataFolder, creating the folders and dropping the
  // stored sub-folders; then closes it.  An entry that fails is skipped and
  // traced with its name and the error.  Returns the number skipped.
  int ExtractArchiveStream(TMemoryStream& stream, const std::string& dataFolder, const std::string& pictureFolder,
                           const std::string& password);

  TPasswordEvent OnPassword;

private:
  void Open(const std::string& fileName, const void* buffer, std::size_t length, bool fromBuffer,
            std::uint8_t mode);
  void ReadDirectory();
  void WriteDirectory(TStream& target) const;
  void Abandon() noexcept;
  std::string TargetPath(const TRVCompressionFileHeader& entry, const std::string& targetFolder, int options);
  // The entry's stored bytes: a view into the archive when it is held in
  // memory, else read into buffer.
  std::string_view StoredBytes(const TRVCompressionFileHeader& entry, std::string& buffer);
  std::string Decrypt(const TRVCompressionFileHeader& entry, std::string stored, const std::string& password);
  std::string Unpack(const TRVCompressionFileHeader& entry, std::string bytes);

  std::uint8_t mode_ = kArchiveClosed;
  TStream& Archive();  // the archive's bytes, whichever holds them

  std::unique_ptr<TStream> stream_;       // read from a file or memory; written in memory
  std::unique_ptr<TAtomicFile> output_;   // written to a file
  std::vector<TRVCompressionFileHeader> entries_;
  std::vector<std::string> passwords_;  // compared exactly
};

}  // namespace rv
