// The folder registry: a key/value store shaped like the Windows registry but
// kept in ordinary folders under a root, so that every program of the system
// can share settings without registry rights.  A key is a folder; a value is
// a ".rgf" file of three CR LF lines in that folder: the type name, the size
// in bytes and the value text.
//
// Key and value names come from settings and the wire: they are resolved
// through the path guard and can never leave the root.  Names are found
// ignoring case.  Values are replaced atomically.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class ENorvRegFolderException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TNorvRegFolderDataType {
  rsdUnknown = 0,
  rsdString = 1,
  rsdInteger = 2,
  rsdFloat = 3,
  rsdDate = 4,
  rsdBinary = 5,
};

// "String", "Integer", ... (the type's name without "rsd").
std::string RegFolderTypeName(TNorvRegFolderDataType type);

class TNorvRegFolder {
public:
  TNorvRegFolder() = default;

  // Closes the key and sets the root (with a trailing "/"), creating it when
  // missing; a failure to create is not an error here.
  void SetRootFolder(const std::string& folder);
  const std::string& RootFolder() const { return rootFolder_; }
  // The open key relative to the root, with "/" separators and a trailing
  // "/" ("" when no key is open).
  const std::string& CurrentKey() const { return currentKey_; }

  // Opens the key (Windows or native separators); with canCreate a missing
  // key is created.  False when it does not exist and may not be created;
  // the key open before stays open then.
  bool OpenKey(std::string_view key, bool canCreate);
  void CloseKey() { currentKey_.clear(); }

  // Full paths (no trailing "/") of the open key's sub-keys.
  void GetKeyNames(std::vector<std::string>& list) const;
  bool ValueExists(std::string_view name) const;
  // The stored type of a value (rsdUnknown when it does not exist).
  TNorvRegFolderDataType ValueType(std::string_view name) const;
  // Whether the value was written as a secret (readable by its owner only).
  bool IsSecretValue(std::string_view name) const;

  // The value text; "" when the value does not exist.  With a type other
  // than rsdUnknown a stored value of another type raises.
  std::string ReadData(std::string_view name, TNorvRegFolderDataType expected) const;
  std::string ReadText(std::string_view name) const;
  std::string ReadString(std::string_view name) const;
  int ReadInteger(std::string_view name) const;
  double ReadFloat(std::string_view name) const;
  TDateTime ReadDateTime(std::string_view name) const;

  // secret: the value file is readable by its owner only.
  void WriteData(std::string_view name, const std::string& value, TNorvRegFolderDataType type,
                 std::size_t size, bool secret = false);
  void WriteString(std::string_view name, const std::string& value);
  // A string that is a secret (a password): its file is readable by its
  // owner only.
  void WriteSecretString(std::string_view name, const std::string& value);
  void WriteInteger(std::string_view name, int value);
  void WriteFloat(std::string_view name, double value);
  void WriteDateTime(std::string_view name, TDateTime value);

private:
  void CheckRoot(const char* operation) const;
  void CheckKey(const char* operation) const;
  std::string KeyFolder() const { return rootFolder_ + currentKey_; }
  // The value file of name in the open key, found ignoring case; refuses
  // names that would leave the key.
  std::string ValueFile(std::string_view name) const;

  std::string rootFolder_;
  std::string currentKey_;
};

}  // namespace rv
