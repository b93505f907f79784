/*
 * Starts the engine on prepared folders and checks what it took from them: accounts, master sheet,
 * user controls, lists of obsolete sheets and the version of a staged client program. The engine
 * reads these while it starts, so each test writes its files first and calls Start afterwards.
 * Tests of the request path also pass a TRVSystemManager to Start and send packed streams through
 * ExecuteRequest; the others ask the engine directly. The last test logs one caller on from
 * several threads at once.
 */
#include "EngineFixture.h"

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "engine/users/PasswordHash.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/Registry.h"
#include "testsupport/ShellCommand.h"

#include <atomic>
#include <thread>

namespace rv {

TEST_F(EngineFixture, StartsWithoutUsersFileOnTheServerAccountAlone) {
  TRVEngine& e = Start();
  EXPECT_EQ(e.InitResult(), RESULT_OK);
  ASSERT_EQ(e.UserDefs().Count(), 1);
  const auto account = e.UserDefs().FindName(kServerAccountName);
  ASSERT_TRUE(account);
  EXPECT_TRUE(account->Administrator);
  // The database name matches in any case, and the account reaches both databases without any
  // rights having been written for it.
  EXPECT_EQ(e.UserDefs().CheckDatabaseAccess(kServerAccountName, "alpha"), RESULT_OK);
  EXPECT_EQ(e.UserDefs().CheckDatabaseAccess(kServerAccountName, "Beta"), RESULT_OK);
  EXPECT_TRUE(account->CheckPassword("ZIRK_4158"));
  // The master sheet is the first open sheet, its existing add-on loaded.
  ASSERT_TRUE(e.OpenForms().GetMasterData());
  EXPECT_EQ(e.OpenForms().GetMasterData()->FileName, "RVMaster.rvx");
  // Exactly one add-on was loaded.
  EXPECT_EQ(addOnsSeen_, std::vector<std::string>{Forms() + "Extras.rvx"});
  // The answer when no client program is staged.
  EXPECT_EQ(e.ClientExeVersion(), -1);

  // The password lives in the registry store as a hash, never in the clear.
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\" + std::string(kProductRegistryKey)));
  const std::string stored = reg.ReadString(kServerAccountValue);
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_TRUE(VerifyPassword("ZIRK_4158", stored));
}

TEST_F(EngineFixture, StoredServerAccountKeepsItsPasswordAndGetsFullRights) {
  // The argument adds the server account to the users file, with a password of its own. That
  // password must win over the one used when no file exists.
  WriteUsersFile(true);
  TRVEngine& e = Start();
  const auto account = e.UserDefs().FindName(kServerAccountName);
  ASSERT_TRUE(account);
  EXPECT_TRUE(account->CheckPassword("own"));
  EXPECT_FALSE(account->CheckPassword("ZIRK_4158"));
  EXPECT_TRUE(account->Administrator);
  // One entry for Alpha and one for Beta.
  EXPECT_EQ(account->Rights.Count(), 2);
  // Every definition has one rights entry per database.
  EXPECT_EQ(e.UserDefs().FindName("clerk")->Rights.Count(), 2);
}

TEST_F(EngineFixture, UserControlsComeFromTheAdminFolder) {
  const std::string folder = prefs_.Dirs.GetAdminDir() + "Custom/Controls/";
  std::filesystem::create_directories(folder);
  // The two files differ in the case of their extension as well as in content: the first is found
  // in upper case, the second is cut off in the middle of its tag. The count of 1 below shows that
  // a broken definition is left out and does not spoil the good one.
  WriteFileAtomic(folder + "Colour.RVUC",
                  "<RavlenUserControlDefinition type=\"choice\" field=\"Colour\"><Choice value=\"Red\"/>"
                  "</RavlenUserControlDefinition>");
  WriteFileAtomic(folder + "broken.rvuc", "<RavlenUserControlDefinition type=\"choice\"");
  TRVEngine& e = Start();
  e.ReadUserControls([&](const TRVUserControlManager& controls) {
    ASSERT_EQ(controls.Count(), 1);
    EXPECT_EQ(controls.Folder(), folder);
  });
}

TEST_F(EngineFixture, MissingOrUnreadableMasterSheetStartsWith3037) {
  std::filesystem::remove(Forms() + "RVMaster.rvx");
  // A failed start does not throw; the engine exists and InitResult holds the reason.
  EXPECT_EQ(Start().InitResult(), ERROR_CANNOT_INIT_SERVER);
  // A header alone is no sheet the engine's own reader can read.
  WriteSheet("RVMaster", 1);
  InstallSheetContentLoader({});
  EXPECT_EQ(Start().InitResult(), ERROR_CANNOT_INIT_SERVER);
  // The pointer is empty after such a start, so code that uses the master sheet has to check it.
  EXPECT_FALSE(engine_->OpenForms().GetMasterData());
}

TEST_F(EngineFixture, ObsoleteListsDropCommentsBlanksAndDuplicates) {
  // The last two lines name one sheet: blanks are trimmed, the extension is dropped and case is
  // ignored, so a single entry remains.
  WriteFileAtomic(Forms() + "a.obs", "# comment\n\n  Sheet A.rvx  \nsheet a\n");
  std::filesystem::create_directories(prefs_.Dirs.GetAdminDir() + "Obsolete");
  // A path with backslashes and a carriage return at the end comes down to the bare sheet name,
  // "Zed".
  WriteFileAtomic(prefs_.Dirs.GetAdminDir() + "Obsolete/b.obs", "C:\\Forms\\Zed.rvx\r\n");
  WriteFileAtomic(Forms() + "gone.del", "Old One\n");
  WriteUsersFile();
  TRVEngine& e = Start();
  ASSERT_EQ(e.ObsoleteSheets().size(), 2u);
  // Compared without regard to case, as either spelling of the duplicate could be the one kept.
  EXPECT_TRUE(SameText(e.ObsoleteSheets()[0], "sheet a"));
  EXPECT_EQ(e.ObsoleteSheets()[1], "Zed");
  EXPECT_EQ(e.DeletedSheets(), std::vector<std::string>{"Old One"});
  // The rights entries carry both lists too, so they must match the engine's.
  const auto& rights = e.UserDefs().FindName("clerk")->Rights.GetItem(0);
  EXPECT_EQ(rights.ObsoleteSheets, e.ObsoleteSheets());
  EXPECT_EQ(rights.DeletedSheets, e.DeletedSheets());
}

TEST_F(EngineFixture, VersionRequestAnswersNumberAndText) {
  // The number is four 16-bit parts: 5, 2, 0 and 0x76, which is 118. The third part does not
  // appear in the text.
  EXPECT_EQ(TRVEngine::GetEngineVersionText(0x0005000200000076ull), "RVEngine (5.2-118)");
  TRVSystemManager manager;
  Start(&manager);
  // The caller is not logged on, so the version can be asked for before a session exists. Selector
  // 1 gives the 8-byte number, 0 the packed text, and an unknown one succeeds with an empty reply.
  const auto ask = [&](std::int32_t selector) {
    TMemoryStream request, reply;
    request.WriteI32(selector);
    EXPECT_EQ(manager.ExecuteRequest(Caller("anyone"), REQUEST_GETVERSION, &request, reply), RESULT_OK);
    return reply.Bytes();
  };
  const std::string number = ask(1);
  ASSERT_EQ(number.size(), 8u);
  TMemoryStream n(number);
  EXPECT_EQ(n.ReadU64(), TRVEngine::GetEngineFileVersion());
  TMemoryStream text(ask(0));
  EXPECT_EQ(Norv_ReadPackedStr(text), TRVEngine::GetEngineVersionText(TRVEngine::GetEngineFileVersion()));
  EXPECT_EQ(ask(7), "");

  // Both replies decoded apart from our readers, against the stamp read
  // from the program file itself.
  WriteFileAtomic(root_ + "/number.bin", number);
  WriteFileAtomic(root_ + "/text.bin", ask(0));
  // Finds the section rv_version in the ELF file; after an 8-byte mark it holds four 16-bit parts.
  // The text's length is stored 7 bits to a byte, lowest first, with the high bit set on the last
  // byte, and shifted left by 3. For "RVEngine (5.2-118)", 18 characters, that is 144, stored as
  // 10 81.
  WriteFileAtomic(root_ + "/check.py", R"(import struct, sys
exe, number, text = (open(p, 'rb').read() for p in sys.argv[1:4])
shoff, = struct.unpack_from('<Q', exe, 0x28)
size, count, names = struct.unpack_from('<HHH', exe, 0x3A)
headers = [struct.unpack_from('<IIQQQQ', exe, shoff + i * size) for i in range(count)]
strings = headers[names][4]
def name(h):
    return exe[strings + h[0]:exe.index(b'\0', strings + h[0])]
body = next(exe[h[4]:h[4] + 16] for h in headers if name(h) == b'rv_version')
assert body[:8] == b'RVFVERS\0', body
major, minor, release, build = struct.unpack('<4H', body[8:])
(value,) = struct.unpack('<Q', number)
assert len(number) == 8 and value == (major << 48) | (minor << 32) | (release << 16) | build, (hex(value), major, minor)
word, shift, i = 0, 0, 0
while True:
    word |= (text[i] & 0x7F) << shift
    shift += 7
    i += 1
    if text[i - 1] & 0x80:
        break
length = word >> 3
assert word & 7 == 0 and len(text) == i + length, text
assert text[i:] == ('RVEngine (%d.%d-%d)' % (major, minor, build)).encode(), text[i:]
print('ok')
)");
  // Resolved here, because in the Python process /proc/self/exe would be the Python program.
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto checked = test::RunCommand("/usr/bin/python3 " + test::ShellQuote(root_ + "/check.py") + " " +
                                        test::ShellQuote(exe) + " " + test::ShellQuote(root_ + "/number.bin") + " " +
                                        test::ShellQuote(root_ + "/text.bin") + " 2>&1");
  EXPECT_EQ(checked.output, "ok\n");
}

TEST_F(EngineFixture, BadPayloadAnswers3001AndChangesNothing) {
  TRVSystemManager manager;
  Start(&manager);
  // Logged on first, so that the errors below come from the payload and not from a missing
  // session.
  ASSERT_EQ(LogOn(Caller(kServerAccountName), "ZIRK_4158"), RESULT_OK);
  TMemoryStream request, reply;
  request.WriteI32(100);  // a packed string claiming more bytes than there are
  request.WriteBytes("Gamma");
  EXPECT_EQ(manager.ExecuteRequest(Caller(kServerAccountName), REQUEST_CREATEDATABASE, &request, reply),
            ERROR_GENERICERROR);
  // The payload has to be read in full before anything is created on disk.
  EXPECT_FALSE(std::filesystem::exists(Dbs() + "Gamma.RV5"));
  TMemoryStream shortQuotes, reply2;
  Norv_WritePackedStr("Alpha", shortQuotes);  // the flags byte is missing
  EXPECT_EQ(manager.ExecuteRequest(Caller(kServerAccountName), REQUEST_DELETE_QUOTES, &shortQuotes, reply2),
            ERROR_GENERICERROR);
}

}  // namespace rv

namespace rv {

TEST_F(EngineFixture, StagedClientProgramSetsTheDispatchersVersion) {
  const std::string bin = prefs_.Dirs.GetBinDir();
  std::filesystem::create_directories(bin);
  // This test program carries the build's version stamp like the client.
  std::filesystem::copy_file("/proc/self/exe", bin + LinuxProgramName("RVClient.exe"));
  TRVSystemManager manager;
  TRVEngine& e = Start(&manager);
  EXPECT_GT(e.ClientExeVersion(), 0);
  EXPECT_EQ(manager.ClientExeVersion(), e.ClientExeVersion());
  TRVUserID newer = Caller("anyone");
  // One above the staged version is the smallest number that counts as newer.
  newer.ClientExeVersion = e.ClientExeVersion() + 1;
  TMemoryStream request, reply;
  EXPECT_EQ(manager.ExecuteRequest(newer, REQUEST_GETSERVERTIME, &request, reply), ERROR_NEWER_CLIENTEXE);
}

TEST_F(EngineFixture, TwoLogOnsOfOneCallerAtOnceMakeOneSession) {
  WriteUsersFile();
  TRVEngine& e = Start();
  std::vector<std::thread> threads;
  std::atomic<int> made{0}, found{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      // The threads share one caller and race to create its session. Only the first may get
      // RESULT_OK; any other answer is counted in found.
      const int r = LogOn(Caller("clerk"), "pw1");
      (r == RESULT_OK ? made : found) += 1;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(made.load(), 1);
  EXPECT_EQ(found.load(), 7);
  // The answers alone would not show a second session left behind, so the sessions are counted as
  // well.
  EXPECT_EQ(e.Users().Count(), 1);
}

}  // namespace rv
