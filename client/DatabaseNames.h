// The rule every database name meets before it reaches the engine, and the
// name a saved database archive carries.  Kept apart from the naming dialog
// so that names taken from archives, XML files and CSV file names pass the
// same check as typed ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

inline constexpr int kDatabaseNameMaxLength = 30;

// Letters A-Z and a-z, digits, blank, "(", ")" and "_".  A database name
// becomes a folder name on the server, so nothing else is let through.
bool IsDatabaseNameChar(char c);

enum class TDatabaseNameCheck { Ok, Empty, TooLong, BadChar, Taken };

// The whole name (trailing blanks ignored, as OK trims them) against the
// rule and against the listed names, compared ignoring case.
TDatabaseNameCheck CheckDatabaseName(std::string_view name, const std::vector<std::string>& listed);
inline bool IsUsableDatabaseName(std::string_view name, const std::vector<std::string>& listed) {
  return CheckDatabaseName(name, listed) == TDatabaseNameCheck::Ok;
}
// The index of the listed name equal to name (trimmed) ignoring case, -1.
int FindDatabaseName(std::string_view name, const std::vector<std::string>& listed);

// What a saved database archive says about itself: the first entry whose
// relative name holds ".RV5" (ignoring case) gives the database name (the
// text before it; a database is stored as the folder Name + ".RV5") and
// whether the archive is enciphered.
struct TArchiveDatabase {
  bool Found = false;
  std::string Name;
  bool Enciphered = false;
};
// Raises when the file is not a readable archive.
TArchiveDatabase ReadArchiveDatabase(const std::string& fileName);
// The same over an entry name alone; Found false when it holds no ".RV5".
TArchiveDatabase DatabaseFromEntryName(std::string_view entryName, bool enciphered);

}  // namespace rv
