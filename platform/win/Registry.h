// The registry of the original platform, kept in one file.  Keys are paths
// under a root hive ("HKEY_LOCAL_MACHINE\Software\..."); each key holds
// named values of three types: strings, 32-bit integers and binary data.
// Keys and value names are found ignoring case.
//
// The file is an INI file (TIniFile): one section per key, named by the
// hive and the key path, one line per value with a type prefix ("s:", "i:",
// "b:" followed by hexadecimal bytes).  Its place comes from the environment
// variable RAVLEN_REGISTRY, else "ravlen/registry.ini" under the XDG config
// folder ($XDG_CONFIG_HOME, or ~/.config).  It is made readable by its owner
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class ERegistryException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TRegRoot { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

enum class TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

// The file behind the registry: RAVLEN_REGISTRY or the per-user default.
std::string RegistryFileName();

class TRegistry {
public:
  // fileName "" means RegistryFileName() at the moment of the call.
  explicit TRegistry(TRegRoot root = TRegRoot::HKEY_CURRENT_USER, std::string fileName = "");

  TRegRoot RootKey = TRegRoot::HKEY_CURRENT_USER;

  // Opens the key (relative to the open key unless it starts with "\");
  // with canCreate a missing key is made.  False when it does not exist.
  bool OpenKey(std::string_view key, bool canCreate);
  bool OpenKeyReadOnly(std::string_view key);
  void CloseKey();
  bool KeyExists(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  // The path of the open key (no hive, no leading "\"); "" when none.
  const std::string& CurrentPath() const { return currentPath_; }

  bool ValueExists(std::string_view name) const;
  TRegDataType GetDataType(std::string_view name) const;
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;
  bool DeleteValue(std::string_view name);

  // Readers raise ERegistryException when the value is missing or of
  // another type, as the platform's registry does.
  std::string ReadString(std::string_view name) const;
  std::int32_t ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const;
  std::string ReadBinaryData(std::string_view name) const;

  // Writers raise ERegistryException when no key is open, the key was
  // opened read-only, or the file cannot be written.
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);
  void WriteBinaryData(std::string_view name, std::string_view bytes);

private:
  std::string SectionOf(std::string_view path) const;
  std::string Resolve(std::string_view key) const;
  std::optional<std::string> RawValue(std::string_view name) const;
  void WriteRaw(std::string_view name, const std::string& raw);

  std::string fileName_;
  std::string currentPath_;
  bool open_ = false;
  bool readOnly_ = false;
};

}  // namespace rv
