// The report query over an unpacked change report: which changes of which
// databases and fields are reported, grouped per database, quote sheet and
// product, with or without the user as the first level.  Names and dates
// are bound parameters, one per database, field and date, so a database or
// field name is always matched as data.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Value.h"
#include "platform/text/DateTime.h"

namespace rv {

class TChangeReportPrefs;

// Raised for preferences that select no database.
class EChangeReportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kNoDatabaseSelected = "You must select at least one database";

struct TChangeQueryText {
  std::string Sql;
  std::vector<db::Value> Params;
};

// The report query: columns [UserName,] Database, QuoteSheet, Product,
// [UserName,] ModelNumber, DashCode, ProductName, MasterLastRevised,
// QuoteLastRevised, UserFullName, UserEmail.  since > 0 keeps only changes
// whose quote was revised after it, in every database.  Raises
// EChangeReportError(kNoDatabaseSelected).
TChangeQueryText ChangeReportQueryText(const TChangeReportPrefs& prefs, bool sortByUser, TDateTime since);

// A column of the report as text ("" for NULL).
std::string ChangeText(const db::Value& value);

// The per-database count query and the users query, as the report keeps them.
extern const char* const kChangeCountsSql;
extern const char* const kChangeUsersSql;

}  // namespace rv
