/*
 * Exercises the engine's file requests against a real folder tree. A case puts files under the
 * temporary root, starts the engine with StartServing, logs callers on with OnDatabase, and then
 * sends a request and checks the result code, the reply and what is on the disk afterwards.
 * Request paths are in the client's form: RVSYSTEM with backslashes stands for the server root, so
 * RVSYSTEM\System\News is root_ + "/System/News". The cases build on three ideas: file times or
 * versions decide whether content is sent, a path must stay in the root, and the caller's rights
 * decide the rest.
 */
#include "EngineRequestFixture.h"

#include <sys/stat.h>

#include <fstream>

#include "core/base/FileTime.h"
#include "core/data/FileList.h"
#include "engine/core/EngineFiles.h"

namespace rv {

class EngineFilesTest : public EngineRequestFixture {
protected:
  // Writes straight to the disk, past the engine, and stamps the file with a time whose low half
  // is 0 and whose high half is the argument. A case can then ask with a time just above or below
  // by changing the high half by one. Returns the absolute path.
  std::string Put(const std::string& relative, const std::string& bytes, std::uint32_t high = 0x01DA0000) {
    const std::string path = root_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream is closed at the end of this statement. That must happen before the time
    // is set, because a later flush would give the file the current time again.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_TRUE(Norv_SetFileTime(path, TFileTime{0, high}));
    return path;
  }
  // The request is the path followed by the time of the caller's own copy. The default time of
  // zero is older than what Put stamps, so leaving it out asks for the content.
  std::unique_ptr<TAnswer> Retrieve(const TRVUserID& id, const std::string& path, TFileTime time = {}) {
    return Send(id, REQUEST_RETRIEVEFILE, [&](TStream& s) {
      Norv_WritePackedStr(path, s);
      s.WriteU64(time.Value());
    });
  }
  // The content comes last with no length in front of it, so it runs to the end of the request.
  int SendFile(const TRVUserID& id, const std::string& path, const std::string& bytes, TFileTime time) {
    return Send(id, REQUEST_SENDFILE, [&](TStream& s) {
      Norv_WritePackedStr(path, s);
      s.WriteU64(time.Value());
      s.WriteBytes(bytes);
    })->Result;
  }
};

// The stored time is compared with the caller's: equal sends nothing, a newer copy at the caller
// is reported as out of step, and an older one gets the file.
TEST_F(EngineFilesTest, RetrieveFileComparesTimes) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "");
  Put("System/News/today.txt", "news of the day", 0x01DA0010);
  const std::string path = "RVSYSTEM\\System\\News\\today.txt";
  auto equal = Retrieve(clerk, path, TFileTime{0, 0x01DA0010});
  EXPECT_EQ(equal->Result, RESULT_FILETIMES_MATCH);
  EXPECT_EQ(equal->Reply.Size(), 0);
  // One step above the stored 0x01DA0010, so the server's file is the older one and is not sent
  // over the caller's newer copy.
  EXPECT_EQ(Retrieve(clerk, path, TFileTime{0, 0x01DA0011})->Result, ERROR_OUTOFSYNC_OLDSERVERFILE);
  // Asks with 0x01DA000F, one step below the stored time, and with other letter case in every part
  // of the path. The file must be found although the Linux file system tells the cases apart.
  auto older = Retrieve(clerk, "rvsystem\\SYSTEM\\news\\TODAY.txt", TFileTime{0, 0x01DA000F});
  ASSERT_EQ(older->Result, RESULT_OK);
  // A successful reply starts with the server's file time in eight bytes; the content is whatever
  // remains after it.
  EXPECT_EQ(older->Reply.ReadU64(), (TFileTime{0, 0x01DA0010}.Value()));
  EXPECT_EQ(older->Reply.ReadBytes(older->Reply.Remaining()), "news of the day");
  EXPECT_EQ(Retrieve(clerk, root_ + "/System/News/today.txt")->Result, RESULT_OK) << "an absolute path in the root";
  EXPECT_EQ(Retrieve(clerk, "RVSYSTEM\\System\\News\\none.txt")->Result, ERROR_INVALIDFILENAME);
  // The path has just worked for clerk, so this refusal can only be due to the caller, who never
  // logged on.
  EXPECT_EQ(Retrieve(Caller("nobody", 7), path)->Result, ERROR_USER_NOTLOGGEDON);

  // A file larger than a reply may be is refused before it is read (a
  // sparse file: nothing of it is on the disk).
  const std::string huge = Put("System/News/huge.bin", "");
  // 300 << 20 is 314572800 bytes. Resizing also renews the file time, which does not matter here
  // because the request carries the time zero.
  std::filesystem::resize_file(huge, std::uintmax_t{300} << 20);
  auto refused = Retrieve(clerk, "RVSYSTEM\\System\\News\\huge.bin");
  EXPECT_EQ(refused->Result, ERROR_GENERICERROR);
  // The refusal may carry a short text, but none of the file's bulk.
  EXPECT_LT(refused->Reply.Size(), 1024);
}

// The caller is boss, who has wider rights than clerk, so that the refusals come from the paths
// and not from missing rights.
TEST_F(EngineFilesTest, PathsOutOfTheRootAreRefused) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2", "");
  test::TempFolder outside{"rvoutside"};
  Put("System/News/in.txt", "x");
  std::ofstream(outside.path() + "/secret.txt") << "secret";
  // A link inside the root that leads out of it. The text of a path through it looks harmless, so
  // the refusal has to depend on where the path really ends.
  std::filesystem::create_symlink(outside.path(), root_ + "/System/News/out");
  // The second path goes down one folder and up two, which ends one level above the root. The last
  // one hides an absolute path behind the root prefix.
  for (const std::string& path :
       {std::string("RVSYSTEM\\..\\x.txt"), std::string("RVSYSTEM\\System\\..\\..\\x.txt"), std::string("/etc/passwd"),
        std::string("RVSYSTEM\\System\\News\\out\\secret.txt"), outside.path() + "/secret.txt",
        std::string("RVSYSTEM\\/etc/passwd")}) {
    EXPECT_EQ(Retrieve(boss, path)->Result, ERROR_INVALIDFILENAME) << path;
    // Writing must be refused with the same code as reading, for the same paths.
    EXPECT_EQ(SendFile(boss, path, "new", {}), ERROR_INVALIDFILENAME) << path;
  }
  // Two of the paths above lead to this file, one through the link and one directly, so its old
  // content shows that neither write got through.
  EXPECT_EQ(ReadWholeFile(outside.path() + "/secret.txt"), "secret");
}

// Asks the access rule directly instead of sending requests, so that reading and writing can both
// be tried on system files without any content being replaced.
TEST_F(EngineFilesTest, OneRuleDecidesWhatACallerReadsAndWrites) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2", "", 2);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "", 3);
  // The two Mail files are given different modes, 0600 here and 0644 for Server. The table expects
  // boss to be refused the first and allowed the second, and clerk to be refused even the readable
  // one.
  const std::string secret = Put("Admin/Settings/Plugins/Mail/Password", "hidden");
  ::chmod(secret.c_str(), 0600);
  ::chmod(Put("Admin/Settings/Plugins/Mail/Server", "smtp").c_str(), 0644);
  const TRootAccess R = TRootAccess::Read, W = TRootAccess::Write;
  // The rows show the rule from both sides. An ordinary user reads shared files and writes its own
  // event log and the preference files that start with its name, in either letter case. An
  // administrator also reaches databases and settings, but Programs stays read-only even then.
  const struct {
    // A reference is enough even for the temporary Caller in the last row: bound in brace
    // initialization, it lives as long as the array.
    const TRVUserID& caller;
    const char* path;
    TRootAccess access;
    int result;
  } cases[] = {
      {clerk, "RVSYSTEM\\System\\Forms\\RVMaster.rvx", R, RESULT_OK},
      {clerk, "RVSYSTEM\\System\\Forms\\RVMaster.rvx", W, ERROR_NOADMINRIGHTS},
      {clerk, "RVSYSTEM\\Admin\\nosync.txt", R, RESULT_OK},
      {clerk, "RVSYSTEM\\Admin\\ChangeReportDefinitions.xml", R, RESULT_OK},
      {clerk, "RVSYSTEM\\Admin\\RVUsers.bin", R, RESULT_OK},
      {clerk, "RVSYSTEM\\Admin\\RVUsers.bin", W, ERROR_NOADMINRIGHTS},
      {clerk, "RVSYSTEM\\Admin\\UserEventLogs\\clerk.log", W, RESULT_OK},
      {clerk, "RVSYSTEM\\Admin\\UserEventLogs\\boss.log", R, ERROR_NOADMINRIGHTS},
      {clerk, "RVSYSTEM\\Admin\\Settings\\Plugins\\Mail\\Server", R, ERROR_NOADMINRIGHTS},
      {clerk, "RVSYSTEM\\System\\Preferences\\clerk_Options.ini", W, RESULT_OK},
      {clerk, "RVSYSTEM\\System\\Preferences\\CLERK_Sheets.ini", W, RESULT_OK},
      {clerk, "RVSYSTEM\\System\\Preferences\\clerk_Defaults.ini", W, RESULT_OK},
      {clerk, "RVSYSTEM\\System\\Preferences\\boss_Options.ini", W, ERROR_NOADMINRIGHTS},
      {clerk, "RVSYSTEM\\Databases\\Alpha.RV5\\rv.sqlite", R, ERROR_NOADMINRIGHTS},
      {boss, "RVSYSTEM\\Databases\\Alpha.RV5\\rv.sqlite", R, RESULT_OK},
      {boss, "RVSYSTEM\\Admin\\RVUsers.bin", W, RESULT_OK},
      {boss, "RVSYSTEM\\System\\bin\\libRVSystem.so", W, RESULT_OK},
      {boss, "RVSYSTEM\\Programs\\RVServer", W, ERROR_NOADMINRIGHTS},
      {boss, "RVSYSTEM\\Programs\\RVServer", R, RESULT_OK},
      {boss, "RVSYSTEM\\Admin\\Settings\\Plugins\\Mail\\Password", R, ERROR_NOADMINRIGHTS},
      {boss, "RVSYSTEM\\Admin\\Settings\\Plugins\\Mail\\Server", R, RESULT_OK},
      {Caller("nobody", 9), "RVSYSTEM\\System\\Forms\\RVMaster.rvx", R, ERROR_USER_NOTLOGGEDON},
  };
  for (const auto& c : cases) {
    std::string path;
    EXPECT_EQ(CheckRootAccess(*engine_, c.caller, c.path, c.access, path), c.result)
        << c.caller.UserName << " " << c.path << (c.access == R ? " read" : " write");
  }
}

// The users file is not sent as it is on the disk. The caller gets a smaller one holding its own
// definition, which must still be a complete users file that can be loaded and checked against a
// password.
TEST_F(EngineFilesTest, AUserReadsOnlyItsOwnDefinitionOfTheUsersFile) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "");
  auto answer = Retrieve(clerk, "RVSYSTEM\\Admin\\RVUsers.bin");
  ASSERT_EQ(answer->Result, RESULT_OK);
  // Skips the file time in front of the content; left in, these eight bytes would spoil the copy.
  answer->Reply.ReadU64();
  const std::string copy = root_ + "/copy.bin";
  std::ofstream(copy, std::ios::binary) << answer->Reply.ReadBytes(answer->Reply.Remaining());
  TRVUserDefList defs;
  defs.LoadFromFile(copy);
  std::vector<std::string> names;
  defs.GetNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"clerk"}));
  EXPECT_TRUE(defs.CheckLogOn("clerk", "pw1")) << "enough to log on away from the server";
}

// Follows uploads to the end: the content and time on the disk, the sheet list, what other callers
// then retrieve, and what stays after a refused or failed upload.
TEST_F(EngineFilesTest, SentFilesReplaceWholeWithTheirTime) {
  StartServing();
  const TRVUserID boss = OnDatabase("boss", "pw2", "", 2);
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "", 3);
  // Staged exists just long enough to get the bytes of a valid sheet with a known version. It is
  // removed again and the list refreshed, so that the sheet reaches the engine through the upload
  // alone.
  WriteSheet("Staged", 0x0003000200000000ull);
  const std::string sheet = ReadWholeFile(Forms() + "Staged.rvx");
  std::filesystem::remove(Forms() + "Staged.rvx");
  engine_->OpenForms().UpdateSheetList(false);

  const TFileTime time{0, 0x01DA0042};
  ASSERT_EQ(SendFile(boss, "RVSYSTEM\\System\\Forms\\New.rvx", sheet, time), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(Forms() + "New.rvx"), sheet);
  // The file keeps the time the sender gave, not the moment of the upload, so later comparisons
  // with the sender's copy come out equal.
  EXPECT_EQ(Norv_GetFileTime(Forms() + "New.rvx"), time);
  // Nothing here refreshes the list after the upload, so the upload itself must have done it.
  EXPECT_GE(engine_->OpenForms().SheetList.IndexOfFileName("New"), 0) << "the sheet list knows the new sheet";

  // A form is asked for by its bare name. The reply gives the file name with its extension, then a
  // length and the content.
  auto form = Send(clerk, REQUEST_RETRIEVEFORM, [](TStream& s) {
    Norv_WritePackedStr("New", s);
    s.WriteU64(0);
    s.WriteU64(0);
  });
  ASSERT_EQ(form->Result, RESULT_OK);
  EXPECT_EQ(Norv_ReadPackedStr(form->Reply), "New.rvx");
  EXPECT_EQ(form->Reply.ReadBytes(form->Reply.ReadI32()), sheet);
  // The first number is the version the caller has. It equals the one written into the Staged
  // header, so there is nothing to send.
  EXPECT_EQ(Send(clerk, REQUEST_RETRIEVEFORM, [](TStream& s) {
              Norv_WritePackedStr("New", s);
              s.WriteU64(0x0003000200000000ull);
              s.WriteU64(0);
            })->Result,
            RESULT_VERSIONS_MATCH);
  // Joined to the forms folder, this name would lead to the users file in Admin, which is why a
  // form name may not climb out.
  EXPECT_EQ(Send(clerk, REQUEST_RETRIEVEFORM, [](TStream& s) {
              Norv_WritePackedStr("..\\Admin\\RVUsers", s);
              s.WriteU64(0);
              s.WriteU64(0);
            })->Result,
            ERROR_INVALIDFILENAME);

  const std::string engineLibrary = "RVSYSTEM\\System\\bin\\libRVSystem.so";
  EXPECT_EQ(SendFile(boss, engineLibrary, "library", time), 67536);
  EXPECT_EQ(SendFile(clerk, engineLibrary, "other", time), ERROR_NOADMINRIGHTS);
  // Still the administrator's bytes: the refused upload left the file alone.
  EXPECT_EQ(ReadWholeFile(root_ + "/System/bin/libRVSystem.so"), "library");
  // A staged client program becomes the version callers are compared with.
  ASSERT_EQ(engine_->ClientExeVersion(), -1);
  ASSERT_EQ(SendFile(boss, "RVSYSTEM\\System\\bin\\RVClient", "no version stamp", time), RESULT_OK);
  // The version goes from -1, with no client program staged, to 0 for one that carries no version
  // stamp.
  EXPECT_EQ(engine_->ClientExeVersion(), 0);

  // A failed upload keeps the old file: here the target is a folder.
  std::filesystem::create_directories(Forms() + "Busy.rvx/inside");
  EXPECT_EQ(SendFile(boss, "RVSYSTEM\\System\\Forms\\Busy.rvx", sheet, time), ERROR_GENERICERROR);
  // The inner folder makes the target non-empty, so its survival shows that nothing was cleared
  // away to make room.
  EXPECT_TRUE(std::filesystem::is_directory(Forms() + "Busy.rvx/inside"));
}

// Preferences are compared by the number stored in the file and not by time. With 5 stored, a
// caller at 4 gets the file, one at 5 has a match, and one at 6 is told that the server's file is
// the older. A file without the number counts as version 0, while a missing file has a result of
// its own.
TEST_F(EngineFilesTest, UserPreferencesByVersion) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "");
  Put("System/Preferences/clerk_Options.ini", "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=5\r\n");
  Put("System/Preferences/plain.ini", "[Other]\r\nA=1\r\n");
  const struct {
    const char* file;
    std::int32_t version;
    int result;
  } cases[] = {
      {"clerk_Options.ini", 4, RESULT_OK},
      {"clerk_Options.ini", 5, RESULT_VERSIONS_MATCH},
      {"clerk_Options.ini", 6, RESULT_USERPREFS_OLDFILE},
      {"plain.ini", 0, RESULT_VERSIONS_MATCH},
      {"missing.ini", 0, RESULT_USERPREFS_INVALIDFILE},
      {"..\\..\\Admin\\RVUsers.bin", 0, ERROR_INVALIDFILENAME},
      {"../plain.ini", 0, ERROR_INVALIDFILENAME},
  };
  for (const auto& c : cases) {
    auto answer = Send(clerk, REQUEST_RETRIEVEUSERPREFS, [&](TStream& s) {
      Norv_WritePackedStr(c.file, s);
      s.WriteI32(c.version);
    });
    EXPECT_EQ(answer->Result, c.result) << c.file << " " << c.version;
    if (c.result == RESULT_OK) {
      // 42 is the length of the file itself: 24 bytes for the section line and 18 for the version
      // line, line ends included. The reply therefore has no time or length in front.
      EXPECT_EQ(answer->Reply.Size(), 42);
    }
  }
}

TEST_F(EngineFilesTest, ListsAndInformation) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1", "");
  Put("System/News/a.txt", "a");
  Put("System/News/sub/b.txt", "b");
  Put("Admin/Backups.txt", "not for users");
  auto list = Send(clerk, REQUEST_RETRIEVEFILELIST, [](TStream& s) {
    Norv_WritePackedStr("RVSYSTEM\\System\\News\\*.txt", s);
    // 1 asks for subfolders as well, which is how sub/b.txt gets into the list.
    s.WriteU8(1);
  });
  ASSERT_EQ(list->Result, RESULT_OK);
  TRVFileList files;
  files.LoadFromStream(list->Reply);
  ASSERT_EQ(files.Count(), 2);
  EXPECT_EQ(files.GetItem(0).FileName, "a.txt");
  // Names are relative to the folder of the pattern and use backslashes, whatever the server's own
  // separator is.
  EXPECT_EQ(files.GetItem(1).FileName, "sub\\b.txt");

  // Backups.txt lies in the same folder and matches the pattern. The request still succeeds, and
  // the file clerk may not read is simply left out.
  auto admin = Send(clerk, REQUEST_RETRIEVEFILELIST, [](TStream& s) {
    Norv_WritePackedStr("RVSYSTEM\\Admin\\*.*", s);
    s.WriteU8(0);
  });
  ASSERT_EQ(admin->Result, RESULT_OK);
  files.LoadFromStream(admin->Reply);
  ASSERT_EQ(files.Count(), 1) << "only what the user may read is listed";
  EXPECT_EQ(files.GetItem(0).FileName, "RVUsers.bin");

  auto info = Send(clerk, REQUEST_RETRIEVEFILEINFO,
                   [](TStream& s) { Norv_WritePackedStr("RVSYSTEM\\System\\News\\a.txt", s); });
  ASSERT_EQ(info->Result, RESULT_OK);
  EXPECT_EQ(Norv_ReadPackedStr(info->Reply), root_ + "/System/News/a.txt");
  // The default time that Put stamps.
  EXPECT_EQ(info->Reply.ReadU64(), (TFileTime{0, 0x01DA0000}.Value()));

  auto versions = Send(clerk, REQUEST_RETRIEVE_SYSTEMVERSIONLIST);
  ASSERT_EQ(versions->Result, RESULT_OK);
  const std::string text = versions->Reply.ReadBytes(versions->Reply.Remaining());
  // WriteSheet gave the master sheet 0x0001000500000000. The list shows the upper half with its
  // two words swapped, 0005 before 0001.
  EXPECT_NE(text.find("RVMaster(00050001).rvx\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("a("), std::string::npos) << text;
}

}  // namespace rv
