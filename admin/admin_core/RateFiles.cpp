#include "admin/admin_core/RateFiles.h"

#include "core/data/RateDataGrid.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The base name of a local path: without folder (either separator) and
// without its last extension.
std::string BaseName(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Runs step with database selected; the selection is set to none
// afterwards whether step failed or not.  A failure of that last change
// does not hide the step's own.
template <class TStep>
void WithDatabase(TRVClientPort& port, const std::string& database, TStep step) {
  port.ChangeDatabase(database);
  try {
    step();
  } catch (...) {
    try {
      port.ChangeDatabase("");
    } catch (...) {
      // The step's failure is the one reported.
    }
    throw;
  }
  port.ChangeDatabase("");
}

}  // namespace

std::optional<std::string> RateFileDatabase(const std::string& fileName, const std::vector<std::string>& databases) {
  const std::string name = BaseName(fileName);
  for (const std::string& database : databases)
    if (SameText(database, name)) return database;
  return std::nullopt;
}

// The database name is the server's: it must be one file name in the
// chosen folder.
std::string RateFileName(const std::string& folder, const std::string& database) {
  const std::string name = database + kRateFileExtension;
  if (!IsOnePathComponent(name)) throw EPathRefused("The database name " + database + " is no file name");
  return IncludeTrailingSeparator(folder) + name;
}

std::string RateFileSkippedText(const std::string& name) { return name + " does not exist on this server.  Skipping."; }

void ImportRateFiles(TRVClientPort& port, const std::vector<std::string>& files, const TRateFileEvents& events) {
  std::vector<std::string> databases;
  port.GetAvailableDatabases(databases);
  for (const std::string& file : files) {
    const std::optional<std::string> database = RateFileDatabase(file, databases);
    if (!database) {
      if (events.Skipped) events.Skipped(RateFileSkippedText(BaseName(file)));
      continue;
    }
    WithDatabase(port, *database, [&] {
      TRVRateDataGrid grid;
      grid.Clear();
      grid.LoadFromFile(file);
      port.SetRates(grid);
    });
    if (events.Pump) events.Pump();
  }
}

void ExportRateFiles(TRVClientPort& port, const std::vector<std::string>& databases, const std::string& folder,
                     const TRateFileEvents& events) {
  for (const std::string& database : databases) {
    WithDatabase(port, database, [&] {
      TRVRateDataGrid grid;
      grid.Clear();
      port.RetrieveRates(grid);
      grid.SaveToFile(RateFileName(folder, database));
      if (events.Pump) events.Pump();
    });
  }
}

}  // namespace rv
