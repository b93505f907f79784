#include "core/settings/FolderRegistry.h"

#include <filesystem>

#include "core/base/TextTrim.h"
#include "core/base/FolderUtils.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/FileBytes.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

constexpr const char* kTypeNames[] = {"Unknown", "String", "Integer", "Float", "Date", "Binary"};
constexpr std::string_view kExtension = ".rgf";
// Dates are written month first with the stored separators; readers take the
// fields by position, so any separators read back.
constexpr std::string_view kDatePattern = "mm/dd/yyyy hh:nn:ss";

// Splits the file into its three lines.  A string value may itself hold line
// breaks: its size line tells how many bytes the value has, so it is read
// whole when the size fits what the file holds.  Only a string's size line
// counts bytes (an integer's says 4, a float's 8), and the file's own line
// end after the value is never part of it.
struct ValueLines {
  std::string type, size, value;
};

std::size_t LineEnd(const std::string& text, std::size_t from, std::size_t& next) {
  const auto lf = text.find('\n', from);
  if (lf == std::string::npos) {
    next = text.size();
    return text.size();
  }
  next = lf + 1;
  return lf > from && text[lf - 1] == '\r' ? lf - 1 : lf;
}

ValueLines SplitValueFile(const std::string& text) {
  ValueLines lines;
  std::size_t pos = 0, next = 0;
  std::size_t end = LineEnd(text, pos, next);
  lines.type = text.substr(pos, end - pos);
  pos = next;
  end = LineEnd(text, pos, next);
  lines.size = text.substr(pos, end - pos);
  pos = next;
  std::int64_t size = -1;
  if (lines.type == "String" && TryStrToInt64(Trim(lines.size), size) && size >= 0 &&
      pos + static_cast<std::size_t>(size) <= text.size()) {
    const std::string whole = text.substr(pos, static_cast<std::size_t>(size));
    const std::size_t after = pos + whole.size();
    // Only take the sized form when the value is followed by its line end,
    // or by the end of a file whose last line has none, so a wrong size
    // never yields a torn value or one that swallowed the line end.
    const bool atEnd = after == text.size() && (whole.empty() || whole.back() != '\n');
    if (atEnd || text.compare(after, 2, "\r\n") == 0 || (after < text.size() && text[after] == '\n')) {
      lines.value = whole;
      return lines;
    }
  }
  end = LineEnd(text, pos, next);
  lines.value = text.substr(pos, end - pos);
  return lines;
}

int FixedField(const std::string& text, std::size_t pos, std::size_t len) {
  std::int32_t v = 0;
  if (pos + len > text.size() || !TryStrToInt(text.substr(pos, len), v))
    throw ENorvRegFolderException("'" + text + "' is not a valid date and time");
  return v;
}

}  // namespace

std::string RegFolderTypeName(TNorvRegFolderDataType type) {
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kTypeNames) ? kTypeNames[i] : "Unknown";
}

void TNorvRegFolder::SetRootFolder(const std::string& folder) {
  CloseKey();
  const std::string native = Trim(FromWindowsPath(folder));
  rootFolder_ = native.empty() ? std::string() : IncludeTrailingSeparator(native);
  if (!rootFolder_.empty()) Norv_ForceFolder(rootFolder_);
}

void TNorvRegFolder::CheckRoot(const char* operation) const {
  if (rootFolder_.empty())
    throw ENorvRegFolderException(std::string("TNorvRegFolder.") + operation + ": No Root Folder Set.");
}

void TNorvRegFolder::CheckKey(const char* operation) const {
  CheckRoot(operation);
  if (currentKey_.empty())
    throw ENorvRegFolderException(std::string("TNorvRegFolder.") + operation + ": No Open Key.");
}

bool TNorvRegFolder::OpenKey(std::string_view key, bool canCreate) {
  CheckRoot("OpenKey");
  std::string clean = Trim(FromWindowsPath(key));
  while (!clean.empty() && clean.front() == '/') clean.erase(0, 1);
  clean = ExcludeTrailingSeparators(clean);
  if (clean.empty() || clean == "/")
    throw ENorvRegFolderException("TNorvRegFolder.OpenKey: Blank Key Requested.");
  const std::string root = ExcludeTrailingSeparators(rootFolder_);
  std::string resolved;
  try {
    resolved = ResolveInside(root, clean, TNameCase::IgnoreCase);
  } catch (const EPathRefused& e) {
    throw ENorvRegFolderException(std::string("TNorvRegFolder.OpenKey: ") + e.what());
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(resolved, ec)) {
    if (!canCreate) return false;
    if (!Norv_ForceFolder(resolved)) return false;
  }
  currentKey_ = IncludeTrailingSeparator(resolved.substr(root.size() + 1));
  return true;
}

void TNorvRegFolder::GetKeyNames(std::vector<std::string>& list) const {
  CheckKey("GetKeyNames");
  Norv_ListSubFolders(KeyFolder(), list, false, false);
}

std::string TNorvRegFolder::ValueFile(std::string_view name) const {
  const std::string clean = Trim(name);
  if (clean.empty() || clean.find_first_of("/\\") != std::string::npos)
    throw ENorvRegFolderException("TNorvRegFolder: invalid value name '" + clean + "'");
  try {
    return ResolveInside(ExcludeTrailingSeparators(KeyFolder()), clean + std::string(kExtension),
                         TNameCase::IgnoreCase);
  } catch (const EPathRefused& e) {
    throw ENorvRegFolderException(std::string("TNorvRegFolder: ") + e.what());
  }
}

bool TNorvRegFolder::ValueExists(std::string_view name) const {
  CheckKey("ValueExists");
  std::error_code ec;
  return std::filesystem::is_regular_file(ValueFile(name), ec);
}

TNorvRegFolderDataType TNorvRegFolder::ValueType(std::string_view name) const {
  CheckKey("ValueType");
  const std::string file = ValueFile(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return TNorvRegFolderDataType::rsdUnknown;
  const std::string type = SplitValueFile(ReadWholeFile(file)).type;
  for (int t = 1; t < static_cast<int>(std::size(kTypeNames)); ++t)
    if (type == kTypeNames[t]) return static_cast<TNorvRegFolderDataType>(t);
  return TNorvRegFolderDataType::rsdUnknown;
}

bool TNorvRegFolder::IsSecretValue(std::string_view name) const {
  CheckKey("IsSecretValue");
  std::error_code ec;
  const auto mode = std::filesystem::status(ValueFile(name), ec).permissions();
  if (ec) return false;
  using std::filesystem::perms;
  return (mode & (perms::group_all | perms::others_all)) == perms::none;
}

std::string TNorvRegFolder::ReadData(std::string_view name, TNorvRegFolderDataType expected) const {
  CheckKey("ReadData");
  const std::string file = ValueFile(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  const ValueLines lines = SplitValueFile(ReadWholeFile(file));
  if (expected != TNorvRegFolderDataType::rsdUnknown && lines.type != RegFolderTypeName(expected))
    throw ENorvRegFolderException("TNorvRegFolder.ReadData: Expected DataType ofrsd" +
                                  RegFolderTypeName(expected) + " found DataType of rsd" + lines.type);
  return lines.value;
}

std::string TNorvRegFolder::ReadText(std::string_view name) const {
  return ReadData(name, TNorvRegFolderDataType::rsdUnknown);
}

std::string TNorvRegFolder::ReadString(std::string_view name) const {
  return ReadData(name, TNorvRegFolderDataType::rsdString);
}

int TNorvRegFolder::ReadInteger(std::string_view name) const {
  return StrToInt(Trim(ReadData(name, TNorvRegFolderDataType::rsdInteger)));
}

double TNorvRegFolder::ReadFloat(std::string_view name) const {
  return StrToFloatTolerant(Trim(ReadData(name, TNorvRegFolderDataType::rsdFloat)));
}

TDateTime TNorvRegFolder::ReadDateTime(std::string_view name) const {
  const std::string t = ReadData(name, TNorvRegFolderDataType::rsdDate);
  TDateTime dt = 0;
  if (!TryEncodeDate(FixedField(t, 6, 4), FixedField(t, 0, 2), FixedField(t, 3, 2), dt))
    throw ENorvRegFolderException("'" + t + "' is not a valid date and time");
  TDateTime time = 0;
  if (!TryEncodeTime(FixedField(t, 11, 2), FixedField(t, 14, 2), FixedField(t, 17, 2), 0, time))
    throw ENorvRegFolderException("'" + t + "' is not a valid date and time");
  // Days before 1899-12-30 are negative; their time of day counts away from 0.
  return dt >= 0 ? dt + time : dt - time;
}

namespace {

// Saving a record writes every value and most are unchanged: a value file
// that already holds exactly the text (and, for a secret, is its owner's
// alone) is left as it is rather than replaced and synced again.
bool StoredAs(const std::string& file, const std::string& text, bool secret) {
  namespace fs = std::filesystem;
  if (secret) {
    std::error_code error;
    const fs::perms perms = fs::status(file, error).permissions();
    if (error || (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) return false;
  }
  return FileHoldsBytes(file, text);
}

}  // namespace

void TNorvRegFolder::WriteData(std::string_view name, const std::string& value,
                               TNorvRegFolderDataType type, std::size_t size, bool secret) {
  CheckKey("WriteData");
  Norv_ForceFolder(KeyFolder());
  const std::string file = ValueFile(name);
  const std::string text =
      RegFolderTypeName(type) + "\r\n" + std::to_string(size) + "\r\n" + value + "\r\n";
  // Replaced atomically: a failed write keeps the old value, and a reader in
  // another process never sees the value missing.
  if (StoredAs(file, text, secret)) return;
  try {
    WriteFileAtomic(file, text, secret ? 0600 : 0);
  } catch (const EStreamError& e) {
    throw ENorvRegFolderException(std::string("TNorvRegFolder.WriteData: ") + e.what());
  }
}

void TNorvRegFolder::WriteString(std::string_view name, const std::string& value) {
  WriteData(name, value, TNorvRegFolderDataType::rsdString, value.size());
}

void TNorvRegFolder::WriteSecretString(std::string_view name, const std::string& value) {
  WriteData(name, value, TNorvRegFolderDataType::rsdString, value.size(), true);
}

void TNorvRegFolder::WriteInteger(std::string_view name, int value) {
  WriteData(name, std::to_string(value), TNorvRegFolderDataType::rsdInteger, 4);
}

void TNorvRegFolder::WriteFloat(std::string_view name, double value) {
  WriteData(name, FloatToStr(value), TNorvRegFolderDataType::rsdFloat, 8);
}

void TNorvRegFolder::WriteDateTime(std::string_view name, TDateTime value) {
  WriteData(name, FormatDateTime(kDatePattern, value), TNorvRegFolderDataType::rsdDate, 8);
}

}  // namespace rv
