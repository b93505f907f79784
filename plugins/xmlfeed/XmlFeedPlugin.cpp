// The XML Import task plug-in: imports the product XML files dropped into
// Admin/XmlFeed/ through the server's own request port, in order and in
// chunks, and archives each finished file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ParamDesc.inc"
#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "core/codec/ZipFiles.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"
#include "core/data/ServerAccount.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/storage/RVPortQueries.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateText.h"
#include "plugins/frame/TaskPluginFrame.h"
#include "plugins/xmlfeed/files/FeedFiles.h"

namespace rv {
namespace {

constexpr const char* kTaskName = "XML Import";
constexpr int kDefaultPort = 11000;

// Not derived from std::exception, so a cancel cannot be caught by the handlers for errors and be
// logged as one.
struct TCancelled {};

// MaxRows is used as a divisor in Import and must not be 0; RunXmlFeed keeps it at 100 or more.
struct TFeedSettings {
  bool SkipLocked = false;
  bool ZipBackup = true;
  bool Merge = true;
  int MaxRows = 500;
};

// The reporter takes 32-bit positions, so 3000000000 is reported as 2147483647. Negative values
// are not handled, as sizes and positions do not need it.
std::int32_t Clamp32(std::int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v); }

// The size must not be 0, which ReportPosition rules out beforehand. 1 of 3 gives "33.33".
std::string Percent(std::int64_t position, std::int64_t size) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(position) / static_cast<double>(size) * 100.0);
  return text;
}

// Logs the port off when the run ends, however it ends.
class TLogoffGuard {
public:
  explicit TLogoffGuard(TRVClientPort& port) : port_(port) {}
  // An exception leaving a destructor would end the program, so a failed logoff is only traced.
  ~TLogoffGuard() {
    try {
      if (port_.LoggedOn()) port_.Logoff();
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("XmlFeed: Logoff: ") + e.what());
    }
  }

private:
  TRVClientPort& port_;
};

// Takes the files one at a time over a port that is already logged on. It holds only references,
// so the run, the port and the settings must outlive it.
class TXmlFeedRun {
public:
  TXmlFeedRun(TTaskRun& run, TRVClientPort& port, const TFeedSettings& settings)
      : run_(run), port_(port), settings_(settings) {}

  // Imports one file; false when the run must end (cancel or error).
  bool ImportFile(const std::string& file, int i, int n) {
    // One stamp serves both names and so appears twice in the archive: with stamp S, Feed.xml
    // becomes Working/Feed_S.xml and then Imported/Feed_S_S.zip.
    const std::string stamp = Norv_DateTimeToFileStamp(Now());
    const std::string working = FeedWorkingName(file, stamp);
    // The move creates no folders, so both targets are made before anything is touched.
    Norv_ForceFolder(std::filesystem::path(working).parent_path().string());
    Norv_ForceFolder(std::filesystem::path(FeedArchivedName(working, stamp, ".xml")).parent_path().string());
    Log("Moving " + file + " -> working file: " + working, RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
    // Moved out of the drop folder before it is read, so a later run does not list the same file
    // again.
    if (!Norv_MoveFile(file, working, true)) {
      Log("ERROR! " + file + " cannot be moved to " + working, RV_TASK_ERROR);
      return false;
    }
    run_.Reporter.Log(i, n, "Importing " + working, RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
    try {
      Import(working);
    } catch (const TCancelled&) {
      // After a cancel or an error the file stays in Working, since Archive is reached only when
      // the whole import succeeded.
      Log("XML Import cancelled by user.");
      return false;
    } catch (const std::exception& e) {
      Log(std::string("ERROR! ") + e.what(), RV_TASK_ERROR);
      return false;
    }
    Archive(working, stamp);
    return true;
  }

private:
  void Log(const std::string& msg, std::uint8_t kind = RV_TASK_LOG_LINE) const { run_.Reporter.Log(msg, kind); }
  void AskToGoOn() const {
    // Throwing lets a cancel leave from deep inside the feeder's chunk callback straight to
    // ImportFile.
    if (!run_.Reporter.Continue()) throw TCancelled{};
  }

  // Reads the stream in three passes: the database name, the addresses and categories, then the
  // products. The position goes back to 0 before the second and third, as each starts from the top
  // of the file.
  void Import(const std::string& working) {
    TFileStream stream(working, TFileMode::fmOpenRead);
    TRVXmlFeeder feeder;
    std::string database = Trim(feeder.ReadDatabaseName(stream));
    // The fallback is the stem of the working name, stamp included, and it has to pass the same
    // check as a name from the file.
    if (database.empty()) database = std::filesystem::path(working).stem().string();
    if (!IsValidDatabaseName(database))
      throw std::runtime_error("'" + database + "' is not a valid database name");
    TNorvXMLDom addresses("Root");
    std::vector<std::string> categories;
    stream.SetPosition(0);
    feeder.ReadAddressesAndCategories(stream, addresses, categories);
    Norv_DebugStr("XmlFeed: Importing Addresses");
    TRVXmlFeedSubList addressSubs, categorySubs;
    // Has to come before the products: the two substitution lists handed over here are what the
    // product pass reads.
    port_.ImportAddresses(database, addresses, &categories, &addressSubs, &categorySubs);
    TRVModelDashList locked;
    if (settings_.SkipLocked) ReadLocked(database, locked);

    AskToGoOn();
    TRVProductDataGrid grid;
    grid.SetNullValue("\xAC");
    stream.SetPosition(0);
    Norv_DebugStr("XmlFeed: FillDataGridFromXML");
    // Calls ImportChunk for each chunk as it fills, so the file is never held in memory as one
    // grid. The returned total decides the closing step below.
    const int total = feeder.ImportProductChunks(
        stream, addressSubs, categorySubs, grid, settings_.MaxRows, run_.Prefs.Dirs.PictureDir(),
        [&](TRVProductDataGrid& chunk) { ImportChunk(chunk, database, locked, stream); });
    // A file whose last chunk was full (or that holds no product) ends with
    // one more, empty chunk, as the chunk loop always has: asked, reported,
    // nothing sent.
    if (total % settings_.MaxRows == 0) {
      AskToGoOn();
      ReportPosition(stream);
    }
  }

  // One chunk as it fills: locked rows out, asked, sent when rows are left,
  // the position reported, asked again before the next chunk fills.
  void ImportChunk(TRVProductDataGrid& chunk, const std::string& database, const TRVModelDashList& locked,
                   TStream& stream) {
    Norv_DebugStr("XmlFeed: Datagrid filled");
    // Comes before the row count is looked at, because it can empty the chunk.
    SkipLocked(chunk, locked);
    AskToGoOn();
    Norv_DebugStr("XmlFeed: Importing Data");
    if (chunk.IndexOfColumn("Picture", "MainPicture") < 0) chunk.AddPictureColumn("MainPicture");
    // A chunk left empty sends nothing, but its position is still reported, so the progress keeps
    // moving.
    if (chunk.RowCount() > 0) port_.ImportData(database, settings_.Merge, chunk);
    ReportPosition(stream);
    AskToGoOn();
  }

  void ReportPosition(TStream& stream) const {
    // An empty stream has no percentage; leaving here avoids a division by zero.
    const std::int64_t size = stream.Size();
    if (size <= 0) return;
    const std::int64_t position = stream.Position();
    // The percentage uses the full 64-bit values and stays right where the two clamped numbers do
    // not: 250 of 1000 gives "Completed 25.00%".
    run_.Reporter.Log(Clamp32(position), Clamp32(size), "Completed " + Percent(position, size) + "%",
                      RV_TASK_LOG_LINE | RV_TASK_PROGRESS);
  }

  void ReadLocked(const std::string& database, TRVModelDashList& locked) {
    TRVDataGrid rows;
    port_.RunQuery(database, kLockedProductsQuery, rows);
    const int model = rows.IndexOfColumn("*", "ModelNumber");
    const int dash = rows.IndexOfColumn("*", "Dashcode");
    // Without both columns the list stays empty, and SkipLocked then keeps all rows.
    if (model < 0 || dash < 0) return;
    for (int r = 0; r < rows.RowCount(); ++r) locked.Add(rows.GetCell(model, r), rows.GetCell(dash, r));
  }

  void SkipLocked(TRVProductDataGrid& chunk, const TRVModelDashList& locked) const {
    if (!settings_.SkipLocked || locked.Count() == 0) return;
    // Runs from the last row to the first, since deleting a row moves those after it up. Going
    // forward, deleting row 3 would bring row 4 into its place and the loop would step over it.
    for (int r = chunk.RowCount() - 1; r >= 0; --r) {
      // Copied before the row is deleted, because the log line still needs both values.
      const std::string model = chunk.GetModelNumber(r), dash = chunk.GetDashCode(r);
      if (locked.IndexOf(model, dash) < 0) continue;
      chunk.DeleteRow(r);
      Log(model + " (" + dash + ") skipped (locked).");
    }
  }

  void Archive(const std::string& working, const std::string& stamp) {
    const std::string companion = FeedCompanionName(working);
    std::error_code ec;
    if (settings_.ZipBackup) {
      try {
        ZipFileList({working, companion}, FeedArchivedName(working, stamp, ".zip"));
      } catch (const std::exception& e) {
        Log(std::string("ERROR! During backup: ") + e.what(), RV_TASK_ERROR);
      }
      Norv_DeleteFile(working);
      Norv_DeleteFile(companion);
      return;
    }
    MoveToArchive(working, FeedArchivedName(working, stamp, ".xml"));
    // The error code overload treats a failed check as no companion and does not throw. Both
    // archive names come from the working file, so they differ only in extension.
    if (std::filesystem::exists(companion, ec)) MoveToArchive(companion, FeedArchivedName(working, stamp, ".old"));
  }

  // A file that cannot be archived stays where it is, and the log says so.
  void MoveToArchive(const std::string& file, const std::string& archived) {
    if (!Norv_MoveFile(file, archived, true))
      Log("ERROR! During backup: " + file + " cannot be moved to " + archived, RV_TASK_ERROR);
  }

  TTaskRun& run_;
  TRVClientPort& port_;
  const TFeedSettings& settings_;
};

// Looks for files before it checks the account, so an empty folder ends the run without a logon.
// Both early ends return RV_TASK_DONE too; the log line tells them apart.
std::int32_t RunXmlFeed(TTaskRun& run) {
  run.Reporter.Log("");
  TFeedSettings settings;
  settings.SkipLocked = run.Params.GetBool("SkipLockedItems", false);
  settings.ZipBackup = run.Params.GetBool("ZipBackup", true);
  (void)run.Params.GetString("ConvertXML", "");  // read; no effect
  (void)run.Params.GetString("AppType", "");

  // Joined without a separator, so GetAdminDir must end in a slash.
  const std::string folder = run.Prefs.Dirs.GetAdminDir() + "XmlFeed/";
  const std::vector<std::string> files = FeedImportList(folder);
  if (files.empty()) {
    run.Reporter.Log("No xml files to import.");
    return RV_TASK_DONE;
  }

  const std::string host = Trim(run.Params.GetString("HostName", "localhost"));
  const std::string user = Trim(run.Params.GetString("UserName", kServerAccountName));
  // The password (from the server, a token for this run) is used to log on
  // and for nothing else: it never reaches a log or a trace.
  const std::string password = run.Params.Find("Password") ? run.Params.GetString("Password", "")
                                                             : ReadPrefsRegString(kServerAccountValue);
  // The parameter is the reverse of the setting: 0 or absent gives Merge true, any other number
  // false.
  settings.Merge = run.Params.GetInt("KeepData", 0) == 0;
  // A value of 20 is raised to 100, which also keeps 0 away from the remainder in Import.
  settings.MaxRows = std::max(run.Params.GetInt("MaxRowsPerChunk", 500), 100);
  // The stored password is used only when the parameter is absent; one that is present but empty
  // ends the run here.
  if (user.empty() || password.empty()) {
    run.Reporter.Log("UserName or Password cannot be blank.", RV_TASK_ERROR);
    return RV_TASK_DONE;
  }

  TRVClientPort port;
  port.Prefs = &run.Prefs;
  port.Host = host;
  port.Port = run.Params.GetInt("Port", kDefaultPort);
  port.SetUserName(user);
  // Declared after the port, so it is destroyed first and finds the port alive. Set up before
  // Logon, so it covers everything from there on; if the logon fails, LoggedOn is expected to be
  // false and nothing is sent.
  const TLogoffGuard logoff(port);
  bool administrator = false;
  port.Logon(password, administrator);
  run.Reporter.Log("-----Starting XML Import-----", RV_TASK_LOG_LINE | RV_TASK_PROGRESS);

  TXmlFeedRun feed(run, port, settings);
  const int n = static_cast<int>(files.size());
  // Counts from 1 because i goes to the reporter as "i of n". The first false ends the loop, and
  // files not yet reached stay in the drop folder for the next run.
  for (int i = 1; i <= n; ++i)
    if (!feed.ImportFile(files[static_cast<std::size_t>(i - 1)], i, n)) break;
  return RV_TASK_DONE;
}

}  // namespace
}  // namespace rv

// C linkage and default visibility let the host find the function in the shared library by its
// plain name. The caller owns dest and gives its size in maxLen.
extern "C" __attribute__((visibility("default"))) int32_t GetTaskName(char* dest, uint32_t maxLen) {
  rv::Norv_DebugStr("XmlFeed GetTaskName");
  const int32_t result = rv::CopyTaskText(rv::kTaskName, dest, maxLen);
  rv::Norv_DebugStr("XmlFeed GetTaskName Exiting");
  return result;
}

extern "C" __attribute__((visibility("default"))) int32_t GetParameterDescriptions(char* dest, uint32_t maxLen) {
  rv::Norv_DebugStr("XmlFeed GetParameterDescriptions");
  const int32_t result = rv::CopyTaskText(kParamDesc, dest, maxLen);
  rv::Norv_DebugStr("XmlFeed GetParameterDescriptions Exiting");
  return result;
}

// Always answers 0: a failure comes back as an error line.
extern "C" __attribute__((visibility("default"))) int32_t TriggerTask(const char* params, const char* prefs,
                                                                      rv_task_continue_proc continueProc,
                                                                      rv_task_log_proc logProc, void* userData) {
  return rv::RunTaskFrame(params, prefs, continueProc, logProc, userData, RV_TASK_DONE, rv::RunXmlFeed);
}
