// The defaults of a sheet's fields as the defaults file keeps them: one
// section per database and sheet ("<database>><sheet file>"), one key per
// field (its DataName, with "." + DataPosition when the position is above
// 0), the value with every CR LF stored as the single byte $B6 so that a
// default of several lines stays one INI line.
#pragma once

#include <string>
#include <vector>

namespace rv {

class TCustomIniFile;
class TRVControlLinkList;
class TRVLink;

std::string SheetDefaultsSection(const std::string& databaseName, const std::string& sheetFileName);
std::string FieldDefaultKey(const TRVLink& link);
// CR LF <-> $B6.
std::string DefaultToStored(const std::string& text);
std::string StoredToDefault(const std::string& stored);

// Gives every field of the sheet its stored default (empty when its key is
// missing); read-only controls keep theirs.  Nothing when the section does
// not exist.
void ApplyStoredDefaults(TCustomIniFile& file, const std::string& section, TRVControlLinkList& links);
// Makes the section hold the fields that have a default, and only them
// (no section when none has one); answers the key and stored value of
// each, in field order.
struct TStoredDefault {
  std::string Key, Value;
};
std::vector<TStoredDefault> StoreDefaults(TCustomIniFile& file, const std::string& section,
                                          const TRVControlLinkList& links);

}  // namespace rv
