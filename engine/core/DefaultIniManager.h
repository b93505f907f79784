// TRVDefaultIniManager: the common defaults of sheet fields that an
// administrator sets for every user, kept in one INI file
// (Admin/Common_Defaults.ini).  A section holds the defaults of one sheet
// table of one database: Trim(database) + ">" + Trim(table).
#pragma once

#include <string>
#include <vector>

#include "core/base/ReadWriteLock.h"
#include "platform/win/IniFile.h"

namespace rv {

class TRVDefaultIniManager {
public:
  explicit TRVDefaultIniManager(const std::string& fileName);

  static std::string SectionName(const std::string& first, const std::string& second);
  // The section's entries as lines "Key=Value".
  void GetDefaults(const std::string& first, const std::string& second, std::vector<std::string>& lines);
  // Writes Key=Value (the value untrimmed) when the value is not blank,
  // else removes the key.  A section or key name that would change the
  // file's structure raises EIniFileError and writes nothing.
  void SetDefault(const std::string& first, const std::string& second, const std::string& value,
                  const std::string& key);

private:
  TIniFile file_;
  TRVReadWriteLock sync_;
};

// Raises EIniFileError for a section or key name holding a line break, "["
// or "]", or (keys) "=": such a name would add lines or sections to the
// file.
void CheckIniName(const std::string& name, bool isKey);

}  // namespace rv
