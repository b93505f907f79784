// The administration window's commands on server data outside the users:
// "Database Management" (the client's database dialog in management mode
// against the server), "Import &Rates..." and "Export Rates..." (rate
// files, admin_core/RateFiles.h) and "Merge Defaults for user..." (the
// page user's defaults file, admin_core/DefaultsMerge.h).  Failed requests
// propagate to the program's error report with the cursor restored.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class TAdminWindowServices;
class TDialogPrompts;
class TDlgCreateDatabase;
class TDlgSelectDatabase;

class TAdminDataCommands : public QObject {
  Q_OBJECT
public:
  // prompts is the window's pointer, read at each use.
  TAdminDataCommands(TAdminWindowServices& window, TDialogPrompts* const& prompts);
  ~TAdminDataCommands() override;

  // The rate files to import, empty for Cancel (an open dialog by default).
  std::function<std::vector<std::string>()> AskRateFiles;
  // The folder (ending in '/') to export into, "" for Cancel (a save
  // dialog by default, whose file name's folder is taken).
  std::function<std::string()> AskRatesFolder;

  void DatabaseManagement();
  void CreateDatabase();
  void UpdateHistoryForDatabase(const std::string& database);
  void ImportRates();
  void ExportRates();
  void MergeDefaults();
  void MergeDefaults(const std::string& target, const std::string& source);

  // Made on first use and kept, so a test can reach them while shown.
  TDlgSelectDatabase& DatabaseDialog();
  TDlgCreateDatabase& CreateDialog();

private:
  bool HistoryTracked();
  std::vector<std::string> AvailableDatabases();
  void ShowMessage(const std::string& text, std::uint8_t kind);

  TAdminWindowServices& window_;
  TDialogPrompts* const& prompts_;
  TDlgSelectDatabase* databaseDialog_ = nullptr;
  TDlgCreateDatabase* createDialog_ = nullptr;
};

}  // namespace rv
