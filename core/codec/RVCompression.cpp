/*
 * Builds and reads an archive whose directory stands at its end. Writing starts with the tag and
 * version, appends the stored form of each added file and keeps its record in entries_; closing
 * puts the records and their total length after the data, and only then lets a new file replace
 * the old. Reading goes the other way: the last eight bytes lead to the directory, and its records
 * lead to the data, which is decrypted, checked, inflated and run-length expanded as its entry
 * asks. mode_ guards the order of calls: open, then add or extract, then close.
 */
#include "core/codec/RVCompression.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/codec/ArchiveCipher.h"
#include "platform/stream/AtomicFile.h"
#include "core/codec/CRC.h"
#include "core/codec/NorvRLE.h"
#include "core/codec/PipedWriter.h"
#include "core/base/Zlib.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr char kMagic[4] = {'R', 'V', 'B', 'K'};
constexpr char kDataTag[4] = {'D', 'A', 'T', 'A'};
constexpr std::int32_t kContainerVersion = 1;
// The record without its name: 4 tag, 1 version, 1 method, 2 name length, three sizes and an
// offset of 8 each, 4 CRC, 8 time, 4 attributes and 1 flag make 57. A field added to WriteRecord
// has to change this and ReadRecord too.
constexpr std::int64_t kFixedRecordSize = 57;
constexpr std::int64_t kFirstDataOffset = 8;

[[noreturn]] void Raise(const std::string& text) { throw ERVCompressionException(text); }

[[noreturn]] void Damaged(const std::string& what) {
  Raise("OpenFile: The directory of the archive is damaged (" + what + ").");
}

void WriteRecord(TStream& s, const TRVCompressionFileHeader& e) {
  s.WriteU32(e.Signature);
  s.WriteU8(e.Version);
  s.WriteU8(e.Method);
  s.WriteU16(static_cast<std::uint16_t>(e.FileName.size()));
  s.WriteBytes(e.FileName);
  s.WriteI64(e.OriginalSize);
  s.WriteI64(e.PackedSize);
  s.WriteI64(e.StoredSize);
  s.WriteI64(e.Offset);
  s.WriteU32(e.CRC);
  s.WriteU64(e.FileTime.Value());
  s.WriteI32(e.Attributes);
  s.WriteU8(e.Encrypted);
}

// One record of the directory, which ends at dirEnd; the entry's data must
// lie between the version and dataEnd.
TRVCompressionFileHeader ReadRecord(TStream& s, std::int64_t dataEnd, std::int64_t dirEnd) {
  if (dirEnd - s.Position() < kFixedRecordSize) Damaged("a record is cut short");
  TRVCompressionFileHeader e;
  e.Signature = s.ReadU32();
  if (e.Signature != TRVCompressionFileHeader::kSignature) Damaged("a record lacks its tag");
  e.Version = s.ReadU8();
  e.Method = s.ReadU8();
  const std::uint16_t nameLength = s.ReadU16();
  // Of the 57 fixed bytes 8 are read by now, so 49 and the name must still fit: a 10-byte name
  // needs 59 more. The reads below rely on this to stay within the directory.
  if (dirEnd - s.Position() < kFixedRecordSize - 8 + nameLength) Damaged("a name runs past the directory");
  e.FileName = s.ReadBytes(nameLength);
  e.OriginalSize = s.ReadI64();
  e.PackedSize = s.ReadI64();
  e.StoredSize = s.ReadI64();
  e.Offset = s.ReadI64();
  e.CRC = s.ReadU32();
  e.FileTime = TFileTime::FromValue(s.ReadU64());
  e.Attributes = s.ReadI32();
  e.Encrypted = s.ReadU8();
  if (e.OriginalSize < 0 || e.PackedSize < 0 || e.StoredSize < 0) Damaged("negative size of " + e.FileName);
  // Offset points at the 4-byte data tag, not at the data behind it. StoredSize is compared first
  // so that the subtraction cannot overflow; with dataEnd 100 and 20 stored bytes the highest
  // offset allowed is 76.
  if (e.Offset < kFirstDataOffset || e.StoredSize > dataEnd || e.Offset > dataEnd - 4 - e.StoredSize)
    Damaged("the data of " + e.FileName + " lies outside the archive");
  return e;
}

std::string LastPart(const std::string& name) {
  const std::string native = FromWindowsPath(name);
  const auto slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The whole file, read in one piece at its size.
std::string ReadFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  return file.ReadBytes(file.Size());
}

std::int32_t AttributesOf(const struct stat& st) {
  return kAttrArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttrReadOnly);
}

// Gives an extracted file its stored time and attributes.  The time is set
// while the file is writable, since setting it needs write access.
// The file's bytes as the entry stores them (run-length packed, deflated,
// encrypted as its method and password ask); fills in the sizes, the CRC
// and the encrypted flag.
std::string StoredForm(TRVCompressionFileHeader& e, std::string bytes, const std::string& password) {
  e.OriginalSize = static_cast<std::int64_t>(bytes.size());
  if (e.Method == kMethodRLEZlib) {
    TMemoryStream plain(std::move(bytes)), packed;
    // Room for a body as large as the file, which packing rarely exceeds.
    packed.Bytes().reserve(plain.Bytes().size() + TNorvRLE::kHeaderSize);
    TNorvRLE().CompressStream(packed, plain);
    bytes = std::move(packed.Bytes());
  }
  e.PackedSize = static_cast<std::int64_t>(bytes.size());
  if (e.Method != kMethodStored) bytes = ZlibCompress(bytes);
  e.StoredSize = static_cast<std::int64_t>(bytes.size());
  // The CRC covers the bytes before encryption, which is how Decrypt can tell the right password
  // from a wrong one. StoredSize is also taken before it, and StoredBytes later fetches exactly
  // that many bytes, so the cipher must keep the length.
  e.CRC = CRC32(bytes.data(), bytes.size());
  if (const std::string key = Trim(password); !key.empty()) {
    bytes = TArchiveCipher(key).Encrypt(bytes);
    e.Encrypted = 255;
  }
  return bytes;
}

[[noreturn]] void SizeMismatch(const TRVCompressionFileHeader& entry) {
  Raise("DecompressFile: The size of " + entry.FileName + " does not match its entry.");
}

// Inflates a zlib-only entry into target, writing each piece on the
// writer's thread while the next one is inflated; alongside (when given)
// runs on that thread first.
void WriteInflated(TStream& target, const TRVCompressionFileHeader& entry, std::string_view stored,
                   std::function<void()> alongside) {
  if (entry.PackedSize != entry.OriginalSize) SizeMismatch(entry);
  TPipedWriter writer(target, std::move(alongside));
  ZlibInflateExactTo(stored, entry.PackedSize, [&](std::string& piece) {
    std::string next = writer.Spare();
    writer.Push(std::move(piece));
    piece = std::move(next);
  });
  // Needed before the writer goes out of scope: its destructor drops pieces still pending and
  // reports no error.
  writer.Finish();
}

// Mode 0444 becomes 0644 while the time is set; a read-only entry then loses all three write bits
// and is 0444 again. A file that cannot be examined is left as it is, without an error.
void StampFile(const std::string& fileName, const TFileTime& time, std::int32_t attributes) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return;
  const mode_t writable = (st.st_mode | S_IWUSR) & 07777;
  if (!(st.st_mode & S_IWUSR)) ::chmod(fileName.c_str(), writable);
  Norv_SetFileTime(fileName, time);
  if (attributes & kAttrReadOnly) ::chmod(fileName.c_str(), writable & ~mode_t(0222));
}

}  // namespace

TRVCompression::~TRVCompression() {
  if (mode_ == kArchiveClosed) return;
  // While an exception unwinds the caller, its archive is unfinished: the
  // file it would replace is kept.
  if (std::uncaught_exceptions() > 0) {
    Abandon();
    return;
  }
  try {
    CloseFile();
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("TRVCompression: closing the archive failed: ") + e.what());
    Abandon();
  }
}

void TRVCompression::Abandon() noexcept {
  stream_.reset();
  output_.reset();  // the unfinished file replaces nothing
  mode_ = kArchiveClosed;
}

// A file being written lives in output_; reading, and archives built in memory, use stream_. One
// of the two is set while the archive is open, so this must not be called on a closed one.
TStream& TRVCompression::Archive() { return output_ ? static_cast<TStream&>(output_->Stream()) : *stream_; }

void TRVCompression::OpenFile(const std::string& fileName, std::uint8_t mode) {
  Open(fileName, nullptr, 0, false, mode);
}

void TRVCompression::OpenFile(const std::string& fileName, const void* buffer, std::size_t length,
                              std::uint8_t mode) {
  Open(fileName, buffer, length, true, mode);
}

void TRVCompression::Open(const std::string& fileName, const void* buffer, std::size_t length, bool fromBuffer,
                          std::uint8_t mode) {
  if (mode_ != kArchiveClosed) Raise("OpenFile: File already in use.");
  if (mode != kArchiveRead && mode != kArchiveWrite) Raise("OpenFile: Unknown mode " + std::to_string(mode) + ".");
  // The lists are emptied on opening, not on closing, so the headers of the last archive stay
  // available after CloseFile.
  entries_.clear();
  passwords_.clear();
  if (mode == kArchiveRead) {
    if (!fileName.empty()) {
      if (!std::filesystem::exists(fileName)) Raise("OpenFile: " + fileName + " does not exist.");
      stream_ = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
    } else {
      const char* bytes = static_cast<const char*>(buffer);
      stream_ = std::make_unique<TMemoryStream>(fromBuffer && bytes ? std::string(bytes, length) : std::string());
    }
    // mode_ still says closed here, so a directory that fails halfway must take its stream and the
    // records read so far with it.
    try {
      ReadDirectory();
    } catch (...) {
      stream_.reset();
      entries_.clear();
      throw;
    }
  } else {
    if (!fileName.empty())
      output_ = std::make_unique<TAtomicFile>(fileName);
    else
      stream_ = std::make_unique<TMemoryStream>();
    Archive().WriteBuffer(kMagic, 4);
    Archive().WriteI32(kContainerVersion);
  }
  mode_ = mode;
}

void TRVCompression::ReadDirectory() {
  TStream& s = *stream_;
  const std::int64_t size = s.Size();
  char magic[4] = {};
  if (size >= 4) s.ReadBuffer(magic, 4);
  if (std::memcmp(magic, kMagic, 4) != 0) Raise("OpenFile: File is not a valid RVCompression file.");
  if (size < kFirstDataOffset + 8) Damaged("the archive is cut short");
  s.SetPosition(size - 8);
  const std::int64_t directoryLength = s.ReadI64();
  const std::int64_t dirEnd = size - 8;
  if (directoryLength < 0 || directoryLength > dirEnd - kFirstDataOffset) Damaged("bad directory length");
  // The directory's start is also the end of the data. In a 200-byte archive with a length of 60
  // the directory ends at 192 and starts at 132, and ReadRecord lets no entry's data reach past
  // 132.
  const std::int64_t dirStart = dirEnd - directoryLength;
  s.SetPosition(dirStart);
  while (s.Position() < dirEnd) entries_.push_back(ReadRecord(s, dirStart, dirEnd));
  s.SetPosition(kFirstDataOffset);
}

void TRVCompression::WriteDirectory(TStream& target) const {
  // The length counts the records only, without its own 8 bytes, as ReadDirectory subtracts those
  // separately. RecordSize has to agree with what WriteRecord writes, or the directory's start is
  // missed.
  std::int64_t length = 0;
  for (const auto& e : entries_) {
    WriteRecord(target, e);
    length += e.RecordSize();
  }
  target.WriteI64(length);
}

// Closing discards an archive built in memory together with its stream, so SaveToStream has to be
// called before. After a failed close the object is closed all the same, and the destructor does
// not try again.
void TRVCompression::CloseFile() {
  if (mode_ == kArchiveClosed) Raise("CloseFile: No file in use.");
  if (mode_ == kArchiveWrite) {
    try {
      Archive().Seek(0, TSeekOrigin::soEnd);
      WriteDirectory(Archive());
      if (output_) output_->Commit();
    } catch (...) {
      Abandon();
      throw;
    }
  }
  stream_.reset();
  output_.reset();
  mode_ = kArchiveClosed;
}

// Adds the directory to the target only, not to the archive in memory, so more files can be added
// and saved again afterwards. Without a memory archive open for writing it does nothing and raises
// nothing.
void TRVCompression::SaveToStream(TStream& target) {
  auto* memory = dynamic_cast<TMemoryStream*>(stream_.get());
  if (mode_ != kArchiveWrite || !memory) return;
  target.WriteBytes(memory->Bytes());
  WriteDirectory(target);
}

const TRVCompressionFileHeader& TRVCompression::GetFileHeader(int index) const {
  if (index < 0 || index >= FileCount())
    Raise("GetFileHeader: Index " + std::to_string(index) + " out of range.");
  return entries_[static_cast<std::size_t>(index)];
}

void TRVCompression::CompressFile(const std::string& fileName, const std::string& baseFolder,
                                  const std::string& password, std::uint8_t method) {
  if (mode_ != kArchiveWrite) Raise("CompressFile: File not opened with write access.");
  std::string base = Trim(baseFolder);
  // The separator at the end keeps sibling folders apart: base /data must not accept
  // /database/a.txt. For /data/sub/a.txt the name becomes sub/a.txt in Windows form; with an empty
  // base it is the whole path.
  if (!base.empty()) base = IncludeTrailingSeparator(base);
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) Raise("GetFileTime: " + fileName + " does not exist.");
  if (!S_ISREG(st.st_mode)) Raise("CompressFile: " + fileName + " is not a file.");
  // The entry's name is the file's path below the base folder, so a file
  // elsewhere would get a name that leads nowhere.
  if (fileName.size() <= base.size() || fileName.compare(0, base.size(), base) != 0)
    Raise("CompressFile: " + fileName + " does not lie in the folder " + base + ".");

  TRVCompressionFileHeader e;
  e.FileName = ToWindowsPath(fileName.substr(base.size()));
  if (e.FileName.size() > 0xFFFF) Raise("CompressFile: The name of " + fileName + " is too long.");
  e.Method = method;
  e.FileTime = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  e.Attributes = AttributesOf(st);

  // Reading, packing and encrypting are done before the archive is touched, so a failure there
  // needs no undoing.
  const std::string bytes = StoredForm(e, ReadFile(fileName), password);

  TStream& archive = Archive();
  e.Offset = archive.Seek(0, TSeekOrigin::soEnd);
  try {
    archive.WriteBuffer(kDataTag, 4);
    archive.WriteBytes(bytes);
  } catch (...) {
    archive.SetSize(e.Offset);  // the archive stays as it was
    throw;
  }
  entries_.push_back(std::move(e));
}

// Gives the bytes as the archive holds them, still deflated or encrypted. An archive in memory is
// viewed in place and buffer stays untouched; one in a file is read into buffer. The view lasts
// only as long as whichever of the two holds the bytes.
std::string_view TRVCompression::StoredBytes(const TRVCompressionFileHeader& entry, std::string& buffer) {
  TStream& s = *stream_;
  const std::int64_t size = s.Size();
  if (entry.Offset < kFirstDataOffset || entry.StoredSize < 0 || entry.StoredSize > size ||
      entry.Offset > size - 4 - entry.StoredSize)
    Raise("DecompressFile: The data of " + entry.FileName + " lies outside the archive.");
  s.SetPosition(entry.Offset);
  char tag[4];
  s.ReadBuffer(tag, 4);
  if (std::memcmp(tag, kDataTag, 4) != 0) Raise("DecompressFile: Unknown signature " + std::string(tag, 4));
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(&s))
    return std::string_view(memory->Bytes()).substr(static_cast<std::size_t>(s.Position()),
                                                    static_cast<std::size_t>(entry.StoredSize));
  buffer = s.ReadBytes(entry.StoredSize);
  return buffer;
}

std::string TRVCompression::Decrypt(const TRVCompressionFileHeader& entry, std::string stored,
                                    const std::string& password) {
  if (!entry.Encrypted) {
    if (CRC32(stored.data(), stored.size()) != entry.CRC) Raise("DecompressFile: Bad Checksum");
    return stored;
  }
  const auto opens = [&](const std::string& key, std::string& plain) {
    plain = TArchiveCipher(key).Decrypt(stored);
    return CRC32(plain.data(), plain.size()) == entry.CRC;
  };
  const auto remember = [&](const std::string& key) {
    if (!key.empty() && std::find(passwords_.begin(), passwords_.end(), key) == passwords_.end())
      passwords_.push_back(key);
  };
  // The given password is remembered before it is tried, so later entries can be opened without
  // passing it again. Known ones are tried in the order they were first seen, and the CRC picks
  // the one that fits.
  remember(Trim(password));
  std::string plain;
  for (const auto& key : passwords_)
    if (opens(key, plain)) return plain;
  // The handler is asked once for an entry, after the known passwords have failed; its answer is
  // remembered only when it opens the data.
  if (OnPassword) {
    std::string answer;
    OnPassword(*this, answer);
    answer = Trim(answer);
    if (!answer.empty() && opens(answer, plain)) {
      remember(answer);
      return plain;
    }
  }
  Raise("DecompressFile: Cannot decrypt datastream.\r\n" + entry.FileName);
}

std::string TRVCompression::Unpack(const TRVCompressionFileHeader& entry, std::string bytes) {
  if (entry.Method != kMethodStored) bytes = ZlibInflateExact(bytes, entry.PackedSize);
  // Files under 21 bytes went in without a run-length header, and ExpandStream copies them as they
  // are, so a 10-byte file needs no special case here.
  if (entry.Method == kMethodRLEZlib) {
    TMemoryStream packed(std::move(bytes)), plain;
    TNorvRLE().ExpandStream(plain, packed);
    bytes = std::move(plain.Bytes());
  }
  if (static_cast<std::int64_t>(bytes.size()) != entry.OriginalSize) SizeMismatch(entry);
  return bytes;
}

std::string TRVCompression::TargetPath(const TRVCompressionFileHeader& entry, const std::string& targetFolder,
                                       int options) {
  // The name is checked whole, whichever part of it is used, against the
  // target folder, which must exist for that.
  const std::string folder = ExcludeTrailingSeparators(Trim(targetFolder));
  if (options & kExtractCreateFolders) std::filesystem::create_directories(folder);
  std::string target = ResolveInside(folder, entry.FileName, TNameCase::IgnoreCase);
  if (!(options & kExtractSubFolders)) target = ResolveInside(folder, LastPart(entry.FileName), TNameCase::IgnoreCase);
  const std::filesystem::path path(target);
  // Subfolders are created only after the name has been resolved, so a refused name leaves none
  // behind.
  if (options & kExtractCreateFolders) std::filesystem::create_directories(path.parent_path());
  if (std::filesystem::is_directory(path)) Raise("DecompressFile: File in use");
  return target;
}

void TRVCompression::DecompressFile(const TRVCompressionFileHeader& entry, const std::string& targetFolder,
                                    int options, const std::string& password) {
  if (mode_ != kArchiveRead) Raise("DecompressFile: File does not have read access.");
  const std::string target = TargetPath(entry, targetFolder, options);

  // zlib-only entries are inflated piece by piece, each piece written while
  // the next is made; a plain one has its CRC checked alongside, on the
  // writer's thread.
  const bool piped = entry.Method != kMethodStored && entry.Method != kMethodRLEZlib;
  // An encrypted entry cannot wait: its CRC decides which password fits, so it must be checked
  // before inflating starts.
  const bool checkAlongside = piped && !entry.Encrypted;
  std::string buffer;
  std::string_view stored = StoredBytes(entry, buffer);
  if (!checkAlongside) {
    // buffer is empty when the view lies in an archive in memory, which then has to be copied;
    // bytes read from a file are moved instead. stored must be set again, as the string it looked
    // into may have been moved away.
    buffer = Decrypt(entry, buffer.empty() ? std::string(stored) : std::move(buffer), password);
    stored = buffer;
  }
  // No value means the check has not run. The writer's thread sets it, and it is read here only
  // after WriteInflated has ended and joined that thread, so it needs no lock.
  std::optional<bool> crcMatches;
  const auto matches = [&] { return CRC32(stored.data(), stored.size()) == entry.CRC; };
  const auto checkCrc = [&] {
    if (!checkAlongside) return;
    if (!crcMatches) crcMatches = matches();  // the writer never started
    if (!*crcMatches) Raise("DecompressFile: Bad Checksum");
  };

  try {
    TAtomicFile out(target);
    if (piped)
      WriteInflated(out.Stream(), entry, stored, checkAlongside ? std::function<void()>([&] { crcMatches = matches(); })
                                                                : std::function<void()>());
    else
      out.Stream().WriteBytes(Unpack(entry, std::move(buffer)));
    checkCrc();
    out.Commit();
  } catch (...) {
    checkCrc();  // damaged bytes are reported as such, whatever else failed
    throw;
  }
  StampFile(target, entry.FileTime, entry.Attributes);
}

// Entries land flat in their folder: photos\A.JPG becomes A.JPG in pictureFolder, and a name
// without that ending goes to dataFolder. An entry that fails is logged and counted while the
// others go on; errors of opening the archive itself reach the caller. The result is the number of
// entries skipped.
int TRVCompression::ExtractArchiveStream(TMemoryStream& stream, const std::string& dataFolder,
                                         const std::string& pictureFolder, const std::string& password) {
  const auto pos = static_cast<std::size_t>(std::min(stream.Position(), stream.Size()));
  const std::string& bytes = stream.Bytes();
  OpenFile("", bytes.data() + pos, bytes.size() - pos, kArchiveRead);
  int skipped = 0;
  for (const auto& e : std::vector<TRVCompressionFileHeader>(entries_)) {
    const std::string& name = e.FileName;
    // The length is tested first because size() - 4 would wrap around for a shorter name.
    const bool picture = name.size() >= 4 && SameText(std::string_view(name).substr(name.size() - 4), ".jpg");
    try {
      DecompressFile(e, picture ? pictureFolder : dataFolder, kExtractCreateFolders, password);
    } catch (const std::exception& x) {
      Norv_DebugStr(name + " " + x.what());
      ++skipped;
    }
  }
  CloseFile();
  return skipped;
}

}  // namespace rv
