/*
 * Keeps the common defaults in one INI file, each pair of names mapped to one section. Both
 * operations build the section name and check it before they take the lock, so a refused name
 * neither waits nor touches the file.
 */
#include "engine/core/DefaultIniManager.h"

#include "core/base/TextTrim.h"

namespace rv {

void CheckIniName(const std::string& name, bool isKey) {
  const char* refused = isKey ? "\r\n[]=" : "\r\n[]";
  // The null character needs its own search, because the refused set is a C string and ends at its
  // first null.
  if (name.find_first_of(refused) != std::string::npos || name.find('\0') != std::string::npos)
    throw EIniFileError("The name '" + name + "' cannot be stored in an INI file.");
}

TRVDefaultIniManager::TRVDefaultIniManager(const std::string& fileName) : file_(fileName) {}

// For example, " Sales " and "Quote" give "Sales>Quote".
std::string TRVDefaultIniManager::SectionName(const std::string& first, const std::string& second) {
  return Trim(first) + ">" + Trim(second);
}

void TRVDefaultIniManager::GetDefaults(const std::string& first, const std::string& second,
                                       std::vector<std::string>& lines) {
  const std::string section = SectionName(first, second);
  CheckIniName(section, false);
  TReadLock lock(sync_);
  lines = file_.ReadSectionValues(section);
}

void TRVDefaultIniManager::SetDefault(const std::string& first, const std::string& second, const std::string& value,
                                      const std::string& key) {
  const std::string section = SectionName(first, second);
  CheckIniName(section, false);
  CheckIniName(key, true);
  TWriteLock lock(sync_);
  if (!Trim(value).empty())
    file_.WriteString(section, key, value);
  else
    file_.DeleteKey(section, key);
}

}  // namespace rv
