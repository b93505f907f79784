/*
 * Runs the batch commands against one shared TRVBatch, asking the host for files, names and
 * product selections. Create, AddRemove and AddFromFind change the batch in memory and then go
 * through Save, which may clear it again; Switch follows so that the window matches what is left.
 * Whether a batch is active rests solely on BatchID being non-empty, so clearing the batch is also
 * how a failed load or save turns grouping off. The last folder used is kept in the options and
 * offered by the next file dialog.
 */
#include "client/BatchCommands.h"

#include <filesystem>

#include "client/ClientOptions.h"
#include "core/base/MessageMarkup.h"
#include "core/data/BatchFiles.h"

namespace rv {

namespace {

constexpr std::uint8_t kWarning = 1;
constexpr std::uint8_t kInformation = 3;

constexpr char kGroupedTail[] =
    "<><fs8>The product list will be set to \"Group by Batch\" sorting. This will<fs8>allow you to work with products "
    "grouped in the batch.";

// what completes the sentence "has been ...", as in "created" or "modified". Neither argument is
// escaped, so pass fixed wording and not user text.
TClientMessage Confirmation(const std::string& caption, const std::string& what) {
  return {kInformation, caption, "<Bfs9>The product batch file has been " + what + kGroupedTail, {"OK"}};
}

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing.
bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

}  // namespace

// The remembered folder may have been deleted or be on a drive that is gone, so it is tested at
// each use.
std::string TBatchCommands::InitialFolder() {
  return IsFolder(options_.LastBatchDir) ? options_.LastBatchDir : host_.DesktopFolder();
}

// A file name without a folder part has an empty parent, which fails IsFolder and leaves the
// earlier folder in place.
void TBatchCommands::RememberFolder(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  if (IsFolder(folder)) options_.LastBatchDir = folder;
}

void TBatchCommands::Switch() { host_.BatchSwitched(!batch_.BatchID.empty()); }

void TBatchCommands::Load() {
  const std::string file = host_.AskBatchFile(false, InitialFolder(), "");
  // Cancelling returns before anything is logged or changed, so the current batch stays active.
  if (file.empty()) return;
  host_.LogEvent("Load Batch");
  RememberFolder(file);
  bool loaded = true;
  try {
    batch_.LoadFromFile(file);
    // Reached only when LoadFromFile did not throw, so a failed load leaves the option as it was.
    options_.BatchType = ".xml";
  } catch (const std::exception& e) {
    loaded = false;
    // The batch kept its old name: the file's tells the user what failed.
    const std::string name = batch_.BatchID.empty() ? std::filesystem::path(file).filename().string() : batch_.BatchID;
    host_.ShowMessage({kWarning, "Error Loading Batch",
                       "<Bfs9>\"" + EscapeMessageMarkup(name) +
                           "\" could not be loaded<><fs8>The XML file selected may not be in batch file format,<fs8>or "
                           "the contents may be corrupt.<fs8>" +
                           EscapeMessageMarkup(e.what()),
                       {"Abort"}});
    // Must come after the message is built, which may still take its name from BatchID. Clearing
    // drops whatever a failed load left behind, and Switch below then reports no active batch.
    batch_.Clear();
  }
  Switch();
  if (loaded)
    host_.ShowMessage({kInformation, "Product Batch Loaded",
                       "<Bfs9>\"" + EscapeMessageMarkup(batch_.BatchID) + "\" has been loaded" + kGroupedTail,
                       {"OK"}});
}

void TBatchCommands::Clear() {
  host_.LogEvent("Clear Batch");
  batch_.Clear();
  Switch();
  host_.ShowMessage({kInformation, "Product Batch Cleared",
                     "<Bfs9>The product batch file has been cleared<><fs8>The product list will be set to \"Do Not "
                     "Group Products\" sorting.",
                     {"OK"}});
}

// Callers run Switch after this, because Save can leave the batch cleared.
void TBatchCommands::Save(const TClientMessage& confirmation) {
  // Without products there is nothing to write: the batch loses its BatchID too, no dialog or
  // confirmation appears, and the caller's Switch turns the grouping off.
  if (batch_.Products.Count() == 0) {
    batch_.Clear();
    return;
  }
  const std::string file = host_.AskBatchFile(true, InitialFolder(), batch_.BatchID);
  if (!file.empty()) {
    host_.LogEvent("Save Batch");
    RememberFolder(file);
    try {
      batch_.SaveToFile(file);
    } catch (const std::exception&) {
      host_.ShowMessage({kWarning, "Error Saving Batch",
                         "<Bfs9>The batch file could not be saved<><fs8>The XML file could not be saved. Please try "
                         "again.",
                         {"Abort"}});
      // Empties BatchID, so the test below does not confirm a batch whose save has just failed.
      batch_.Clear();
    }
  }
  if (!batch_.BatchID.empty()) host_.ShowMessage(confirmation);
}

void TBatchCommands::Create(bool fromFind) {
  host_.LogEvent("Create Batch");
  std::string name;
  // Cancelling or giving an empty name keeps the current batch; past this point it is replaced.
  if (!host_.AskBatchName(name) || name.empty()) return;
  batch_.Clear();
  batch_.BatchID = name;
  std::vector<TRVModelDash> products;
  if (fromFind) products = host_.FoundProducts();
  else if (!host_.SelectProducts(kPurposeBatchCreate, products)) products.clear();
  for (const TRVModelDash& product : products) batch_.Products.Add(product.ModelNumber, product.DashCode);
  Save(Confirmation("Product Batch Created", "created"));
  Switch();
}

void TBatchCommands::AddRemove() {
  host_.LogEvent("Add or Remove Batch Products");
  std::vector<TRVModelDash> checked;
  // Must stay ahead of Clear, so that cancelling leaves the batch and its overrides untouched.
  if (!host_.SelectProducts(kPurposeBatchEdit, checked)) return;
  // Unmarked products leave the batch with their overrides.
  const std::string id = batch_.BatchID;
  batch_.Clear();
  batch_.BatchID = id;
  for (const TRVModelDash& product : checked) batch_.Products.Add(product.ModelNumber, product.DashCode);
  Save(Confirmation("Product Batch Modified", "modified"));
  Switch();
}

void TBatchCommands::AddFromFind() {
  const std::vector<TRVModelDash> found = host_.FoundProducts();
  if (found.empty()) return;
  int added = 0;
  for (const TRVModelDash& product : found) {
    // Products already in the batch are skipped, not added again, so their entries stay as they
    // are. If the batch holds B and the find results are A and B, only A is added and added
    // becomes 1.
    if (batch_.Products.IndexOf(product.ModelNumber, product.DashCode) >= 0) continue;
    batch_.Products.Add(product.ModelNumber, product.DashCode);
    ++added;
  }
  // Nothing changed, so there is neither a file to write nor a list to regroup.
  if (added == 0) {
    host_.ShowMessage({kInformation, "No Batch Changes Required",
                       "<Bfs9>The selected products are already<Bfs9>included in the current batch.", {"OK"}});
    return;
  }
  Save(Confirmation("Product Batch Modified", "modified"));
  Switch();
}

}  // namespace rv
