/*
 * Sends backup, restore, duplicate, rename, repair and size requests to a serving engine and
 * checks the results from outside it: archives through a separate Python reader, tables through
 * the SQLite shell, folders through the file system. The fixture gives every test the same start,
 * with boss logged on to Alpha, three products and one picture, and its helpers pack the request
 * bodies that boss sends. Besides the answer, the tests look at what a request leaves behind,
 * above all after a failure: half-made folders, locks, and sessions that must go on working.
 */
#include "EngineRequestFixture.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "core/base/RecordLists.h"
#include "core/codec/RVCompression.h"
#include "engine/core/EngineMaintenance.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// The path comes from RV_SOURCE_DIR when that is set. Otherwise it is built from this source's
// path as the compiler saw it, which helps only where that path still resolves when the test runs.
std::string ArchiveReader() {
  if (const char* top = std::getenv("RV_SOURCE_DIR"))
    return (fs::path(top) / "core/codec/tests/archive_check.py").string();
  return (fs::path(__FILE__).parent_path() / "../../../core/codec/tests/archive_check.py").string();
}

// One archive entry as the Python reader reports it, with Bytes holding the content after
// decryption and unpacking.
struct TEntry {
  std::string Name;
  int Method = 0;
  bool Encrypted = false;
  std::string Bytes;
};

}  // namespace

// Adds to the request fixture a filled Alpha and one helper per request layout. The field order in
// those helpers is the wire order, so they change together with the engine's handlers.
class EngineMaintenanceTest : public EngineRequestFixture {
protected:
  // The base set-up and StartServing come first because the log-on and the product save need a
  // running engine. The picture is written straight to disk; its 300 bytes are the size the later
  // tests expect.
  void SetUp() override {
    EngineRequestFixture::SetUp();
    StartServing();
    boss_ = OnDatabase("boss", "pw2", "Alpha");
    SaveProducts("Alpha", 3);
    fs::create_directories(Pictures("Alpha"));
    WriteFileAtomic(Pictures("Alpha") + "/A0-.jpg", std::string(300, 'p'));
  }

  std::string Pictures(const std::string& name) const { return engine_->PictureFolder() + name + ".PC5"; }

  // Works through a session of its own, kept apart from boss_ by the 40, and logs it off at the
  // end so that boss_ stays as it was.
  void SaveProducts(const std::string& database, int count, const std::string& prefix = "A") {
    const TRVUserID id = OnDatabase("boss", "pw2", database, 40);
    TRVUserPtr user;
    ASSERT_EQ(engine_->GetUser(id, user), RESULT_OK);
    TRVProductDataGrid grid;
    grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
    const int carton = grid.AddColumn("Master_Packing", "Carton", dtString);
    // AddKeyRow returns the row that SetCell fills. With a count of 3 and prefix A the keys are
    // A0, A1 and A2, which later tests load by name.
    for (int i = 0; i < count; ++i) grid.SetCell(carton, grid.AddKeyRow(prefix + std::to_string(i), "", false), "Box");
    // IsResultCode accepts more than RESULT_OK, so a save that answers with another non-error code
    // passes too.
    ASSERT_TRUE(IsResultCode(user->SaveProducts(true, grid, false, false, true, false)));
    ASSERT_EQ(engine_->Logoff(id), RESULT_OK);
  }

  // Counts through the SQLite shell on the database file, not through the engine, and returns the
  // digits as text; hence the comparisons with "3".
  std::string Count(const std::string& database, const std::string& table) const {
    return test::TrimLineBreaks(Shell(database, "SELECT COUNT(*) FROM " + table + ";"));
  }

  // The archive read by the independent reader: every entry's name, method
  // and bytes (decrypted and unpacked), each checked against its CRC-32.
  std::vector<TEntry> ReadArchive(const std::string& file, const std::string& password = "") {
    const std::string out = root_ + "/read";
    // The reader's output files are numbered from 0 in every run, so leftovers of an earlier
    // archive could be taken for entries of this one.
    fs::remove_all(out);
    fs::create_directories(out);
    const auto r = test::RunCommand("/usr/bin/python3 " + test::ShellQuote(ArchiveReader()) + " " +
                                    test::ShellQuote(file) + " " + test::ShellQuote(out) +
                                    (password.empty() ? "" : " " + test::ShellQuote(password)));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<TEntry> entries;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::istringstream parts(line);
      for (std::string p; std::getline(parts, p, '\t');) f.push_back(p);
      // An entry line has at least eight tab-separated fields, with the name in field 0, the
      // method in 1 and the encryption flag in 7. Shorter lines are other output and take no
      // number.
      if (f.size() < 8) continue;
      // The size is read before the entry is added, so the first entry takes its bytes from file 0
      // and the second from file 1.
      TEntry e{f[0], std::stoi(f[1]), f[7] != "0", ReadWholeFile(out + "/" + std::to_string(entries.size()))};
      entries.push_back(std::move(e));
    }
    return entries;
  }

  // The tables of a table file held in bytes.
  std::string TablesOf(const std::string& bytes) {
    const std::string folder = root_ + "/snapshot";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteFileAtomic(folder + "/x.sqlite", bytes);
    return test::TrimLineBreaks(db::RunSqliteShell(
        folder + "/x.sqlite", "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = "
                              "'table' AND name NOT LIKE 'sqlite%' ORDER BY name);"));
  }

  // Mode 1 returns the archive in the reply; mode 0 leaves it in the server's Backups folder and
  // the reply empty. In options, 2 takes all tables and 4 takes the pictures, so 6 takes both and
  // 0 just the master tables with _rvtables.
  std::unique_ptr<TAnswer> Backup(const std::string& name, std::uint8_t mode, const std::string& password,
                                  std::uint8_t options) {
    return Send(boss_, REQUEST_BACKUP_DATABASE, [&](TStream& s) {
      Norv_WritePackedStr(name, s);
      s.WriteU8(mode);
      Norv_WritePackedStr(password, s);
      s.WriteU8(options);
    });
  }

  // The leading 1 says that the archive itself follows in the request, after the name and
  // password. A leading 0 is the other form, where a file on the server is named instead.
  std::unique_ptr<TAnswer> RestoreBytes(const std::string& name, const std::string& password,
                                        const std::string& bytes) {
    return Send(boss_, REQUEST_RESTORE_DATABASE, [&](TStream& s) {
      s.WriteU8(1);
      Norv_WritePackedStr(name, s);
      Norv_WritePackedStr(password, s);
      s.WriteBytes(bytes);
    });
  }

  // Duplicate and rename share this body, source before target, so the code alone decides what
  // happens to the source.
  std::unique_ptr<TAnswer> Pair(std::uint16_t code, const std::string& source, const std::string& target) {
    return Send(boss_, code, [&](TStream& s) {
      Norv_WritePackedStr(source, s);
      Norv_WritePackedStr(target, s);
    });
  }

  // Logged on with Alpha open throughout, so it is also the session that must survive the locks
  // and renames it asks for.
  TRVUserID boss_;
};

TEST_F(EngineMaintenanceTest, BackupOptionsDecideTheEntries) {
  struct TCase {
    std::uint8_t options;
    bool allTables, pictures;
  };
  for (const TCase c : {TCase{0, false, false}, TCase{2, true, false}, TCase{6, true, true}, TCase{4, false, true}}) {
    SCOPED_TRACE(int(c.options));
    // Each backup adds one row to RVCheckouts whatever the options, and the rows build up over the
    // four rounds, so the count is compared with the one just before.
    const std::string before = Count("Alpha", "RVCheckouts");
    const auto answer = Backup("Alpha", 1, "", c.options);
    ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
    EXPECT_EQ(std::stoi(Count("Alpha", "RVCheckouts")), std::stoi(before) + 1);
    WriteFileAtomic(root_ + "/stream.rvz", answer->Reply.Bytes());
    const std::vector<TEntry> entries = ReadArchive(root_ + "/stream.rvz");
    // The tables always come first and the picture, if asked for, second; the checks below rely on
    // that order.
    ASSERT_EQ(entries.size(), c.pictures ? 2u : 1u);
    EXPECT_EQ(entries[0].Name, "Alpha.RV5\\Tables.sqlite");
    EXPECT_EQ(entries[0].Method, kMethodRLEZlib);
    const std::string tables = TablesOf(entries[0].Bytes);
    const std::string master =
        "Master_Categories,Master_Companies,Master_Contacts,Master_General,Master_Packing,Master_Rates";
    // Names sort by character code, where the underscore follows the capital letters, so _rvtables
    // ends both lists.
    EXPECT_EQ(tables, c.allTables ? master + ",RVCheckouts,RVVersions,Sheet_History,_rvtables" : master + ",_rvtables");
    if (c.pictures) {
      EXPECT_EQ(entries[1].Name, "Alpha.PC5\\A0-.jpg");
      // The picture is stored as it is, while the tables are packed.
      EXPECT_EQ(entries[1].Method, kMethodStored);
      EXPECT_EQ(entries[1].Bytes, std::string(300, 'p'));
    }
  }
  // Nothing stays behind in the backups folder for a reply.
  EXPECT_TRUE(fs::is_empty(engine_->AdminFolder() + "Backups"));
}

TEST_F(EngineMaintenanceTest, BackupToTheServerIsEncipheredAndNeverTracesThePassword) {
  std::vector<std::string> trace;
  std::mutex traceMutex;
  std::unique_ptr<TAnswer> answer;
  {
    // The capture lives just for the backup. Its callback takes the mutex because trace lines may
    // arrive from other threads, and once the block ends the list can be read without it.
    TTraceCapture capture([&](std::string_view line) {
      std::lock_guard guard(traceMutex);
      trace.emplace_back(line);
    });
    answer = Backup("Alpha", 0, "Sesame-42", 6);
  }
  ASSERT_EQ(answer->Result, RESULT_OK);
  EXPECT_EQ(answer->Reply.Size(), 0);
  for (const std::string& line : trace) EXPECT_EQ(line.find("Sesame-42"), std::string::npos) << line;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(engine_->AdminFolder() + "Backups")) files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("/Alpha_20"), std::string::npos) << files[0];
  const std::vector<TEntry> entries = ReadArchive(files[0], "Sesame-42");
  ASSERT_EQ(entries.size(), 2u);
  // The password must cover the picture as well as the tables.
  EXPECT_TRUE(entries[0].Encrypted && entries[1].Encrypted);
  EXPECT_EQ(entries[1].Bytes, std::string(300, 'p'));

  // Restored under a new name with the wrong password: nothing at all.
  const std::string bytes = ReadWholeFile(files[0]);
  // The wrong password differs from the right one in the case of its first letter alone.
  const auto wrong = RestoreBytes("Copy", "sesame-42", bytes);
  EXPECT_EQ(wrong->Result, ERROR_GENERICERROR);
  EXPECT_FALSE(fs::exists(Dbs() + "Copy.RV5"));
  EXPECT_FALSE(fs::exists(Pictures("Copy")));
  // With the right one, the copy holds the products.
  const auto right = RestoreBytes("Copy", "Sesame-42", bytes);
  ASSERT_EQ(right->Result, RESULT_OK) << right->Reply.Bytes();
  EXPECT_EQ(right->Reply.Size(), 0);
  EXPECT_EQ(Count("Copy", "Master_General"), "3");
  EXPECT_TRUE(fs::exists(Pictures("Copy") + "/A0-.jpg"));
  // Restoring also gives clerk access to the new database, although boss asked for it.
  EXPECT_EQ(engine_->UserDefs().CheckDatabaseAccess("clerk", "Copy"), RESULT_OK);
  // Password and archive are both good here, so the refusal comes from the name: "copy" and "Copy"
  // count as the same database.
  EXPECT_EQ(RestoreBytes("copy", "Sesame-42", bytes)->Result, ERROR_DATABASE_EXISTS);
}

// Other connections keep committing batches of ten rows while the backup
// runs: the snapshot is sound and holds whole batches only.
TEST_F(EngineMaintenanceTest, BackupWhileOthersWriteIsConsistent) {
  {
    // The table is made over a separate connection, in a block that closes it before the writers
    // start.
    db::Database setup(Dbs() + "Alpha.RV5");
    setup.Open();
    setup.Write([&] { setup.Execute("CREATE TABLE Master_Load (n INTEGER, pad TEXT)", {}, {}); });
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&] {
      // Each writer has its own connection to the same file, so the backup competes with real
      // outside writers and not with the engine's own sessions.
      db::Database d(Dbs() + "Alpha.RV5");
      while (!stop) {
        try {
          // Opening can meet a busy file too; it is tried again like a batch.
          if (!d.Active()) d.Open();
          // Write commits the ten inserts together or not at all, which is what lets the row count
          // reveal a torn snapshot.
          d.Write([&] {
            for (int i = 0; i < 10; ++i)
              d.Execute("INSERT INTO Master_Load VALUES (?, ?)",
                        {db::Value::Integer(i), db::Value::Text(std::string(500, 'x'))}, {});
          });
        } catch (const db::EDbError&) {
          // A busy database drops the batch whole; the next one follows.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  // Gives the writers time to commit some batches before the first snapshot, which must not be
  // empty.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::string> snapshots;
  for (int i = 0; i < 3; ++i) {
    const auto answer = Backup("Alpha", 1, "", 2);
    ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
    snapshots.push_back(answer->Reply.Bytes());
  }
  // The writers use stop by reference and loop until it is set, so it is set before the joins. The
  // snapshots are checked afterwards, when nothing competes for the machine.
  stop = true;
  for (auto& t : writers) t.join();
  for (const std::string& archive : snapshots) {
    WriteFileAtomic(root_ + "/stream.rvz", archive);
    const auto entries = ReadArchive(root_ + "/stream.rvz");
    ASSERT_EQ(entries.size(), 1u);
    WriteFileAtomic(root_ + "/snap.sqlite", entries[0].Bytes);
    EXPECT_EQ(test::TrimLineBreaks(db::RunSqliteShell(root_ + "/snap.sqlite", "PRAGMA integrity_check;")), "ok");
    const int rows = std::stoi(db::RunSqliteShell(root_ + "/snap.sqlite", "SELECT COUNT(*) FROM Master_Load;"));
    // Zero rows would also pass the remainder check below, so they are ruled out first.
    EXPECT_GT(rows, 0);
    // A snapshot that caught seven inserts of a fourth batch would hold 37 rows and leave a
    // remainder of 7.
    EXPECT_EQ(rows % 10, 0);
  }
}

// Entries go by the last part of their name: .dat files to the data folder, .jpg files to the
// picture folder, and any directory part is dropped. An entry whose last part is ".." or "." can't
// be a file; it is skipped and listed in the reply while the rest is restored.
TEST_F(EngineMaintenanceTest, RestoreSortsEntriesByBaseName) {
  // An archive made here, whose names are then given the forms a foreign
  // archive may hold (same lengths, so only the directory changes).
  const std::string src = root_ + "/src";
  for (const char* f : {"Photo.JPG", "Master_General.dat", "Zz/up.dat", "Q1", "@", "Zz/deep.jpg"}) {
    fs::create_directories(fs::path(src + "/" + f).parent_path());
    WriteFileAtomic(src + "/" + f, std::string("bytes of ") + f);
  }
  TRVCompression archive;
  archive.OpenFile(root_ + "/made.rvz", kArchiveWrite);
  for (const char* f : {"Photo.JPG", "Master_General.dat", "Zz/up.dat", "Q1", "@", "Zz/deep.jpg"})
    archive.CompressFile(src + "/" + f, src, "", kMethodRLEZlib);
  archive.CloseFile();
  std::string bytes = ReadWholeFile(root_ + "/made.rvz");
  const auto patch = [&](const std::string& from, const std::string& to) {
    // Searching from the end finds the name in the directory, which follows the entries
    // themselves.
    const std::size_t at = bytes.rfind(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
  };
  patch(std::string("\x09\x00Zz\\up.dat", 11), std::string("\x09\x00..\\up.dat", 11));
  patch(std::string("\x0b\x00Zz\\deep.jpg", 13), std::string("\x0b\x00/a\\deep.jpg", 13));
  patch(std::string("\x02\x00Q1", 4), std::string("\x02\x00..", 4));
  patch(std::string("\x01\x00@", 3), std::string("\x01\x00.", 3));

  const auto answer = RestoreBytes("Gamma", "", bytes);
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  const std::string lines = answer->Reply.Bytes();
  EXPECT_NE(lines.find(".. "), std::string::npos) << lines;
  EXPECT_NE(lines.find("\r\n. "), std::string::npos) << lines;
  // One line for each of the two skipped entries, ".." and ".", and none for the four that were
  // restored.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  const std::string data = Dbs() + "Gamma.RV5/";
  EXPECT_EQ(ReadWholeFile(data + "Master_General.dat"), "bytes of Master_General.dat");
  EXPECT_EQ(ReadWholeFile(data + "up.dat"), "bytes of Zz/up.dat");
  EXPECT_EQ(ReadWholeFile(Pictures("Gamma") + "/Photo.JPG"), "bytes of Photo.JPG");
  EXPECT_EQ(ReadWholeFile(Pictures("Gamma") + "/deep.jpg"), "bytes of Zz/deep.jpg");
  EXPECT_FALSE(fs::exists(Dbs() + "up.dat"));
  EXPECT_FALSE(fs::exists(root_ + "/up.dat"));
  // The restore must not leave its working folder among the databases.
  for (const auto& e : fs::directory_iterator(Dbs()))
    EXPECT_EQ(e.path().filename().string().find("~restore"), std::string::npos);
  EXPECT_EQ(engine_->CheckNamedDatabase(boss_, "Gamma"), RESULT_OK);
}

TEST_F(EngineMaintenanceTest, RestoreRefusals) {
  // The form with a leading 0: after the name and password comes the path of an archive on the
  // server.
  const auto fromFile = [&](const std::string& name, const std::string& file) {
    return Send(boss_, REQUEST_RESTORE_DATABASE, [&](TStream& s) {
      s.WriteU8(0);
      Norv_WritePackedStr(name, s);
      Norv_WritePackedStr("", s);
      Norv_WritePackedStr(file, s);
    });
  };
  const auto backup = Backup("Alpha", 0, "", 2);
  ASSERT_EQ(backup->Result, RESULT_OK);
  EXPECT_EQ(RestoreBytes("Gamma", "", "")->Result, ERROR_INVALID_ITEM);
  // A missing file, a path that climbs out with .. and a path outside RVSYSTEM all get the same
  // answer.
  EXPECT_EQ(fromFile("Gamma", "RVSYSTEM\\Admin\\Backups\\none.rvz")->Result, ERROR_INVALIDFILENAME);
  EXPECT_EQ(fromFile("Gamma", "RVSYSTEM\\..\\outside.rvz")->Result, ERROR_INVALIDFILENAME);
  EXPECT_EQ(fromFile("Gamma", "/etc/hostname")->Result, ERROR_INVALIDFILENAME);
  // The bytes are no complete archive either, so this answer shows that the bad database name is
  // reported first.
  EXPECT_EQ(RestoreBytes("../Gamma", "", "RVBK")->Result, ERROR_INVALID_DATABASENAME);
  EXPECT_EQ(RestoreBytes("Gamma", "", "RVBK damaged")->Result, ERROR_GENERICERROR);
  EXPECT_FALSE(fs::exists(Dbs() + "Gamma.RV5"));
  // The archive on the server, named as the backup answered it.
  std::string file;
  // This test made a single backup, so the name left in file after the loop is that archive's.
  for (const auto& e : fs::directory_iterator(engine_->AdminFolder() + "Backups")) file = e.path().filename().string();
  const auto restored = fromFile("Gamma", "RVSYSTEM\\Admin\\Backups\\" + file);
  ASSERT_EQ(restored->Result, RESULT_OK) << restored->Reply.Bytes();
  EXPECT_EQ(Count("Gamma", "Master_General"), "3");
  EXPECT_EQ(fromFile("Alpha", "RVSYSTEM\\Admin\\Backups\\" + file)->Result, ERROR_DATABASE_EXISTS);
}

TEST_F(EngineMaintenanceTest, DuplicateCopiesAndNeverTouchesAnExistingTarget) {
  // Gives Beta content unlike Alpha's, so a copy over it would change the bytes compared below.
  SaveProducts("Beta", 2, "B");
  const std::string betaBefore = ReadWholeFile(DbFile("Beta"));
  // The target differs from Beta in case alone and still counts as existing.
  EXPECT_EQ(Pair(REQUEST_DUPLICATE_DATABASE, "Alpha", "beta")->Result, ERROR_DATABASE_EXISTS);
  EXPECT_EQ(ReadWholeFile(DbFile("Beta")), betaBefore);
  EXPECT_EQ(Pair(REQUEST_DUPLICATE_DATABASE, "Nope", "Gamma")->Result, ERROR_INVALID_DATABASE);
  EXPECT_EQ(Pair(REQUEST_DUPLICATE_DATABASE, "Alpha", "../Gamma")->Result, ERROR_INVALID_DATABASENAME);

  const auto answer = Pair(REQUEST_DUPLICATE_DATABASE, "Alpha", "Gamma");
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  EXPECT_EQ(Count("Gamma", "Master_General"), "3");
  EXPECT_EQ(ReadWholeFile(Pictures("Gamma") + "/A0-.jpg"), std::string(300, 'p'));
  EXPECT_EQ(engine_->UserDefs().CheckDatabaseAccess("clerk", "Gamma"), RESULT_OK);
  // Alpha is unlocked again and the caller's session on it works.
  TRVUserPtr user;
  ASSERT_EQ(engine_->GetUser(boss_, user), RESULT_OK);
  EXPECT_EQ(user->DatabaseStatus, dbsEnabled);
  TRVProductDataGrid grid;
  grid.AddKeyRow("A1", "", false);
  EXPECT_EQ(user->LoadProducts(true, grid, false, false), RESULT_OK);
}

// The pictures fail to copy, so the new data folder has to go again. The picture folder of Gamma
// stays, because it was there before the request and is not the duplicate's to remove.
TEST_F(EngineMaintenanceTest, DuplicateThatFailsRemovesWhatItMade) {
  // A picture file that cannot be copied: a folder where its copy goes.
  fs::create_directories(Pictures("Alpha") + "/sub");
  fs::create_directories(Pictures("Gamma") + "/A0-.jpg");
  const auto answer = Pair(REQUEST_DUPLICATE_DATABASE, "Alpha", "Gamma");
  EXPECT_EQ(answer->Result, ERROR_GENERICERROR);
  EXPECT_NE(answer->Reply.Bytes().find("copying the pictures failed"), std::string::npos);
  EXPECT_FALSE(fs::exists(Dbs() + "Gamma.RV5"));
  EXPECT_TRUE(fs::exists(Pictures("Gamma") + "/A0-.jpg"));  // it was there before
  // The list is read afresh so that the lookup reflects what is on disk now.
  engine_->Databases().RefreshAvailable();
  EXPECT_EQ(engine_->Databases().IndexOfName("Gamma"), -1);
  EXPECT_EQ(Count("Alpha", "Master_General"), "3");
}

TEST_F(EngineMaintenanceTest, RenameMovesFoldersAndSessions) {
  // A second user on Alpha who didn't ask for the rename; this session has to follow to Delta just
  // as the caller's does.
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "Alpha", 2);
  const auto answer = Pair(REQUEST_RENAME_DATABASE, "Alpha", "Delta");
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  EXPECT_FALSE(fs::exists(Dbs() + "Alpha.RV5"));
  EXPECT_FALSE(fs::exists(Pictures("Alpha")));
  EXPECT_EQ(ReadWholeFile(Pictures("Delta") + "/A0-.jpg"), std::string(300, 'p'));
  EXPECT_EQ(Count("Delta", "Master_General"), "3");
  for (const TRVUserID& id : {boss_, clerk}) {
    TRVUserPtr user;
    ASSERT_EQ(engine_->GetUser(id, user), RESULT_OK);
    EXPECT_TRUE(SameText(user->GetDatabaseName(), "Delta"));
    EXPECT_EQ(user->DatabaseStatus, dbsEnabled);
    TRVProductDataGrid grid;
    grid.AddColumn("Master_Packing", "Carton", dtString);
    grid.AddKeyRow("A2", "", false);
    ASSERT_EQ(user->LoadProducts(true, grid, false, false), RESULT_OK);
    // The grid has a single row, so 2 is the column: the first one added by AddColumn comes after
    // two others.
    EXPECT_EQ(grid.GetCell(2, 0), "Box");
  }
}

TEST_F(EngineMaintenanceTest, RenameThatFailsKeepsTheSource) {
  // A picture folder of the new name that is not empty cannot be replaced.
  fs::create_directories(Pictures("Delta"));
  WriteFileAtomic(Pictures("Delta") + "/other.jpg", "x");
  // The data folder must be back under its old name when the picture folder can't be moved, and
  // boss_ must be able to load from it at once.
  const auto answer = Pair(REQUEST_RENAME_DATABASE, "Alpha", "Delta");
  EXPECT_EQ(answer->Result, ERROR_GENERICERROR);
  EXPECT_NE(answer->Reply.Bytes().find("picture folder"), std::string::npos) << answer->Reply.Bytes();
  EXPECT_TRUE(fs::exists(DbFile("Alpha")));
  EXPECT_FALSE(fs::exists(Dbs() + "Delta.RV5"));
  EXPECT_GE(engine_->Databases().IndexOfName("Alpha"), -1);
  TRVUserPtr user;
  ASSERT_EQ(engine_->GetUser(boss_, user), RESULT_OK);
  EXPECT_EQ(user->DatabaseStatus, dbsEnabled);
  TRVProductDataGrid grid;
  grid.AddKeyRow("A1", "", false);
  EXPECT_EQ(user->LoadProducts(true, grid, false, false), RESULT_OK);
  EXPECT_EQ(Pair(REQUEST_RENAME_DATABASE, "Alpha", "Beta")->Result, ERROR_DATABASE_EXISTS);
}

TEST_F(EngineMaintenanceTest, RepairAnswersAndUnlocks) {
  const auto answer = Send(boss_, REQUEST_REPAIR_DATABASE, [](TStream& s) { Norv_WritePackedStr("Alpha", s); });
  ASSERT_EQ(answer->Result, RESULT_OK) << answer->Reply.Bytes();
  EXPECT_EQ(Count("Alpha", "Master_General"), "3");
  EXPECT_EQ(Send(boss_, REQUEST_REPAIR_DATABASE, [](TStream& s) { Norv_WritePackedStr("Nope", s); })->Result,
            ERROR_INVALID_DATABASE);
  // Checked after both requests, so neither the repair that worked nor the refused one may leave a
  // lock.
  EXPECT_TRUE(engine_->Databases().LockedNames().empty());
}

TEST_F(EngineMaintenanceTest, SizesCountOnlyDatabasesWithADataFolder) {
  fs::create_directories(Pictures("Gone"));
  WriteFileAtomic(Pictures("Gone") + "/x.jpg", std::string(50, 'g'));
  // Beta's picture lies one folder deeper, so its 70 bytes are found only if the size is summed
  // through subfolders.
  fs::create_directories(Pictures("Beta") + "/deeper");
  WriteFileAtomic(Pictures("Beta") + "/deeper/y.jpg", std::string(70, 'b'));
  for (const std::uint8_t options : {0, 1, 2, 3}) {
    SCOPED_TRACE(int(options));
    TRVDatabaseSizeList list;
    // The 5s are filler that the answer must replace: Gone has pictures but no data folder and
    // must come back as 0, as must the name with a path.
    for (const char* n : {"Alpha", "Beta", "Gone", "../Alpha"}) list.Add(n, 5, 5);
    const auto answer = Send(boss_, REQUEST_GET_DBSIZES, [&](TStream& s) {
      list.SaveToStream(s);
      s.WriteU8(options);
    });
    ASSERT_EQ(answer->Result, RESULT_OK);
    TRVDatabaseSizeList sizes;
    sizes.LoadFromStream(answer->Reply);
    ASSERT_EQ(sizes.Count(), 4);
    const std::int64_t alphaData = static_cast<std::int64_t>(fs::file_size(DbFile("Alpha")));
    // Bit 1 asks for the data size and bit 2 for the picture size. The data folder may hold more
    // than the table file, so its size is at least that file's when asked for, and below it
    // otherwise.
    EXPECT_EQ(sizes.GetItem(0).DataSize >= alphaData, (options & 1) != 0);
    EXPECT_EQ(sizes.GetItem(0).PictureSize, (options & 2) ? 300 : 0);
    EXPECT_EQ(sizes.GetItem(1).PictureSize, (options & 2) ? 70 : 0);
    EXPECT_EQ(sizes.GetItem(2).DataSize, 0);
    EXPECT_EQ(sizes.GetItem(2).PictureSize, 0);
    EXPECT_EQ(sizes.GetItem(3).DataSize + sizes.GetItem(3).PictureSize, 0);
  }
}

}  // namespace rv
