/*
 * Runs the user's operations on whole databases: save, load, rename, duplicate, delete, merge,
 * repair, and XML export and import. An operation asks its questions through the prompts, then
 * calls the engine through the port. Those that add, rename or remove a database change the shared
 * available and denied lists only after the engine call has returned, so a failed call leaves the
 * lists as they were. Exceptions from these engine calls are caught and shown as messages. Names
 * from dialogs and from files pass the same check before they are used for a new database.
 */
#include "client/DatabaseOperations.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "client/DatabaseNames.h"
#include "core/base/TextTrim.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"
#include "core/xml/XmlDom.h"
#include "engine/clientport/ClientPort.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr char kProduct[] = "Ravlen Enterprise";
constexpr char kSupport[] = "<><fs8>Please contact Norvane Software for assistance";
// OutputToXml looks the result's columns up by these three names, so the query and those lookups
// must change together.
constexpr char kProductQuery[] = "SELECT ModelNumber,DashCode,stdProductName FROM Master_General";

std::string BaseName(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

// The error_code overload returns false on failure instead of throwing, so a path that cannot be
// examined counts as not existing.
bool FileExists(const std::string& fileName) {
  std::error_code ec;
  return std::filesystem::exists(fileName, ec);
}

// Progress shown for one step and reset on every path out of it.
class TProgressStep {
public:
  TProgressStep(IDatabasePrompts& prompts, const std::string& text) : prompts_(prompts) { prompts_.Progress(text); }
  // A step declared inside a try block is destroyed before the catch handler runs, so the progress
  // is already reset when the error message appears.
  ~TProgressStep() { prompts_.ProgressDone(); }
  // A copy would call ProgressDone a second time, possibly while a later step is showing.
  TProgressStep(const TProgressStep&) = delete;
  TProgressStep& operator=(const TProgressStep&) = delete;

private:
  IDatabasePrompts& prompts_;
};

// Strips the state from each "Name=state" entry and keeps the order, so an index into the result
// is also an index into the entries.
std::vector<std::string> NamesOf(const std::vector<std::string>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const std::string& entry : entries) names.push_back(EntryName(entry));
  return names;
}

// Keeps the list sorted ignoring case: one insertion per entry, so a long
// list fills in linear steps.
void InsertSorted(std::vector<std::string>& entries, std::string entry) {
  // The list must already be in CompareText order, or the binary search finds a wrong place. An
  // entry that compares equal to others goes after them.
  const auto at = std::upper_bound(entries.begin(), entries.end(), entry,
                                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  entries.insert(at, std::move(entry));
}

}  // namespace

// ---- The port ----

std::string TClientPortDatabases::CurrentDatabase() { return port_.CurrentDatabase; }
void TClientPortDatabases::BackupDatabase(const std::string& name, std::uint8_t mode, const std::string& password,
                                          std::uint8_t options, const std::string& localFile) {
  port_.BackupDatabase(name, mode, password, options, localFile);
}
std::string TClientPortDatabases::RestoreDatabase(const std::string& name, const std::string& password,
                                                  const std::string& archiveFile) {
  port_.RestoreDatabase(true, name, password, archiveFile);
  // The reply's bytes are the engine's list of entries it could not restore.
  return port_.ReplyStream().DataString();
}
void TClientPortDatabases::RenameDatabase(const std::string& oldName, const std::string& newName) {
  port_.RenameDatabase(oldName, newName);
}
void TClientPortDatabases::DuplicateDatabase(const std::string& source, const std::string& newName) {
  port_.DuplicateDatabase(source, newName);
}
void TClientPortDatabases::DeleteQuotes(const std::string& name, std::uint8_t flags) { port_.DeleteQuotes(name, flags); }
void TClientPortDatabases::DeleteDatabase(const std::string& name) { port_.DeleteDatabase(name); }
void TClientPortDatabases::RepairDatabase(const std::string& name) { port_.RepairDatabase(name); }
void TClientPortDatabases::MergeDatabases(const std::vector<std::string>& sources, const std::string& destination,
                                          bool mergeQuotes, std::uint8_t option) {
  // The port takes the option before the quotes flag, the reverse of this method's order. Both
  // convert to each other silently, so a swap would still compile.
  port_.MergeDatabases(sources, destination, option, mergeQuotes);
}
void TClientPortDatabases::RunQuery(const std::string& name, const std::string& sql, TRVDataGrid& grid) {
  port_.RunQuery(name, sql, grid);
}
void TClientPortDatabases::ExportMaster(const std::string& name, const std::string& fileName, std::uint8_t options,
                                        const TRVModelDashList* products) {
  constexpr std::uint8_t kFormatXml = 0;
  // The products pointer is null when OutputToXml was run without a selection of products.
  port_.ExportMaster(name, fileName, options, kFormatXml, products, name);
}
void TClientPortDatabases::ImportAddresses(const std::string& name, const TNorvXMLDom& addresses,
                                           const std::vector<std::string>& categoryNames,
                                           TRVXmlFeedSubList& addressMap, TRVXmlFeedSubList& categoryMap) {
  port_.ImportAddresses(name, addresses, &categoryNames, &addressMap, &categoryMap);
}
void TClientPortDatabases::ImportData(const std::string& name, bool merge, TRVDataGrid& grid) {
  port_.ImportData(name, merge, grid);
}

// ---- The lists ----

std::string EntryName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Removing the name first keeps it in one list and only once, also when its availability or letter
// case changes. Adding "Main" as available while "MAIN" is denied drops the denied entry and
// leaves a single "Main" in Available.
void TDatabaseLists::Add(const std::string& name, bool available) {
  Remove(name);
  std::vector<std::string>& list = available ? Available : Denied;
  InsertSorted(list, name + "=" + (available ? kDbAvailable : kDbDenied));
}

void TDatabaseLists::Remove(const std::string& name) {
  // Both lists are searched, since the caller need not know which one holds the name. A name that
  // is in neither changes nothing.
  for (std::vector<std::string>* list : {&Available, &Denied})
    std::erase_if(*list, [&](const std::string& entry) { return SameText(EntryName(entry), name); });
}

void TDatabaseLists::Rename(const std::string& oldName, const std::string& newName) {
  // This must be read before Remove: afterwards the old name is in neither list, and the renamed
  // database would be added as denied.
  const bool available = IsAvailable(oldName);
  Remove(oldName);
  Add(newName, available);
}

// Only Available is searched, so a denied name and an unlisted name both give false.
// FindDatabaseName ignores case and blanks around the name.
bool TDatabaseLists::IsAvailable(const std::string& name) const {
  return FindDatabaseName(name, NamesOf(Available)) >= 0;
}

std::vector<std::string> TDatabaseLists::AvailableNames() const { return NamesOf(Available); }
std::vector<std::string> TDatabaseLists::DeniedNames() const { return NamesOf(Denied); }
std::vector<std::string> TDatabaseLists::Names() const {
  std::vector<std::string> names = AvailableNames();
  // The temporary list lives until the loop ends, so its strings can be moved out. Available names
  // come first, then denied ones; each part is sorted but the whole is not.
  for (std::string& name : DeniedNames()) names.push_back(std::move(name));
  return names;
}

// ---- Shared steps ----

std::string TDatabaseOperations::Outside(std::string_view text) const {
  // Message texts carry markup such as "<Bfs9>", so names and error texts pass through here before
  // they are put between the tags. Without an EscapeText function they go in unchanged.
  return EscapeText ? EscapeText(text) : std::string(text);
}

std::string TDatabaseOperations::Quoted(const std::string& text) const { return "\"" + Outside(text) + "\""; }

void TDatabaseOperations::Log(const std::string& text) {
  if (events_.OnLogAction) events_.OnLogAction(text, 2);
}

// Shows a message with one button and ignores the answer. The kind decides what it stands for:
// Merge and ImportFromXml use it to report success too.
void TDatabaseOperations::Fail(TDbMessageKind kind, const std::string& caption, const std::string& text,
                               const std::string& button) {
  prompts_.Message({.Kind = kind, .Caption = caption, .Text = text, .Buttons = {{button, 1}}});
}

// A handler, when set, does the whole backup; otherwise the port is called with no password and no
// local file. An exception from either is passed on, which is how Delete, Merge and Repair stop
// before they touch a database whose backup failed.
void TDatabaseOperations::Backup(const std::string& name) {
  if (events_.OnBackupDatabase) {
    events_.OnBackupDatabase(name);
    return;
  }
  constexpr std::uint8_t kBackupOnServer = 0;
  port_.BackupDatabase(name, kBackupOnServer, "", 0, "");
}

// True means the caller may write: the file does not exist, or the user chose Overwrite. Every
// answer other than 1 counts as a refusal. The separator is the markup placed between the two
// sentences.
bool TDatabaseOperations::ConfirmOverwrite(const std::string& fileName, const std::string& separator) {
  if (!FileExists(fileName)) return true;
  const int answer = prompts_.Message(
      {.Kind = TDbMessageKind::Confirmation,
       .Caption = "Overwrite File?",
       .Text = "<Bfs9>File " + Quoted(BaseName(fileName)) + " already exists" + separator +
               "Are you sure you want to overwrite this file?",
       .Buttons = {{"Overwrite", 1}, {"Cancel", 2}}});
  return answer == 1;
}

// Returns a usable name, or an empty string that callers take as the end of the operation. A
// cancelled dialog and a name that fails the check both lead to the conflict message, without a
// second try. The text in what completes "cannot be", as in "loaded".
std::string TDatabaseOperations::NameConflict(const std::string& proposed, const std::string& what) {
  std::string name;
  bool includeRetail = false;
  if (prompts_.AskName(nmName, lists_.Names(), proposed, name, includeRetail)) {
    name = TrimRight(name);
    // The dialog checks as the user types; a name is never used unchecked.
    if (IsUsableDatabaseName(name, lists_.Names())) return name;
  }
  prompts_.Message({.Kind = TDbMessageKind::Warning,
                    .Caption = "Database Name Conflict",
                    .Text = "<Bfs9>Database names conflict!<><fs8>The selected database cannot be " + what +
                            "<fs8>because the name conflicts with an existing database",
                    .Buttons = {{"OK", 1}}});
  return {};
}

// ---- Save and load ----

void TDatabaseOperations::SaveToFile(const std::string& name) {
  Log("Save Database");
  // Only a refused overwrite starts the loop again, and then the options are asked anew along with
  // the file. A cancelled dialog or one attempt to save, successful or not, leaves the method.
  for (;;) {
    bool retail = false, pictures = false;
    std::string password;
    if (!prompts_.AskSaveOptions(retail, pictures, password)) return;
    std::string fileName;
    if (!prompts_.ChooseFile(true, "Save Database File", ".rvz", "Archive files (*.RVZ)", name, fileName)) return;
    if (!ConfirmOverwrite(fileName, "<><fs8>")) continue;
    // Bit 1 is always set, 2 adds the retail choice and 4 the pictures: pictures alone give 5,
    // both give 7.
    const std::uint8_t options = 1 | (retail ? 2 : 0) | (pictures ? 4 : 0);
    try {
      TProgressStep step(prompts_, "Saving Database...");
      // LoadFromFile upper-cases the password as well, so the letter case typed on either side
      // does not matter.
      port_.BackupDatabase(name, 1, UpperCase(Trim(password)), options, fileName);
    } catch (const std::exception& e) {
      Fail(TDbMessageKind::Error, "Error Saving Database File",
           "<Bfs9>Could not save database file<Bfs9>" + Outside(e.what()) + "<><fs8>Database " + Quoted(name) +
               " not saved.",
           "Abort");
    }
    return;
  }
}

// The archive is read twice: first here, to learn the database name and whether it is enciphered,
// then by the engine, which restores it. All questions are settled between the two, so cancelling
// any of them leaves the databases untouched.
void TDatabaseOperations::LoadFromFile() {
  std::string fileName;
  if (!prompts_.ChooseFile(false, "Load Database File", ".rvz", "Archive files (*.RVZ)", "", fileName)) return;
  TArchiveDatabase archive;
  try {
    TProgressStep step(prompts_, "Verify Database File");
    archive = ReadArchiveDatabase(fileName);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Error, "Error Loading File",
         "<Bfs9>Could not load database file<Bfs9>" + Outside(e.what()) +
             "<><fs8>The selected file does not appear to be a saved<fs8>database, or is not compatible with " +
             kProduct,
         "Abort");
    return;
  }
  std::string name = TrimRight(archive.Name);
  // A name from the file is used only when it passes the typed names' rule:
  // anything else (a path, a listed name, too long) goes to the naming dialog.
  if (!archive.Found || !IsUsableDatabaseName(name, lists_.Names())) {
    // An archive that yielded no name proposes an empty one to the dialog. The user's choice has
    // been checked by the time it comes back.
    name = NameConflict(name, "loaded");
    if (name.empty()) return;
  }
  std::string password;
  // Only an enciphered archive asks for a password; for others the engine gets an empty one.
  if (archive.Enciphered && !prompts_.AskFilePassword(password)) return;
  std::string errors;
  try {
    TProgressStep step(prompts_, "Loading Database File");
    errors = port_.RestoreDatabase(name, UpperCase(password), fileName);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "Error Loading Database",
         "<Bfs9>Error loading database file<Bfs9>" + Outside(e.what()) +
             "<><fs8>The selected database could not be loaded",
         "OK");
    return;
  }
  lists_.Add(name, true);
  // Entries that could not be restored do not undo the load: the database is already listed, and
  // the engine's text is shown as a warning. A reply of blanks alone counts as no errors.
  if (!Trim(errors).empty())
    Fail(TDbMessageKind::Warning, "Database Partly Loaded",
         "<Bfs9>Database " + Quoted(name) + " was loaded with errors<><fs8>" + Outside(errors), "OK");
}

// ---- Rename, duplicate, delete ----

void TDatabaseOperations::Rename(const std::string& name) {
  Log("Rename Database");
  std::string newName;
  bool includeRetail = false;
  // Compared before the rename, while the database still bears the old name.
  const bool wasCurrent = SameText(name, port_.CurrentDatabase());
  if (!prompts_.AskName(nmRename, lists_.Names(), name, newName, includeRetail)) return;
  newName = TrimRight(newName);
  // Holds the old name until both the engine and the lists have taken the new one, so after a
  // failure the old name stays selected.
  std::string selected = name;
  try {
    // Thrown inside the try so that an unusable name ends in the same message as a rename the
    // engine refused.
    if (!IsUsableDatabaseName(newName, lists_.Names())) throw std::invalid_argument("The name is not usable.");
    TProgressStep step(prompts_, "Renaming Database");
    port_.RenameDatabase(name, newName);
    lists_.Rename(name, newName);
    selected = newName;
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Error, "Error Renaming Database",
         "<Bfs9>Could not rename database<Bfs9>" + Outside(e.what()) + "<><fs8>Database " + Quoted(name) +
             " could not be renamed.",
         "Abort");
  }
  Selected = selected;
  // Reached after success and failure alike. The event is raised only when the renamed database
  // was the current one and the port is not already on the selected name, which avoids selecting
  // it twice.
  if (wasCurrent && events_.OnSelectDatabase && !SameText(selected, port_.CurrentDatabase()))
    events_.OnSelectDatabase(selected);
}

// The engine copies the database whole; when the user does not want the retailer products, they
// are deleted from the copy in a second step.
void TDatabaseOperations::Duplicate(const std::string& name) {
  Log("Duplicate Database");
  std::string newName;
  bool includeRetail = true;
  if (!prompts_.AskName(nmDuplicate, lists_.Names(), name, newName, includeRetail)) return;
  newName = TrimRight(newName);
  try {
    if (!IsUsableDatabaseName(newName, lists_.Names())) throw std::invalid_argument("The name is not usable.");
    TProgressStep step(prompts_, "Duplicating Database");
    port_.DuplicateDatabase(name, newName);
    lists_.Add(newName, true);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Error, "Error Duplicating Database",
         "<Bfs9>Could not duplicate database<Bfs9>" + Outside(e.what()) + "<><fs8>Duplicate database " +
             Quoted(newName) + " not created.",
         "Abort");
    return;
  }
  if (includeRetail) return;
  // This has its own try because the duplicate already exists and is listed. A failure here is
  // only a warning, and the copy is kept with its retailer products.
  try {
    constexpr std::uint8_t kRetailerProducts = 2;
    port_.DeleteQuotes(newName, kRetailerProducts);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "Error Removing Retail Products",
         "<Bfs9>Could not remove retailer products<Bfs9>" + Outside(e.what()) +
             "<><fs8>The duplicate database will contain all retailer products",
         "OK");
  }
}

void TDatabaseOperations::Delete(const std::string& name) {
  Log("Delete Database");
  const int answer = prompts_.Message(
      {.Kind = TDbMessageKind::Warning,
       .Caption = "Delete Database",
       .Text = "<Bfs10>Deleting database " + Quoted(name) +
               " will<Bfs10>completely erase it!<><fs9>Are you absolutely sure you want to<fs9>delete this database?",
       .Buttons = {{"Yes", 6}, {"No", 7}}});
  // Only Yes, answer 6, goes on; any other answer leaves the database alone.
  if (answer != 6) return;
  try {
    {
      // The inner block ends the backup's progress before the next step shows its own. An
      // exception from the backup goes straight to the handler, so the database is neither deleted
      // nor taken off the lists.
      TProgressStep step(prompts_, "Backup Database");
      Backup(name);
    }
    TProgressStep step(prompts_, "Deleting Database");
    port_.DeleteDatabase(name);
    lists_.Remove(name);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "Error Deleting Database",
         "<Bfs9>Error deleting database<Bfs9>" + Outside(e.what()) + "<><fs8>Database " + Quoted(name) +
             " could not be deleted.",
         "OK");
  }
}

// ---- Merge and repair ----

void TDatabaseOperations::Merge(const std::string& preselected) {
  Log("Merge Databases");
  const std::string noneTitle = "No Databases to Merge";
  // A merge needs at least one source and a different destination, hence two available databases.
  if (lists_.Available.size() < 2) {
    Fail(TDbMessageKind::Warning, noneTitle,
         "<Bfs9>No available databases to merge masters!<><fs8>You do not have access to multiple databases for "
         "merging<fs8>master products.",
         "OK");
    return;
  }
  TMergeChoice choice;
  if (!prompts_.AskMerge(lists_.AvailableNames(), lists_.DeniedNames(), preselected, choice)) return;
  // The destination is never merged into itself, and only available
  // databases take part.
  std::erase_if(choice.Sources, [&](const std::string& source) {
    return SameText(source, choice.Destination) || !lists_.IsAvailable(source);
  });
  // An unavailable destination is cleared so that the test below catches it together with a choice
  // that was left empty.
  if (!lists_.IsAvailable(choice.Destination)) choice.Destination.clear();
  // Choosing the destination as the only source also ends here: with source "Main" and destination
  // "main" the filter above leaves no sources.
  if (choice.Sources.empty() || choice.Destination.empty()) {
    Fail(TDbMessageKind::Warning, noneTitle,
         "<Bfs9>No databases selected for merge<><fs8>You must select one or more database to merge from,"
         "<fs8>and a destination database to merge into.",
         "OK");
    return;
  }
  try {
    TProgressStep step(prompts_, "Merge Master Products");
    // Only the destination is backed up, as it is the database being merged into. If the backup
    // throws, the merge is not started.
    Backup(choice.Destination);
    port_.MergeDatabases(choice.Sources, choice.Destination, choice.MergeQuotes, choice.Option);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "Error Merging Masters",
         "<Bfs9>Error merging master products<Bfs9>" + Outside(e.what()) + "<><fs8>Database " +
             Quoted(choice.Destination) + " could not be merged.",
         "OK");
    return;
  }
  Fail(TDbMessageKind::Information, "Information", "<Bfs9>Merge completed", "OK");
  // A merge adds and removes no database, so the lists stay as they are and only listeners are
  // told. A failed merge has returned before this.
  if (events_.OnDatabasesChanged) events_.OnDatabasesChanged();
}

void TDatabaseOperations::Repair(const std::string& name) {
  Log("Repair Database");
  const int answer = prompts_.Message({.Kind = TDbMessageKind::Confirmation,
                                       .Caption = "Repair Database",
                                       .Text = "<fs9>Do you want to repair database " + name + "?",
                                       .Buttons = {{"Yes", 6}, {"No", 7}}});
  if (answer != 6) return;
  try {
    {
      // The repair runs only after this backup has returned; an exception from it is reported as a
      // failed repair.
      TProgressStep step(prompts_, "Backup Database");
      Backup(name);
    }
    TProgressStep step(prompts_, "Repairing Database");
    port_.RepairDatabase(name);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "Error Repairing Database",
         "<Bfs9>Error repairing database<fs9>" + Outside(e.what()) + "<><fs8>Database " + Quoted(name) +
             " could not be repaired.",
         "OK");
  }
}

void TDatabaseOperations::UpdateHistory(const std::string& name) {
  if (events_.OnUpdateHistory) events_.OnUpdateHistory(name);
}

// ---- XML ----

void TDatabaseOperations::OutputToXml(const std::string& name, bool selected, bool useStoredOptions) {
  Log("Output Database to XML");
  std::string fileName;
  // Refusing to overwrite asks for another file; cancelling the file dialog ends the export.
  for (;;) {
    if (!prompts_.ChooseFile(true, "Save XML File", "xml", "XML files (*.XML)", name, fileName)) return;
    if (ConfirmOverwrite(fileName, "<fs9>")) break;
  }
  // Bit 1 is always set, 2 stands for empty tags and 4 for pictures, so pictures without empty
  // tags give 5. With useStoredOptions the two members are used as they are and no dialog appears.
  std::uint8_t options = 1;
  if (!useStoredOptions) {
    bool pictures = XmlIncludePictures, emptyTags = XmlEmptyTags;
    const bool ok = prompts_.AskXmlOptions(pictures, emptyTags);
    // The dialog's values are stored before its answer is tested, so they are proposed again next
    // time even after a cancel.
    XmlIncludePictures = pictures;
    XmlEmptyTags = emptyTags;
    if (!ok) return;
  }
  if (XmlIncludePictures) options |= 4;
  if (XmlEmptyTags) options |= 2;
  try {
    // Declared out here because ExportMaster receives its address at the end of the try block.
    TRVModelDashList chosen;
    bool withSelection = false;
    if (selected) {
      TRVProductList products;
      {
        // The block ends this progress, and frees the grid, before the product dialog opens.
        TProgressStep step(prompts_, "Loading Product List...");
        TRVDataGrid grid;
        port_.RunQuery(name, kProductQuery, grid);
        const int nameCol = grid.IndexOfColumn("*", "stdProductName");
        const int modelCol = grid.IndexOfColumn("*", "ModelNumber");
        const int dashCol = grid.IndexOfColumn("*", "DashCode");
        // Without a ModelNumber or DashCode column no row is read, since the two together identify
        // a product. A missing stdProductName only leaves the names empty.
        for (int row = 0; modelCol >= 0 && dashCol >= 0 && row < grid.RowCount(); ++row)
          products.Add(grid.GetCell(modelCol, row), grid.GetCell(dashCol, row),
                       nameCol >= 0 ? grid.GetCell(nameCol, row) : std::string());
      }
      if (products.Count() == 0) {
        Fail(TDbMessageKind::Warning, "No Products Created",
             "<fs9>No products are available to output to XML<fs9>for database " + Quoted(name) +
                 "<fs8><>Create products before exporting to XML.",
             "OK");
      } else {
        // Cancelling the selection returns before ExportMaster is called, so nothing is exported.
        if (!prompts_.SelectProducts(true, products, chosen)) return;
        withSelection = true;
      }
    }
    TProgressStep step(prompts_, "Output XML File");
    port_.ExportMaster(name, fileName, options, withSelection ? &chosen : nullptr);
  } catch (const std::exception& e) {
    Fail(TDbMessageKind::Warning, "XML Output Error",
         "<Bfs9>There was an error during output to XML file<Bfs9>" + Outside(e.what()) +
             "<><fs8>Master data for " + Quoted(name) + " was not output to XML.",
         "OK");
  }
}

// Opens the file up to three times: for the database name, for the product list when the user
// wants to select, and in ImportPass for the data itself. The target is settled before the
// products are listed. Failures while reading the name are not caught here and reach the caller;
// later ones are shown as messages.
void TDatabaseOperations::ImportFromXml(bool selected) {
  std::string fileName;
  if (!prompts_.ChooseFile(false, "Import Master from XML", "xml", "XML files (*.XML)", "", fileName)) return;
  std::string name;
  {
    // The block closes the stream before the file is opened again further down.
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    TRVXmlFeeder feeder;
    name = Trim(feeder.ReadDatabaseName(stream));
  }
  if (name.empty())
    throw std::runtime_error(
        "Cannot import an XML database with no Name.\r\nMake sure the RVDatabase tag has a DBName attribute.");
  bool merge = false;
  bool isNew = true;
  name = ImportTarget(name, 0, "imported from XML", merge, isNew);
  // Empty means the user cancelled or no usable name was found.
  if (name.empty()) return;
  TRVModelDashList chosen;
  if (selected) {
    TRVProductList products;
    try {
      TFileStream stream(fileName, TFileMode::fmOpenRead);
      TRVXmlFeeder feeder;
      // These stay empty in this pass: it only collects model number, dash code and name for the
      // selection, and sends nothing to the engine.
      TRVXmlFeedSubList addresses, categories;
      TRVProductDataGrid grid;
      const std::string folder = std::filesystem::path(fileName).parent_path().string();
      // Progress is driven by hand here because it follows the position in the file, so the normal
      // path and the handler must each call ProgressDone.
      prompts_.Progress("Parsing Master Data from XML...", 0, stream.Size());
      feeder.ImportProductChunks(stream, addresses, categories, grid, ChunkRows, folder, [&](TRVProductDataGrid& chunk) {
        // The columns are looked up anew for every chunk rather than remembered from the first,
        // while products gathers the rows of them all.
        const int modelCol = chunk.IndexOfColumn("*", "ModelNumber");
        const int dashCol = chunk.IndexOfColumn("*", "DashCode");
        const int nameCol = chunk.IndexOfColumn("*", "stdProductName");
        for (int row = 0; modelCol >= 0 && dashCol >= 0 && row < chunk.RowCount(); ++row)
          products.Add(chunk.GetCell(modelCol, row), chunk.GetCell(dashCol, row),
                       nameCol >= 0 ? chunk.GetCell(nameCol, row) : std::string());
        prompts_.Progress("Parsing Master Data from XML...", stream.Position(), stream.Size());
      });
      prompts_.ProgressDone();
    } catch (const std::exception& e) {
      prompts_.ProgressDone();
      Fail(TDbMessageKind::Error, "Error Parsing XML File",
           "<Bfs9>Error parsing Master data from XML file<Bfs9>" + Outside(e.what()) + kSupport, "Abort");
      return;
    }
    if (products.Count() == 0) {
      Fail(TDbMessageKind::Warning, "No Products to Import",
           "<fs9>No products are available to import from XML<fs8><>Export products to an XML file before "
           "importing.",
           "OK");
    } else if (!prompts_.SelectProducts(false, products, chosen) || chosen.Count() == 0) {
      // Reached when the selection is cancelled or confirmed with nothing chosen. The engine has
      // not been called yet, so there is nothing to undo.
      return;
    }
  }
  try {
    // ImportPass leaves its last progress text showing, whether it returns or throws; both paths
    // below reset it before a message appears.
    ImportPass(fileName, name, merge, selected, chosen);
  } catch (const std::exception& e) {
    prompts_.ProgressDone();
    Fail(TDbMessageKind::Error, "Error Importing XML",
         "<Bfs9>Error importing Master data from XML file<Bfs9>" + Outside(e.what()) + kSupport, "Abort");
    return;
  }
  prompts_.ProgressDone();
  // A merged or overwritten database is listed already, and adding it again would turn a denied
  // entry into an available one.
  if (isNew) lists_.Add(name, true);
  Fail(TDbMessageKind::Information, "Information", "<Bfs9>Import from XML completed", "OK");
  if (events_.OnDatabasesChanged) events_.OnDatabasesChanged();
}

// Settles which database the import goes into; an empty result means stop. For a listed name,
// Merge sets merge and clears isNew, Overwrite leaves both false, and CreateNew keeps isNew true
// and asks for another name.
std::string TDatabaseOperations::ImportTarget(std::string name, std::uint8_t sourceKind, const std::string& what,
                                              bool& merge, bool& isNew) {
  merge = false;
  isNew = true;
  // Tested before the usability check, which also fails for a listed name. That way a listed name
  // gets the import question, and only names broken in another way reach the branch below.
  if (FindDatabaseName(name, lists_.Names()) >= 0) {
    switch (prompts_.AskImport(name, sourceKind)) {
      case TImportChoice::Cancel: return {};
      case TImportChoice::CreateNew: return NameConflict(name, what);
      case TImportChoice::Merge: merge = true; isNew = false; return name;
      case TImportChoice::Overwrite: isNew = false; return name;
    }
  } else if (!IsUsableDatabaseName(name, lists_.Names())) {
    // A name from the file meets the typed names' rule before it is used.
    return NameConflict(name, what);
  }
  return name;
}

// Addresses and categories go to the engine before the products, because the maps given to
// ImportAddresses are then handed to the product reader. Exceptions are left to the caller, which
// also resets the progress.
void TDatabaseOperations::ImportPass(const std::string& fileName, const std::string& name, bool merge,
                                     bool selected, const TRVModelDashList& chosen) {
  if (merge) {
    prompts_.Progress("Backup Database");
    // An exception from the backup leaves the method before anything is merged.
    Backup(name);
  }
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  TRVXmlFeeder feeder;
  TNorvXMLDom addresses("Root");
  std::vector<std::string> categoryNames;
  TRVXmlFeedSubList addressMap, categoryMap;
  prompts_.Progress("Importing Addresses from XML");
  // Reading moves the stream on, which is why it is set back to 0 before the product pass.
  feeder.ReadAddressesAndCategories(stream, addresses, categoryNames);
  port_.ImportAddresses(name, addresses, categoryNames, addressMap, categoryMap);
  const std::string folder = std::filesystem::path(fileName).parent_path().string();
  TRVProductDataGrid grid;
  // One pass over the file: each chunk of ChunkRows products is saved before
  // the next is read.
  stream.SetPosition(0);
  prompts_.Progress("Loading Master Data from XML...", 0, stream.Size());
  feeder.ImportProductChunks(stream, addressMap, categoryMap, grid, ChunkRows, folder, [&](TRVProductDataGrid& chunk) {
    if (selected) {
      const int modelCol = chunk.IndexOfColumn("*", "ModelNumber");
      const int dashCol = chunk.IndexOfColumn("*", "DashCode");
      // Rows are visited from the last to the first so that a deletion does not shift rows still
      // to be checked. With rows 0, 1 and 2, deleting row 1 moves row 2 into its place, and that
      // one was already tested.
      for (int row = chunk.RowCount() - 1; row >= 0 && modelCol >= 0 && dashCol >= 0; --row)
        if (chosen.IndexOf(chunk.GetCell(modelCol, row), chunk.GetCell(dashCol, row)) < 0) chunk.DeleteRow(row);
    }
    // The reader makes the grid anew for every file: the main picture's
    // column is always sent, so the engine sees one layout per chunk.
    if (chunk.IndexOfColumn("Picture", "MainPicture") < 0) chunk.AddPictureColumn("MainPicture");
    prompts_.Progress("Saving Master Data to Database...", stream.Position(), stream.Size());
    // A chunk whose rows were all deselected is not sent. If a chunk fails, the exception ends the
    // pass, and the chunks sent before it are not taken back here.
    if (chunk.RowCount() > 0) port_.ImportData(name, merge, chunk);
  });
}

}  // namespace rv
