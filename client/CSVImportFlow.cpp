// The database dialog's CSV import: the file, its script and the target
// database are chosen, then an address pass and product passes of
// ChunkRows lines each go to the engine (1077, then 1078 per chunk).
#include <filesystem>

#include "client/CSVImportScripts.h"
#include "client/CSVImporter.h"
#include "client/DatabaseOperations.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr char kCsvSupport[] = "<><fs8>Please contact Norvane Software for assistance";
constexpr int kProgressSteps = 60;

bool IsAddressField(std::string_view field) { return field.size() >= 4 && SameText(field.substr(0, 4), "Addr"); }

// The identifiers the client made for companies, contacts and category
// names become the database's own, as the engine answered them; what the
// engine did not answer becomes the null GUID.
void SubstituteIDs(TRVDataGrid& grid, const TRVXmlFeedSubList& addresses, const TRVXmlFeedSubList& categories) {
  const TRVGridUpdate update(grid);
  for (int col = 0; col < grid.ColumnCount(); ++col) {
    const std::string field = grid.GetColumn(col).FieldName();
    const TRVXmlFeedSubList* map = IsAddressField(field)       ? &addresses
                                   : SameText(field, "RVCategory") ? &categories
                                                                   : nullptr;
    if (!map) continue;
    for (int row = 0; row < grid.RowCount(); ++row)
      grid.SetCell(col, row, GUIDToString(map->Lookup(grid.GetCell(col, row))));
  }
}

}  // namespace

std::string TDatabaseOperations::ChooseCsvScript(const std::string& csvName) {
  std::string script = PickImportScript(ListImportScripts(Csv.ScriptsFolder), csvName);
  if (!script.empty() || prompts_.ChooseImportScript(Csv.ScriptsFolder, script)) return script;
  Fail(TDbMessageKind::Warning, "No CIS Found",
       "<Bfs9>A CIS file is required in order to import<Bfs9>data in CSV format!<><fs8>Importing from CSV cannot "
       "proceed, since no CIS file was selected.<fs8>Please contact your system administrator, or Norvane Software, "
       "for assistance.",
       "OK");
  return {};
}

void TDatabaseOperations::ImportFromCsv() {
  std::string fileName;
  if (!prompts_.ChooseFile(false, "Import Master from CSV", ".csv", "CSV files (*.csv)", "", fileName)) return;
  std::string name = Trim(std::filesystem::path(fileName).stem().string());
  const std::string script = ChooseCsvScript(name);
  if (script.empty()) return;
  bool merge = false, isNew = true;
  name = ImportTarget(name, 1, "imported from CSV", merge, isNew);
  if (name.empty()) return;
  std::vector<std::string> lineErrors;
  try {
    if (merge) {
      prompts_.Progress("Backup Database");
      Backup(name);
    }
    CsvPasses(fileName, script, name, merge, lineErrors);
  } catch (const std::exception& e) {
    prompts_.ProgressDone();
    Fail(TDbMessageKind::Error, "Error Importing CSV",
         "<Bfs9>Error importing Master data from CSV file<Bfs9>" + Outside(e.what()) + kCsvSupport, "Abort");
    return;
  }
  prompts_.ProgressDone();
  if (isNew) lists_.Add(name, true);
  std::string text = "<Bfs9>Import from CSV completed";
  if (!lineErrors.empty()) {
    text += "<><fs8>" + std::to_string(lineErrors.size()) + " line(s) were not imported:";
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < lineErrors.size() && i < kShown; ++i) text += "<fs8>" + Outside(lineErrors[i]);
    if (lineErrors.size() > kShown) text += "<fs8>...";
  }
  Fail(TDbMessageKind::Information, "Information", text, "OK");
  if (events_.OnDatabasesChanged) events_.OnDatabasesChanged();
}

// Each chunk reads the file from its start and goes on after the last line
// the chunk before processed, so blank lines never bring a row back.
void TDatabaseOperations::CsvPasses(const std::string& fileName, const std::string& script, const std::string& name,
                                    bool merge, std::vector<std::string>& lineErrors) {
  TCSVImporter importer;
  importer.MaximumPictureResolution = Csv.MaximumPictureResolution;
  importer.DebugTraceFile = Csv.DebugTraceFile;
  importer.SetScript(ReadWholeFile(script));
  prompts_.Progress("Importing Addresses from CSV");
  importer.Import(fileName, 1, cfAddresses, -1);
  TRVXmlFeedSubList addressMap, categoryMap;
  port_.ImportAddresses(name, importer.Addresses(), importer.Categories(), addressMap, categoryMap);
  const int chunk = ChunkRows > 0 ? ChunkRows : 500;
  int first = 1, step = 1;
  const auto progress = [&] {
    prompts_.Progress("Loading Master Data from CSV...", (step - 1) % kProgressSteps + 1, kProgressSteps);
    ++step;
  };
  for (;;) {
    progress();
    importer.Import(fileName, first, cfProducts, chunk);
    TRVProductDataGrid& grid = importer.Grid();
    SubstituteIDs(grid, addressMap, categoryMap);
    if (grid.RowCount() > 0) {
      progress();
      port_.ImportData(name, merge, grid);
    }
    if (importer.LinesProcessed() < chunk) break;
    first = importer.LastLine();
  }
  lineErrors = importer.Errors();
}

}  // namespace rv
