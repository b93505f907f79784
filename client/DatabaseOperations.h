// The whole-database operations of the database dialog: save to and load
// from an archive file, rename, duplicate, delete, merge, repair, master
// data out to XML and in from XML.  Each runs its steps over a port and a
// prompts interface, so the steps and messages are checked without a
// window; the dialog only chooses the database and shows what is asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TNorvXMLDom;
class TRVClientPort;
class TRVDataGrid;
class TRVModelDashList;
class TRVProductList;
class TRVXmlFeedSubList;

// The requests the operations send; TClientPortDatabases forwards them to
// the client port.  Each raises ERVServerError (or another exception with
// the reason) for a failed request.
class IDatabasePort {
public:
  virtual ~IDatabasePort() = default;
  virtual std::string CurrentDatabase() = 0;
  // 1058; mode 1 writes the archive to localFile, mode 0 keeps it on the
  // server.
  virtual void BackupDatabase(const std::string& name, std::uint8_t mode, const std::string& password,
                              std::uint8_t options, const std::string& localFile) = 0;
  // 1059 with the local file; answers the engine's list of what it could not
  // restore (empty when everything came back).
  virtual std::string RestoreDatabase(const std::string& name, const std::string& password,
                                      const std::string& archiveFile) = 0;
  virtual void RenameDatabase(const std::string& oldName, const std::string& newName) = 0;
  virtual void DuplicateDatabase(const std::string& source, const std::string& newName) = 0;
  virtual void DeleteQuotes(const std::string& name, std::uint8_t flags) = 0;
  virtual void DeleteDatabase(const std::string& name) = 0;
  virtual void RepairDatabase(const std::string& name) = 0;
  virtual void MergeDatabases(const std::vector<std::string>& sources, const std::string& destination,
                              bool mergeQuotes, std::uint8_t option) = 0;
  virtual void RunQuery(const std::string& name, const std::string& sql, TRVDataGrid& grid) = 0;
  virtual void ExportMaster(const std::string& name, const std::string& fileName, std::uint8_t options,
                            const TRVModelDashList* products) = 0;
  virtual void ImportAddresses(const std::string& name, const TNorvXMLDom& addresses,
                               const std::vector<std::string>& categoryNames, TRVXmlFeedSubList& addressMap,
                               TRVXmlFeedSubList& categoryMap) = 0;
  virtual void ImportData(const std::string& name, bool merge, TRVDataGrid& grid) = 0;
};

class TClientPortDatabases final : public IDatabasePort {
public:
  explicit TClientPortDatabases(TRVClientPort& port) : port_(port) {}
  std::string CurrentDatabase() override;
  void BackupDatabase(const std::string& name, std::uint8_t mode, const std::string& password, std::uint8_t options,
                      const std::string& localFile) override;
  std::string RestoreDatabase(const std::string& name, const std::string& password,
                              const std::string& archiveFile) override;
  void RenameDatabase(const std::string& oldName, const std::string& newName) override;
  void DuplicateDatabase(const std::string& source, const std::string& newName) override;
  void DeleteQuotes(const std::string& name, std::uint8_t flags) override;
  void DeleteDatabase(const std::string& name) override;
  void RepairDatabase(const std::string& name) override;
  void MergeDatabases(const std::vector<std::string>& sources, const std::string& destination, bool mergeQuotes,
                      std::uint8_t option) override;
  void RunQuery(const std::string& name, const std::string& sql, TRVDataGrid& grid) override;
  void ExportMaster(const std::string& name, const std::string& fileName, std::uint8_t options,
                    const TRVModelDashList* products) override;
  void ImportAddresses(const std::string& name, const TNorvXMLDom& addresses,
                       const std::vector<std::string>& categoryNames, TRVXmlFeedSubList& addressMap,
                       TRVXmlFeedSubList& categoryMap) override;
  void ImportData(const std::string& name, bool merge, TRVDataGrid& grid) override;

private:
  TRVClientPort& port_;
};

enum class TDbMessageKind { Error, Warning, Information, Confirmation };

struct TDbMessage {
  TDbMessageKind Kind = TDbMessageKind::Information;
  std::string Caption;  // empty: the kind's own caption
  std::string Text;     // with the message dialog's mark-up
  // Button captions with their results; empty: one "OK" answering 1.
  std::vector<std::pair<std::string, int>> Buttons;
};

// The naming dialog's modes.
enum TDbNameMode : std::uint8_t { nmCreate = 0, nmDuplicate = 1, nmRename = 2, nmName = 3 };

struct TMergeChoice {
  std::vector<std::string> Sources;
  std::string Destination;
  std::uint8_t Option = 0;  // 0 adds only new, 1 new and latest revisions, 2 overwrites all
  bool MergeQuotes = false;
};

enum class TImportChoice { Cancel, CreateNew, Merge, Overwrite };

// What the operations ask the user; the dialog answers with its windows,
// the tests with a script.  A false answer is a cancel.
class IDatabasePrompts {
public:
  virtual ~IDatabasePrompts() = default;
  virtual int Message(const TDbMessage& message) = 0;
  // The save (save true) or open file dialog; filter as "Text (*.ext)".
  virtual bool ChooseFile(bool save, const std::string& title, const std::string& defaultExt,
                          const std::string& filter, const std::string& proposed, std::string& fileName) = 0;
  // The naming dialog: listed names may not be used.  includeRetail is
  // read and answered in duplicate mode.
  virtual bool AskName(TDbNameMode mode, const std::vector<std::string>& listed, const std::string& proposed,
                       std::string& name, bool& includeRetail) = 0;
  // The save options; password trimmed and upper-cased.
  virtual bool AskSaveOptions(bool& retailProducts, bool& pictures, std::string& password) = 0;
  virtual bool AskFilePassword(std::string& password) = 0;
  // Both lists: available names (enabled) then denied ones (disabled).
  virtual bool AskMerge(const std::vector<std::string>& available, const std::vector<std::string>& denied,
                        const std::string& preselected, TMergeChoice& choice) = 0;
  virtual TImportChoice AskImport(const std::string& name, std::uint8_t sourceKind) = 0;
  // The XML save options; the flags take the answers whatever the button.
  virtual bool AskXmlOptions(bool& pictures, bool& emptyTags) = 0;
  // The product selection dialog; checked receives the chosen products.
  virtual bool SelectProducts(bool forOutput, const TRVProductList& products, TRVModelDashList& checked) = 0;
  // The CSV import's script, chosen in an open dialog that starts in folder.
  virtual bool ChooseImportScript(const std::string& folder, std::string& fileName) {
    return ChooseFile(false, "Select CSV Import Script", ".cis", "CIS files (*.cis)", folder, fileName);
  }
  virtual void Progress(const std::string& text, std::int64_t position = 1, std::int64_t size = 1) = 0;
  virtual void ProgressDone() = 0;
};

// The owner's events; an unassigned one is skipped.
struct TDatabaseEvents {
  std::function<void(const std::string& name)> OnBackupDatabase;
  std::function<void()> OnDatabasesChanged;
  std::function<void(const std::string& name)> OnSelectDatabase;
  std::function<void(const std::string& text, int kind)> OnLogAction;
  std::function<void(const std::string& name)> OnUpdateHistory;
};

inline constexpr char kDbAvailable[] = "Available";
inline constexpr char kDbDenied[] = "Access Denied";

// The dialog's two lists of "name=status" entries, each kept sorted.
struct TDatabaseLists {
  std::vector<std::string> Available;
  std::vector<std::string> Denied;
  void Add(const std::string& name, bool available);
  void Remove(const std::string& name);
  void Rename(const std::string& oldName, const std::string& newName);
  bool IsAvailable(const std::string& name) const;
  // Every listed name, available first.
  std::vector<std::string> Names() const;
  std::vector<std::string> AvailableNames() const;
  std::vector<std::string> DeniedNames() const;
};
// The name of a "name=status" entry.
std::string EntryName(const std::string& entry);

class TDatabaseOperations {
public:
  TDatabaseOperations(IDatabasePort& port, IDatabasePrompts& prompts, TDatabaseEvents& events, TDatabaseLists& lists)
      : port_(port), prompts_(prompts), events_(events), lists_(lists) {}

  // Rows kept by the XML import per request (the MaxRowsPerChunk preference).
  int ChunkRows = 500;
  // The last answers of the XML save options, kept for the dialog's life.
  bool XmlEmptyTags = false;
  bool XmlIncludePictures = true;
  // What the CSV import needs from the install and the preferences.
  struct TCsvImportSettings {
    std::string ScriptsFolder;        // the system folder's Scripts/
    std::string DebugTraceFile;       // non-empty in debug mode
    int MaximumPictureResolution = 1200;
  } Csv;
  // Set by the dialog: the name the list selects after a change.
  std::string Selected;
  // Makes outside text (names, the engine's messages) safe to place into a
  // message's mark-up; the text as it is when not set.
  std::function<std::string(std::string_view)> EscapeText;

  void SaveToFile(const std::string& name);
  void LoadFromFile();
  void Rename(const std::string& name);
  void Duplicate(const std::string& name);
  void Delete(const std::string& name);
  void Merge(const std::string& preselected);
  void Repair(const std::string& name);
  void OutputToXml(const std::string& name, bool selected, bool useStoredOptions);
  // Raises when the file's RVDatabase element names no database (the
  // application's error box shows it); every other failure is reported here.
  void ImportFromXml(bool selected);
  // Master data from a CSV file through an import script (CSVImportFlow.cpp).
  void ImportFromCsv();
  void UpdateHistory(const std::string& name);

  // The owner's backup before a destructive step.  Without a handler the
  // engine keeps a backup on the server (1058 mode 0).  Raises when the
  // backup failed, so the step stops.
  void Backup(const std::string& name);

private:
  std::string Outside(std::string_view text) const;
  std::string Quoted(const std::string& text) const;
  void Log(const std::string& text);
  void Fail(TDbMessageKind kind, const std::string& caption, const std::string& text, const std::string& button);
  bool ConfirmOverwrite(const std::string& fileName, const std::string& separator);
  // A name the naming dialog accepted in mode 3, or empty after the conflict
  // warning with its second line.
  std::string NameConflict(const std::string& proposed, const std::string& what);
  // The database name for an import named proposed; empty when the user
  // cancelled.  merge and isNew take the answers.
  std::string ImportTarget(std::string name, std::uint8_t sourceKind, const std::string& what, bool& merge,
                           bool& isNew);
  std::string ChooseCsvScript(const std::string& csvName);
  void CsvPasses(const std::string& fileName, const std::string& script, const std::string& name, bool merge,
                 std::vector<std::string>& lineErrors);
  void ImportPass(const std::string& fileName, const std::string& name, bool merge, bool selected,
                  const TRVModelDashList& chosen);

  IDatabasePort& port_;
  IDatabasePrompts& prompts_;
  TDatabaseEvents& events_;
  TDatabaseLists& lists_;
};

}  // namespace rv
