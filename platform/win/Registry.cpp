/*
 * Keeps a registry-like tree of typed values in one INI file. A key is a section named by hive and
 * path, such as "HKEY_CURRENT_USER\Software\App", and a value is an entry whose text starts with a
 * type prefix. OpenKey sets the current path, which the value methods need and relative key names
 * build on. Reads load the file afresh and changes go through ModifyIniFile, so separate objects
 * see each other's writes through the file alone.
 */
#include "platform/win/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/IniFile.h"

namespace rv {

namespace {

// Type prefixes of stored values: the integer 80 is kept as "i:80". The writers add them, and
// TypeOf and Expect tell the types apart by them, so changing one makes existing files unreadable.
constexpr std::string_view kString = "s:";
constexpr std::string_view kInteger = "i:";
constexpr std::string_view kBinary = "b:";

std::string HiveName(TRegRoot root) {
  return root == TRegRoot::HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Key paths are kept with single "\" separators, no leading or trailing one.
std::string NormalizeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '/') c = '\\';
    // Drops leading and doubled separators, so "/Software//App/" becomes "Software\App" once the
    // last one is popped below.
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// Hex keeps line breaks and outer blanks out of the stored text, which TIniData would refuse or
// trim.
std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes from 128 up give a valid index: 182 gives 11 and 6, hence "B6".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = AsciiUpper(c);
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // With an even length, hex[i + 1] below is always in range.
  if (hex.size() % 2) throw ERegistryException("Invalid binary registry value");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) throw ERegistryException("Invalid binary registry value");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// The store holds settings that are secrets (the built-in account's
// password among them): it is readable by its owner only.
constexpr unsigned kRegistryMode = 0600;

TRegDataType TypeOf(const std::string& raw) {
  if (raw.starts_with(kString)) return TRegDataType::rdString;
  if (raw.starts_with(kInteger)) return TRegDataType::rdInteger;
  if (raw.starts_with(kBinary)) return TRegDataType::rdBinary;
  return TRegDataType::rdUnknown;
}

TIniData LoadData(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return {};
  return TIniData::Parse(ReadWholeFile(fileName));
}

}  // namespace

std::string RegistryFileName() {
  // A variable that is set but empty counts as unset. This one names the whole file, while the two
  // below only give the folder to build on.
  if (const char* env = std::getenv("RAVLEN_REGISTRY"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/ravlen/registry.ini";
}

TRegistry::TRegistry(TRegRoot root, std::string fileName)
    : RootKey(root), fileName_(fileName.empty() ? RegistryFileName() : std::move(fileName)) {}

// Takes a path from the hive's root, not from the open key; an empty path is the hive itself.
std::string TRegistry::SectionOf(std::string_view path) const {
  const std::string key = NormalizeKey(path);
  return key.empty() ? HiveName(RootKey) : HiveName(RootKey) + "\\" + key;
}

std::string TRegistry::Resolve(std::string_view key) const {
  // A leading separator means from the hive's root. With "Software\App" open, "Fonts" gives
  // "Software\App\Fonts" and "\Fonts" gives "Fonts".
  const bool absolute = !key.empty() && (key.front() == '\\' || key.front() == '/');
  if (absolute || !open_) return NormalizeKey(key);
  return NormalizeKey(currentPath_ + "\\" + std::string(key));
}

bool TRegistry::KeyExists(std::string_view key) const {
  const std::string section = SectionOf(Resolve(key));
  const TIniData data = LoadData(fileName_);
  if (data.HasSection(section)) return true;
  // A key also exists when one of its sub-keys does.
  const std::string prefix = section + "\\";
  // The prefix ends in "\", so a section "AppData" does not pass for a sub-key of "App".
  for (const auto& s : data.SectionNames())
    if (s.size() > prefix.size() && SameText(std::string_view(s).substr(0, prefix.size()), prefix)) return true;
  return false;
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  const std::string path = Resolve(key);
  // KeyExists resolves its argument again; without the leading "\" the resolved path would be
  // added to the open key a second time.
  if (!KeyExists("\\" + path)) {
    if (!canCreate) return false;
    const std::string section = SectionOf(path);
    // ModifyIniFile can create the file but not the folder it lies in.
    std::filesystem::create_directories(std::filesystem::path(fileName_).parent_path());
    try {
      ModifyIniFile(fileName_, [&](TIniData& data) {
        // An empty section is how a key without values is kept.
        if (!data.HasSection(section)) {
          // Set is what creates a section, and removing the entry again leaves it empty.
          // HasSection is asked once more under the lock, as another process may have made the key
          // meanwhile, and its "@" value would be lost here.
          data.Set(section, "@", "");
          data.DeleteKey(section, "@");
        }
      }, kRegistryMode);
    } catch (const std::exception& e) {
      throw ERegistryException(std::string("Cannot create registry key: ") + e.what());
    }
  }
  // Changed only after success, so a failed open leaves the previous key open.
  currentPath_ = path;
  open_ = true;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key) {
  if (!OpenKey(key, false)) return false;
  // Must follow OpenKey, which clears the flag.
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  currentPath_.clear();
  open_ = false;
  readOnly_ = false;
}

bool TRegistry::DeleteKey(std::string_view key) {
  const std::string section = SectionOf(Resolve(key));
  bool found = false;
  ModifyIniFile(fileName_, [&](TIniData& data) {
    const std::string prefix = section + "\\";
    // SectionNames returns copies, so erasing inside the loop does not disturb it. Sub-keys are
    // sections of their own and have to be erased one by one.
    for (const auto& s : data.SectionNames()) {
      if (SameText(s, section) ||
          (s.size() > prefix.size() && SameText(std::string_view(s).substr(0, prefix.size()), prefix))) {
        data.EraseSection(s);
        found = true;
      }
    }
  }, kRegistryMode);
  return found;
}

std::optional<std::string> TRegistry::RawValue(std::string_view name) const {
  if (!open_) return std::nullopt;
  const TIniData data = LoadData(fileName_);
  // The value without a name is stored under "@", and GetValueNames lists it that way.
  const std::string* v = data.Find(SectionOf(currentPath_), name.empty() ? "@" : name);
  if (!v) return std::nullopt;
  return *v;
}

bool TRegistry::ValueExists(std::string_view name) const { return RawValue(name).has_value(); }

TRegDataType TRegistry::GetDataType(std::string_view name) const {
  const auto raw = RawValue(name);
  return raw ? TypeOf(*raw) : TRegDataType::rdUnknown;
}

std::vector<std::string> TRegistry::GetValueNames() const {
  if (!open_) return {};
  return LoadData(fileName_).KeyNames(SectionOf(currentPath_));
}

std::vector<std::string> TRegistry::GetKeyNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  const std::string prefix = SectionOf(currentPath_) + "\\";
  for (const auto& s : LoadData(fileName_).SectionNames()) {
    if (s.size() <= prefix.size() || !SameText(std::string_view(s).substr(0, prefix.size()), prefix)) continue;
    std::string child = s.substr(prefix.size());
    // Keeps the first path part: with "App" open, "Fonts\Big" counts as "Fonts". A child with
    // several sections below it turns up repeatedly, hence the search ignoring case before it is
    // added.
    child = child.substr(0, child.find('\\'));
    bool seen = false;
    for (const auto& n : names) seen = seen || SameText(n, child);
    if (!seen) names.push_back(child);
  }
  return names;
}

bool TRegistry::DeleteValue(std::string_view name) {
  // Answers false where WriteRaw would throw.
  if (!open_ || readOnly_) return false;
  bool found = false;
  ModifyIniFile(fileName_, [&](TIniData& data) {
    found = data.DeleteKey(SectionOf(currentPath_), name.empty() ? "@" : name);
  }, kRegistryMode);
  return found;
}

namespace {
// A missing value and one of another type raise the same error.
std::string Expect(const std::optional<std::string>& raw, std::string_view name, std::string_view prefix) {
  if (!raw || !raw->starts_with(prefix))
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  return raw->substr(prefix.size());
}
}  // namespace

std::string TRegistry::ReadString(std::string_view name) const {
  const auto raw = RawValue(name);
  if (!raw) return {};  // the platform answers "" for a missing string value
  return Expect(raw, name, kString);
}

std::int32_t TRegistry::ReadInteger(std::string_view name) const {
  const std::string text = Expect(RawValue(name), name, kInteger);
  // std::stol reports bad or oversized text with its own exceptions, which callers get as
  // ERegistryException.
  try {
    return static_cast<std::int32_t>(std::stol(text));
  } catch (const std::exception&) {
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  }
}

bool TRegistry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

std::string TRegistry::ReadBinaryData(std::string_view name) const {
  return FromHex(Expect(RawValue(name), name, kBinary));
}

void TRegistry::WriteRaw(std::string_view name, const std::string& raw) {
  // Both checks come before ModifyIniFile, so a refused write does not touch the file.
  if (!open_) throw ERegistryException("No registry key is open");
  if (readOnly_) throw ERegistryException("The registry key was opened read-only");
  // Names that TIniData refuses, such as one with "=", and file errors alike reach the caller as
  // ERegistryException.
  try {
    ModifyIniFile(
        fileName_, [&](TIniData& data) { data.Set(SectionOf(currentPath_), name.empty() ? "@" : name, raw); },
        kRegistryMode);
  } catch (const std::exception& e) {
    throw ERegistryException("Failed to set data for '" + std::string(name) + "': " + e.what());
  }
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  WriteRaw(name, std::string(kString) + std::string(value));
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
  WriteRaw(name, std::string(kInteger) + std::to_string(value));
}

// There is no type of its own for this: GetDataType answers rdInteger for it.
void TRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(std::string_view name, std::string_view bytes) {
  WriteRaw(name, std::string(kBinary) + ToHex(bytes));
}

}  // namespace rv
