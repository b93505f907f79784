// Rate files: one file per database, named database + ".srt", holding the
// database's rates in a rate grid's binary form, so the client and the
// administration program read each other's files.  The loops select each
// database in turn on the server, move its rates, and always select none
// again, also when a step fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rv {

class TRVClientPort;

inline constexpr const char* kRateFileExtension = ".srt";

// The server's spelling of the database the file's base name names
// (compared ignoring case); none when the server has no such database.
std::optional<std::string> RateFileDatabase(const std::string& fileName, const std::vector<std::string>& databases);
// folder + database + ".srt"; folder ends in '/'.  EPathRefused when the
// name is not one file name (it would lead out of folder).
std::string RateFileName(const std::string& folder, const std::string& database);
// The message for a file that names no database.
std::string RateFileSkippedText(const std::string& name);

struct TRateFileEvents {
  // A file that names no database on the server; the loop goes on.
  std::function<void(const std::string& text)> Skipped;
  // Between databases: lets pending window messages run.
  std::function<void()> Pump;
};

// Each file in order into its database (1017, 1030).  A failed request
// propagates after the selection was set to none; the files left are not
// imported.
void ImportRateFiles(TRVClientPort& port, const std::vector<std::string>& files, const TRateFileEvents& events);
// Each database into folder + database + ".srt" (1017, 1022).
void ExportRateFiles(TRVClientPort& port, const std::vector<std::string>& databases, const std::string& folder,
                     const TRateFileEvents& events);

}  // namespace rv
