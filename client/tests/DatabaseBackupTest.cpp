// Backups of the current database through a port to the real engine: the
// local rotation that spares other databases' backups and writes before it
// deletes, the archive's "RVBK" start, the user's copy in the desktop
// folder of the XDG settings (or BackupPath, or nowhere), the connected
// backup that stays on the server, and a failed write.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "client/ClientLogEvents.h"
#include "client/DatabaseBackup.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/clientport/tests/MasterSheetLoader.h"
#include "engine/system/EntryPoints.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Thirty-two hexadecimal digits, the length a backup's name needs. The tests cut pieces from it to
// build ids that are too short or end in another character.
constexpr char kHex[] = "0123456789ABCDEF0123456789ABCDEF";

// HOME and the XDG settings inside the test's folder for the test's time.
class TUserFolders {
public:
  // The old values are read in the initialisers, before the body overwrites the variables; reading
  // them later would make the destructor restore the test's own folders.
  explicit TUserFolders(const std::string& folder) : home_(Saved("HOME")), config_(Saved("XDG_CONFIG_HOME")) {
    fs::create_directories(folder + "/home");
    fs::create_directories(folder + "/config");
    ::setenv("HOME", (folder + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    configFolder_ = folder + "/config";
  }
  ~TUserFolders() {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
  }
  void SetDesktop(const std::string& desktop) {
    fs::create_directories(desktop);
    // The file has to lie directly in the folder XDG_CONFIG_HOME names, where the XDG user folders
    // are looked up.
    WriteFileAtomic(configFolder_ + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop + "\"\n");
  }

private:
  static std::pair<bool, std::string> Saved(const char* name) {
    // The value is copied into a string at once, since a later setenv may invalidate the pointer.
    // The flag tells an unset variable from an empty one, so that Restore can unset it again.
    const char* value = ::getenv(name);
    return {value != nullptr, value ? value : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& saved) {
    if (saved.first)
      ::setenv(name, saved.second.c_str(), 1);
    else
      ::unsetenv(name);
  }
  std::pair<bool, std::string> home_, config_;
  std::string configFolder_;
};

// Offers two ports on the same server data: remote_ talks to the running engine server, while
// local_ calls the linked engine directly. Both work with server_'s preferences, so Backups() is
// the folder in which a local backup appears and a connected one must not.
class DatabaseBackupTest : public ::testing::Test {
protected:
  void SetUp() override {
    remote_ = server_.LoggedOnPort("boss", "pw2");
    // "Main_Old" starts with "Main_", so a rotation that compared only the beginning of file names
    // would take its backups for those of Main.
    for (const char* name : {"Main", "Main_Old"}) ASSERT_EQ(remote_->CreateDatabase(name), RESULT_OK);
    local_.Prefs = &server_.ClientPrefs;
    local_.LocalEngine = LinkedEngine;
    local_.SetIsRemote(false);
    local_.SetUserName("boss");
    local_.InstanceID = "port-local";
    bool admin = false;
    ASSERT_EQ(local_.Logon("pw2", admin), RESULT_OK);
    log_.Dirs = &server_.ClientPrefs.Dirs;
  }
  // Runs before the members are destroyed, so server_ and the preferences local_ points to still
  // exist when the port leaves local mode.
  void TearDown() override { local_.SetIsRemote(true); }

  std::string Backups() const { return server_.ClientPrefs.Dirs.GetBackupsDir(); }
  // An old backup whose file date lies age minutes back.
  std::string OldBackup(const std::string& database, int index, int age) {
    fs::create_directories(Backups());
    // The first 31 digits are shared and index picks the last: 0 gives "A", 4 gives "E". An index
    // above 5 would leave the hexadecimal digits, and the file would no longer count as a backup.
    const std::string file = Backups() + database + "_" + std::string(kHex).substr(0, 31) + char('A' + index) + ".rvz";
    WriteFileAtomic(file, "old " + std::to_string(index));
    // Set after the write, which would otherwise stamp the file with the current time and make all
    // the backups equally new.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(age));
    return file;
  }
  // Keeps the order ListBackups returns, which the rotation test expects to be newest first.
  Names Listed(const std::string& database) {
    Names names;
    for (const std::string& path : ListBackups(Backups(), database)) names.push_back(fs::path(path).filename().string());
    return names;
  }
  TBackupJob Job(TRVAdminClientPort& port, const std::string& database = "Main", bool quiet = false) {
    return {&port, &server_.ClientPrefs, database, quiet, &log_};
  }
  static int Cmp(const std::string& a, const std::string& b) {
    // The exit code of cmp is 0 only for identical bytes; a missing file also gives another value,
    // so a comparison with 0 covers existence too.
    return test::RunCommand("cmp -s " + test::ShellQuote(a) + " " + test::ShellQuote(b)).exitCode;
  }

  test::TMasterSheetLoader loader_;
  test::TEngineServer server_;
  std::unique_ptr<TRVClientPort> remote_;
  TRVClientPort local_;
  TClientLogEvents log_;
  test::TempFolder user_{"rv_backupuser_"};
};

TEST(BackupNames, OnlyTheDatabaseNameAndAGuidMakeABackupOfIt) {
  // The second row shows that case is ignored in the name, the digits and the extension. The row
  // ending in "G" has the full 32 characters and fails only because G is not a hexadecimal digit.
  struct TCase {
    std::string File;
    bool Counts;
  } cases[] = {
      {std::string("Main_") + kHex + ".rvz", true},
      {std::string("main_") + std::string(kHex).substr(0, 16) + "abcdef0123456789.RVZ", true},
      {std::string("Main_Old_") + kHex + ".rvz", false},
      {std::string("Main_") + std::string(kHex).substr(1) + ".rvz", false},  // 31 digits
      {std::string("Main_") + std::string(kHex).substr(1) + "G.rvz", false},
      {std::string("Main-") + kHex + ".rvz", false},
      {std::string("Main_") + kHex + ".zip", false},
      {"Main.rvz", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsBackupFileOf(c.File, "Main"), c.Counts) << c.File;
  // Without a database name nothing matches, even though an underscore and a full id follow the
  // pattern.
  EXPECT_FALSE(IsBackupFileOf(std::string("_") + kHex + ".rvz", ""));
}

TEST_F(DatabaseBackupTest, ALocalBackupKeepsTheNewestOfItsDatabaseAndCopiesItToTheDesktop) {
  TUserFolders folders(user_.path());
  const std::string desktop = user_.path() + "/Schreibtisch";
  folders.SetDesktop(desktop);
  // The expected lists below are worked out for a count of three, so a changed default should stop
  // the test here.
  ASSERT_EQ(server_.ClientPrefs.ClientPrefs.BackupCount, 3);
  server_.ClientPrefs.ClientPrefs.BackupPath.clear();
  Names old;
  // Ages run from 10 to 14 minutes, which makes old[0] the newest and old[4] the oldest; old[3]
  // and old[4] are the ones to go.
  for (int i = 0; i < 5; ++i) old.push_back(fs::path(OldBackup("Main", i, 10 + i)).filename().string());
  // Older than each backup of Main, so they would be the first to be deleted if the rotation
  // counted them.
  const std::string others[] = {OldBackup("Main_Old", 0, 100), OldBackup("Main_Old", 1, 200)};
  WriteFileAtomic(Backups() + "Main_notes.rvz", "not a backup");

  const TBackupOutcome outcome = BackupDatabase(Job(local_));
  ASSERT_TRUE(outcome.Written) << outcome.Error.Text;
  EXPECT_TRUE(outcome.Error.Caption.empty());
  // Backups() ends in a slash, and parent_path of such a path is the folder itself, not the one
  // above it.
  EXPECT_EQ(fs::path(outcome.BackupFile).parent_path(), fs::path(Backups()).parent_path());
  EXPECT_TRUE(IsBackupFileOf(fs::path(outcome.BackupFile).filename().string(), "Main"));

  // The new one and the three newest old ones; the other databases' and the
  // file of another pattern survive.
  EXPECT_EQ(Listed("Main"), (Names{fs::path(outcome.BackupFile).filename().string(), old[0], old[1], old[2]}));
  for (const std::string& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  EXPECT_EQ(Listed("Main_Old").size(), 2u);
  EXPECT_TRUE(fs::exists(Backups() + "Main_notes.rvz"));

  const auto rvbk = test::RunCommand(
      "/usr/bin/python3 -c \"import sys; sys.exit(0 if open(sys.argv[1], 'rb').read(4) == b'RVBK' else 1)\" " +
      test::ShellQuote(outcome.BackupFile));
  EXPECT_EQ(rvbk.exitCode, 0) << rvbk.output;

  const std::string copy = desktop + "/Ravlen Enterprise Backups/Main.rvz";
  EXPECT_EQ(outcome.UserCopy, copy);
  EXPECT_EQ(Cmp(outcome.BackupFile, copy), 0);

  // A second backup replaces the user's copy and still keeps four.
  const TBackupOutcome second = BackupDatabase(Job(local_));
  ASSERT_TRUE(second.Written);
  // The first backup now counts among the three old ones kept, so old[2] drops out: one new plus
  // three old makes four.
  EXPECT_EQ(Listed("Main").size(), 4u);
  EXPECT_EQ(Listed("Main").front(), fs::path(second.BackupFile).filename().string());
  EXPECT_EQ(Cmp(second.BackupFile, copy), 0);
}

TEST_F(DatabaseBackupTest, TheUsersCopyGoesToBackupPathElseDesktopElseDocumentsElseNowhere) {
  const TUserFolders folders(user_.path());
  const std::string home = user_.path() + "/home";
  const std::string chosen = user_.path() + "/chosen";
  fs::create_directories(chosen);
  struct TCase {
    const char* Name;
    std::string BackupPath;
    bool Desktop, Documents;
    std::string Expected;
  } cases[] = {
      {"nothing at all", "", false, false, ""},
      {"documents only", "", false, true, home + "/Documents/Ravlen Enterprise Backups/"},
      {"desktop first", "", true, true, home + "/Desktop/Ravlen Enterprise Backups/"},
      {"BackupPath", chosen, true, true, chosen + "/Ravlen Enterprise Backups/"},
      {"BackupPath with its slash", chosen + "/", false, false, chosen + "/Ravlen Enterprise Backups/"},
      {"a BackupPath that is gone", user_.path() + "/gone", false, true,
       home + "/Documents/Ravlen Enterprise Backups/"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts without either folder; a Desktop left from the case before would win over
    // Documents and hide the fallback.
    fs::remove_all(home + "/Desktop");
    fs::remove_all(home + "/Documents");
    if (c.Desktop) fs::create_directories(home + "/Desktop");
    if (c.Documents) fs::create_directories(home + "/Documents");
    EXPECT_EQ(UserBackupFolder(c.BackupPath), c.Expected);
  }

  // Without a folder the backup is made, the copy skipped and logged.
  fs::remove_all(home + "/Desktop");
  fs::remove_all(home + "/Documents");
  server_.ClientPrefs.ClientPrefs.BackupPath.clear();
  const TBackupOutcome outcome = BackupDatabase(Job(local_));
  EXPECT_TRUE(outcome.Written);
  EXPECT_TRUE(outcome.UserCopy.empty());
  EXPECT_TRUE(fs::exists(outcome.BackupFile));
  EXPECT_NE(std::find_if(log_.Lines.begin(), log_.Lines.end(),
                         [](const std::string& line) { return line.find("the copy was skipped") != std::string::npos; }),
            log_.Lines.end());
}

TEST_F(DatabaseBackupTest, AConnectedBackupStaysOnTheServer) {
  const TUserFolders folders(user_.path());
  const TBackupOutcome outcome = BackupDatabase(Job(*remote_));
  EXPECT_TRUE(outcome.Written) << outcome.Error.Text;
  // The client gets no path for a connected backup, so success has to be read from Written and not
  // from BackupFile.
  EXPECT_TRUE(outcome.BackupFile.empty());
  EXPECT_TRUE(outcome.UserCopy.empty());
  EXPECT_FALSE(fs::exists(Backups())) << "nothing is written on the client";
}

TEST_F(DatabaseBackupTest, AFailedWriteCostsNoOldBackupAndIsShownUnlessQuiet) {
  const TUserFolders folders(user_.path());
  // SetUp creates no database "Gone", so its backup fails. Five old files exceed the count of
  // three, so a rotation that ran before the write would show as missing files.
  for (int i = 0; i < 5; ++i) OldBackup("Gone", i, 10 + i);
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "shown");
    const TBackupOutcome outcome = BackupDatabase(Job(local_, "Gone", quiet));
    EXPECT_FALSE(outcome.Written);
    EXPECT_EQ(Listed("Gone").size(), 5u);
    if (quiet) {
      EXPECT_TRUE(outcome.Error.Caption.empty());
    } else {
      EXPECT_EQ(outcome.Error.Caption, "Error Saving Backup");
      EXPECT_EQ(outcome.Error.Text.rfind("<fs9>Could not save database file<Bfs9>", 0), 0u) << outcome.Error.Text;
      EXPECT_NE(outcome.Error.Text.find("<><fs8>Current database was not backed up."), std::string::npos);
    }
  }
}

// The refusal names the database: its text is shown, never read as the
// dialog's mark-up.
TEST_F(DatabaseBackupTest, AFailureMessageIsShownAsText) {
  const TUserFolders folders(user_.path());
  const TBackupOutcome outcome = BackupDatabase(Job(local_, "../No<Bfs20>Such"));
  ASSERT_FALSE(outcome.Written);
  // Finding "Such" proves that the name reached the message; otherwise the next check would also
  // pass on a text that left the name out.
  EXPECT_NE(outcome.Error.Text.find("Such"), std::string::npos) << outcome.Error.Text;
  EXPECT_EQ(outcome.Error.Text.find("<Bfs20>"), std::string::npos) << outcome.Error.Text;
}

}  // namespace
}  // namespace rv
