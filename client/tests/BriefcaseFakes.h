// A recording briefcase port and recording hosts for the exit options and
// the comparison run: downloads make the briefcase folders as the real
// port does (or fail as told), the comparison answers as told, and every
// call is kept in order.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/BriefcaseCompare.h"
#include "client/BriefcasePort.h"
#include "client/ExitOptions.h"
#include "core/base/RecordLists.h"
#include "core/data/Products.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

namespace fs = std::filesystem;

// A client root with its database and picture folders.
struct TBriefcaseRoot {
  TempFolder Temp{"rvbriefcase"};
  TRVDirs Dirs;
  TBriefcaseRoot() {
    // The root ends in a slash, and names are joined to the folders below without a separator, so
    // DatabaseDir and PictureDir must end in one too.
    Dirs.SetRootDir(Temp.path() + "/root/");
    fs::create_directories(Dirs.DatabaseDir());
    fs::create_directories(Dirs.PictureDir());
  }
  std::string Data(const std::string& name) const { return Dirs.DatabaseDir() + name + ".RV5"; }
  std::string Pictures(const std::string& name) const { return Dirs.PictureDir() + name + ".PC5"; }
  // The files hold placeholder text, not a real database. That is enough for code that looks at
  // folders and names, but nothing that opens Master_General.db can use such a briefcase.
  void MakeBriefcase(const std::string& name) const {
    WriteFileIn(Data(name) + "/Master_General.db", "rows");
    WriteFileIn(Pictures(name) + "/R1.jpg", "picture");
  }
  // The parent folders are made first, so a caller may name a file in a folder that is not there
  // yet; an existing folder is no error.
  static void WriteFileIn(const std::string& file, const std::string& bytes) {
    fs::create_directories(fs::path(file).parent_path());
    WriteFileAtomic(file, bytes);
  }
};

// Answers are set in the public fields before the run and the records are read after it.
// AvailableDatabases and GetDatabaseSizes leave no entry in Calls. The root is held by reference
// and must outlive the port.
class TRecordingBriefcasePort : public TBriefcasePort {
public:
  explicit TRecordingBriefcasePort(const TBriefcaseRoot& root) : root_(root) {}

  std::vector<std::string> Calls;
  std::vector<std::string> Databases;
  // Counted down by DownloadDatabase: with 2, the first two downloads of that name throw and the
  // third succeeds. A name that is not listed counts as 0.
  std::map<std::string, int> FailuresLeft;  // per name: downloads that fail
  std::vector<std::string> ServerFiles;     // listed preference files
  bool FailUserInfo = false, FailUsersFile = false;
  // Runs only after a download that succeeded, so a test can change something between two
  // databases.
  std::function<void()> AfterDownload;
  // The comparison: answers per database, the token returned, conflicts.
  std::map<std::string, int> PrepareAnswer;
  // One answer for every database, unlike PrepareAnswer, which is set by name and falls back to
  // 2000.
  int ExecuteAnswer = 2000;
  // Pads the length to three digits for names of 1 to 99 characters: "Alpha" gives "005Alpha" and
  // a ten-character name starts with "010", each followed by the same 32 hex digits. Tokens
  // therefore differ only by name.
  std::string TokenOf(const std::string& name) const {
    return (name.size() < 10 ? "00" : "0") + std::to_string(name.size()) + name + "0123456789abcdef0123456789ABCDEF";
  }
  std::map<std::string, std::string> TokenFor;  // a token other than TokenOf
  std::map<std::string, int> ConflictsFor;
  // Filled together with ExecutedCounts, so the same index in both belongs to the same SyncExecute
  // call.
  std::vector<std::string> ExecutedTokens;
  std::vector<int> ExecutedCounts;
  // One entry per SyncPrepare, so it also grows for a database whose update is never sent.
  std::vector<std::string> ArchiveCopies;

  void RetrieveUserInfo(TRVUserDef& user) override {
    Calls.push_back("RetrieveUserInfo");
    // Thrown after the call is recorded, so a failed attempt still shows in Calls.
    if (FailUserInfo) throw std::runtime_error("no user");
    user.Name = "clerk";
  }
  void RetrieveFile(const std::string& localFile, const std::string& remoteName) override {
    Calls.push_back("RetrieveFile " + remoteName);
    // Thrown before the write, so a failure leaves no local file.
    if (FailUsersFile) throw std::runtime_error("no file");
    TBriefcaseRoot::WriteFileIn(localFile, "bytes");
  }
  std::vector<std::string> RetrieveFileNames(const std::string& mask) override {
    Calls.push_back("RetrieveFileNames " + mask);
    // The mask is only recorded; the names come back unfiltered.
    return ServerFiles;
  }
  std::vector<std::string> AvailableDatabases() override { return Databases; }
  void GetDatabaseSizes(TRVDatabaseSizeList& list) override {
    // Sizes go by position: 1000, 2000, 3000 and so on. The list must already hold its names, as
    // none are added here.
    for (int i = 0; i < list.Count(); ++i) list.SetDataSize(i, 1000 * (i + 1));
  }
  void DownloadDatabase(const std::string& name, bool withPictures) override {
    Calls.push_back("Download " + name + (withPictures ? " +pictures" : ""));
    if (FailuresLeft[name] > 0) {
      --FailuresLeft[name];
      // A failed download may leave part of its folder behind.
      TBriefcaseRoot::WriteFileIn(root_.Data(name) + "/partial", "x");
      throw std::runtime_error("lost connection getting " + name);
    }
    // Both folders are made even when withPictures is false; the flag shows only in the recorded
    // call.
    root_.MakeBriefcase(name);
    if (AfterDownload) AfterDownload();
  }
  // The first argument works both ways: a briefcase folder comes in and the token goes out, even
  // when the answer is a failure. The conflict list must be given if ConflictsFor names a count
  // above 0.
  int SyncPrepare(std::string& folderOrToken, const TRVClientPort::TSyncLists& lists,
                  const std::string& archiveCopy) override {
    // Taken before the token overwrites the argument. The stem drops the folder and the ending, so
    // ".../Alpha.RV5" becomes "Alpha".
    const std::string name = fs::path(folderOrToken).stem().string();
    Calls.push_back("SyncPrepare " + name);
    ArchiveCopies.push_back(archiveCopy);
    folderOrToken = TokenFor.count(name) ? TokenFor[name] : TokenOf(name);
    for (int i = 0; i < ConflictsFor[name]; ++i) {
      const int index = lists.Conflicts->Add("M" + std::to_string(i), "", "Product " + std::to_string(i));
      // The categories alternate: three conflicts give M0 with none, M1 with "Retail" and M2 with
      // none.
      lists.Conflicts->GetItem(index)->Category = i % 2 ? "Retail" : "";
    }
    return PrepareAnswer.count(name) ? PrepareAnswer[name] : 2000;
  }
  // Only the number of products is kept; the file and quote lists are ignored.
  int SyncExecute(const std::string& token, const TRVProductList& products, const TRVFileList&,
                  const TRVQuoteInfoList&) override {
    Calls.push_back("SyncExecute");
    ExecutedTokens.push_back(token);
    ExecutedCounts.push_back(products.Count());
    return ExecuteAnswer;
  }

private:
  const TBriefcaseRoot& root_;
};

// Dialogs return at once with the answers set in the fields. Progress texts and backups are kept
// apart from Calls, so their place among the dialogs is not recorded.
class TRecordingExitHost : public TExitOptionsHost {
public:
  std::vector<std::string> Calls;  // captions of messages, dialogs in order
  bool ConnectionOk = true, Briefcase = true;
  bool ChecklistOk = true;
  // When filled, it is handed over as it stands, so it needs one entry for each offered database.
  std::vector<bool> Check;  // empty: every offered database
  bool WithPictures = true;
  int Answer = 0;  // the button of every message
  std::vector<std::string> Offered;
  std::vector<std::string> ErrorNames, ErrorMessages;
  std::vector<std::string> Progressed;
  std::function<bool()> Continue = [] { return true; };
  int Backups = 0;

  int ShowMessage(const TClientMessage& message) override {
    Calls.push_back(message.Caption);
    Texts.push_back(message.Text);
    return Answer;
  }
  std::vector<std::string> Texts;
  void LogProcess(const std::string& text) override { Calls.push_back("log " + text); }
  bool SelectConnection(bool& briefcase) override {
    Calls.push_back("SelectConnection");
    // Written even when ConnectionOk is false, so a caller that ignores the result would see a
    // choice.
    briefcase = Briefcase;
    return ConnectionOk;
  }
  bool ChooseDatabases(const TRVDatabaseSizeList& sizes, std::vector<bool>& checked, bool& withPictures) override {
    Calls.push_back("Checklist");
    // Names are added on each call, so a second checklist appends to the first.
    for (int i = 0; i < sizes.Count(); ++i) Offered.push_back(sizes.GetName(i));
    checked = Check.empty() ? std::vector<bool>(sizes.Count(), true) : Check;
    withPictures = WithPictures;
    return ChecklistOk;
  }
  void ShowErrors(const std::string& caption, const std::string&, const std::vector<std::string>& names,
                  const std::vector<std::string>& messages) override {
    Calls.push_back(caption);
    ErrorNames = names;
    ErrorMessages = messages;
  }
  void BeginProgress(const std::string& caption) override { Calls.push_back("progress " + caption); }
  void Progress(const std::string& text, int, int) override { Progressed.push_back(text); }
  bool ContinueFlag() override { return Continue(); }
  void EndProgress() override { Calls.push_back("progress end"); }
  void BackupCurrentDatabase() override { ++Backups; }
};

// Lines holds the latest state the run has shown, replaced as a whole at the start and by each
// ShowLines, so StateOf read after the run gives the final state of a database.
class TRecordingCompareHost : public TCompareHost {
public:
  std::vector<std::string> Calls;
  std::vector<TBriefcaseLine> Lines;
  bool Resolve = true;
  int KeepLocal = -1;  // how many conflicts keep the local version (-1 all)
  std::vector<std::string> ResolvedTokens;
  std::function<bool()> Continue = [] { return true; };

  int ShowMessage(const TClientMessage& message) override {
    Calls.push_back(message.Caption);
    Texts.push_back(message.Text);
    return 0;
  }
  std::vector<std::string> Texts;
  void BeginProgress(const std::vector<TBriefcaseLine>& lines) override {
    Calls.push_back("progress");
    Lines = lines;
  }
  void Progress(const std::string&, int, int, bool) override {}
  void ShowLines(const std::vector<TBriefcaseLine>& lines) override { Lines = lines; }
  bool ContinueFlag() override { return Continue(); }
  void EndProgress() override { Calls.push_back("progress end"); }
  void ClearViewLists() override {}
  TRVClientPort::TSyncLists ViewLists() override { return {}; }
  bool ResolveConflicts(const std::string& database, const std::string& token, const TRVProductList& conflicts,
                        TRVProductList& kept) override {
    Calls.push_back("resolve " + database);
    ResolvedTokens.push_back(token);
    // With three conflicts, KeepLocal 2 copies the first two, -1 copies all three and 5 is held to
    // three by the loop. The copies are made whatever Resolve says.
    const int keep = KeepLocal < 0 ? conflicts.Count() : KeepLocal;
    for (int i = 0; i < keep && i < conflicts.Count(); ++i) kept.AddCopy(*conflicts.GetItem(i));
    return Resolve;
  }
  int StateOf(const std::string& name) const {
    for (const TBriefcaseLine& line : Lines)
      if (line.Name == name) return line.State;
    // Also tells a database that was never listed from one that has a state.
    return -1;
  }
};

}  // namespace rv::test
