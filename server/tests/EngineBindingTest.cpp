// The engine library and the server's binding of it: exactly the five
// exports and nothing bound uniquely (so an unload unloads); no library at
// all; a newer staged library taken only when the signed list vouches for
// it, and after the reload only the new file mapped; a stop that waits for a
// request still inside the library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/LocalTransport.h"
#include "platform/win/Registry.h"
#include "platform/win/Digest.h"
#include "platform/win/SignedFileList.h"
#include "platform/win/VersionStamp.h"
#include "server/EngineBinding.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestClock.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  const auto r = test::RunCommand(command + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << command << ": " << r.output;
  return r.output;
}

// Columns count from 0 and are split at white space. A line such as "0000 T RVInit" with column 2
// gives "RVInit"; a line with too few fields adds nothing. The set drops duplicates and ignores
// the order of the lines.
std::set<std::string> Words(const std::string& text, int column) {
  std::set<std::string> words;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i <= column && fields >> field; ++i)
      if (i == column) words.insert(field);
  }
  return words;
}

TEST(EngineLibrary, ExportsOnlyItsCInterfaceAndNothingUnique) {
  const std::string library = RV_BIN_DIR "/libRVSystem.so";
  ASSERT_TRUE(fs::exists(library));
  // Restricting nm to defined external symbols leaves out what the library imports, so the third
  // column holds its exports alone.
  const std::string symbols = Shell("nm -D --defined-only --extern-only " + test::ShellQuote(library));
  // An exact comparison: a further export, such as a leaked C++ symbol, fails it just as a missing
  // one does.
  EXPECT_EQ(Words(symbols, 2),
            (std::set<std::string>{"RVCallsInSystem", "RVCheckCaller", "RVCommand", "RVInit", "RVSetHostToken",
                                   "RVShutdown"}))
      << symbols;
  // The GNU loader never unloads a library that has a symbol of unique binding in use, so a single
  // one could keep the old engine mapped after an update.
  EXPECT_EQ(Shell("readelf -Ws " + test::ShellQuote(library)).find("UNIQUE"), std::string::npos);
}

class BindingTest : public ::testing::Test {
protected:
  // The environment belongs to the whole process, so TearDown removes the variable again lest a
  // later test use a registry file from a deleted folder.
  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (temp_ / "registry.ini").c_str(), 1);
    fs::create_directories(programs_);
    fs::create_directories(staging_);
    fs::create_directories(root_);
  }
  void TearDown() override { ::unsetenv("RAVLEN_REGISTRY"); }

  TRVBindingFolders Folders() const { return {programs_, staging_, root_}; }
  std::string Installed() const { return TRVEngineBinding::LibraryFileName(programs_); }
  std::string Staged() const { return TRVEngineBinding::LibraryFileName(staging_); }

  // The stand-in library under the engine library's name, with the given build number.
  void PlaceSleepy(const std::string& file, std::uint16_t build) {
    fs::copy_file(RV_SLEEPY_ENGINE, file, fs::copy_options::overwrite_existing);
    const std::string stamp = temp_ / "stamp.bin";
    // The unnamed stream closes at the end of the statement, so the stamp is on disk before
    // objcopy opens it.
    std::ofstream(stamp, std::ios::binary) << EncodeVersionStamp({5, 0, 0, build});
    Shell("objcopy --update-section rv_version=" + test::ShellQuote(stamp) + " " + test::ShellQuote(file));
  }

  // A key pair; the registry names its public half as the update key.
  void MakeUpdateKey() {
    Shell("openssl genpkey -algorithm ed25519 -out " + test::ShellQuote(temp_ / "key.pem"));
    Shell("openssl pkey -in " + test::ShellQuote(temp_ / "key.pem") + " -pubout -out " +
        test::ShellQuote(temp_ / "public.pem"));
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\" + std::string(kProductRegistryKey), true));
    // The value holds the path of the key file, not the key itself.
    reg.WriteString(kUpdatePublicKeyValue, temp_ / "public.pem");
  }
  // The staging folder's list of file = its SHA-256 (or the one given), signed.
  void SignList(const std::string& name, std::string sha = {}) {
    // sha256sum prints the hash first, so column 0 of its single line is the hash. Without a given
    // hash the staged file is read here and must already be in place.
    if (sha.empty()) sha = Words(Shell("sha256sum " + test::ShellQuote(staging_ + name)), 0).begin()->c_str();
    ASSERT_TRUE(test::WriteSignedSiteList(staging_, temp_.path(), {{name, sha}}));
  }

  test::TempFolder temp_{"rv_binding_"};
  const std::string programs_ = temp_ / "Programs/";
  const std::string staging_ = temp_ / "System/bin/";
  const std::string root_ = temp_ / "root/";
  std::vector<std::string> trace_;
  // Its callback appends to trace_, which is therefore declared before it.
  TRVEngineBinding binding_{[this](const std::string& line) { trace_.push_back(line); }};
};

TEST_F(BindingTest, NoLibraryLeavesItUnboundAndEngineRequestsAnswer3007) {
  EXPECT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brUnbound);
  // A missing library counts as version zero on both sides, written as 16 zeros. Nothing staged is
  // newer, so the trace speaks of the existing library although there is none.
  EXPECT_NE(std::find(trace_.begin(), trace_.end(),
                      "RVSystem.dll Existing: 0000000000000000 Update: 0000000000000000"),
            trace_.end());
  EXPECT_NE(std::find(trace_.begin(), trace_.end(), "Using Existing RVSystem.dll"), trace_.end());
  TMemoryStream request, reply;
  std::atomic<bool> suspended{false};
  EXPECT_EQ(binding_.ClientCommand({}, 1002, request, reply, suspended), ERROR_DLL_UNINITIALIZED);
  EXPECT_EQ(binding_.GetCallsInSystem(), ERROR_DLL_UNINITIALIZED);
  // Relies on GetCallsInSystem being the latest call; a call put between the two could add a trace
  // line of its own.
  EXPECT_EQ(trace_.back(), "GetCallsInSystem returned 3007 - ERROR_DLL_UNINITIALIZED");
  EXPECT_EQ(binding_.CheckCaller({}, TRVRequestRight::rrAdministrator), ERROR_DLL_UNINITIALIZED);
}

TEST_F(BindingTest, ALibraryWithoutTheExportsIsNotBound) {
  // A shared library that is no engine (zlib, which this program maps): it
  // loads, but has nothing to bind.
  std::string zlib;
  // Finds zlib's path among this process's own mappings. The path starts at a line's first slash,
  // and the search stops at the first match.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; zlib.empty() && std::getline(maps, line);)
    if (const auto at = line.find('/'); at != std::string::npos && line.find("/libz.so", at) != std::string::npos)
      zlib = line.substr(at);
  // Without this check an empty path would reach copy_file and fail less clearly.
  ASSERT_FALSE(zlib.empty());
  fs::copy_file(zlib, Installed());
  EXPECT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brUnbound);
  EXPECT_FALSE(binding_.Bound());
  TMemoryStream request, reply;
  std::atomic<bool> suspended{false};
  EXPECT_EQ(binding_.ClientCommand({}, 1002, request, reply, suspended), ERROR_DLL_UNINITIALIZED);
}

TEST_F(BindingTest, StagedLibraryIsTakenOnlyWhenTheSignedListVouchesForIt) {
  MakeUpdateKey();
  struct Case {
    const char* name;
    std::uint16_t stagedBuild;
    // The four states of the list: correct, valid but without the library, valid with a different
    // hash, and altered after signing. Only the first lets a newer library in.
    enum { signedRight, unlisted, wrongHash, badSignature } list;
    bool copied;
  };
  const Case cases[] = {
      {"newer and listed", 9, Case::signedRight, true},
      {"newer, not in the list", 9, Case::unlisted, false},
      {"newer, another hash in the list", 9, Case::wrongHash, false},
      {"newer, list changed after signing", 9, Case::badSignature, false},
      {"same version", 1, Case::signedRight, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts build 1 back each time, because the first case replaces the installed file with build
    // 9.
    PlaceSleepy(Installed(), 1);
    PlaceSleepy(Staged(), c.stagedBuild);
    fs::remove(staging_ + kSignedListName);
    // The list is properly signed but names another file with a made-up hash, so the refusal comes
    // from the missing entry and not from the signature.
    if (c.list == Case::unlisted) SignList("libOther.so", std::string(64, '0'));
    else if (c.list == Case::wrongHash) SignList(fs::path(Staged()).filename().string(), std::string(64, 'a'));
    else SignList(fs::path(Staged()).filename().string());
    // One appended space leaves the entry readable but changes the signed bytes, so the signature
    // no longer fits.
    if (c.list == Case::badSignature) std::ofstream(staging_ + kSignedListName, std::ios::app) << " ";
    // Taken before binding, since InitRVSystem may replace the file.
    const std::string before = FileSha256Hex(Installed());
    // Binding succeeds in every case: a refused staged library leaves the installed one in use.
    ASSERT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brBound);
    EXPECT_EQ(FileSha256Hex(Installed()), c.copied ? FileSha256Hex(Staged()) : before);
    // Unbinds so that the next case loads afresh.
    binding_.ShutdownRVSystem(false);
    EXPECT_FALSE(binding_.Bound());
  }
}

TEST_F(BindingTest, AfterAReloadOnlyTheNewLibraryIsMapped) {
  MakeUpdateKey();
  PlaceSleepy(Installed(), 1);
  ASSERT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brBound);
  // The first library has to be unloaded here; if it stayed mapped, the search through the
  // mappings below would find it.
  binding_.ShutdownRVSystem(false);
  PlaceSleepy(Staged(), 7);
  SignList(fs::path(Staged()).filename().string());
  ASSERT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brBound);
  std::ifstream maps("/proc/self/maps");
  int mapped = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("libRVSystem.so") == std::string::npos) continue;
    ++mapped;
    // Linux marks a mapping "(deleted)" when its file has been removed or replaced, which is how a
    // leftover old library would show.
    EXPECT_EQ(line.find("(deleted)"), std::string::npos) << line;
    EXPECT_NE(line.find(Installed()), std::string::npos) << line;
  }
  // The loop would also pass with no matching line at all, so at least one mapping is required.
  EXPECT_GT(mapped, 0);
  EXPECT_EQ(ReadVersionStamp(Installed())->Build, 7);
}

TEST_F(BindingTest, AStopWaitsForTheRequestInsideAndRefusesNewOnes) {
  PlaceSleepy(Installed(), 1);
  ASSERT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brBound);
  std::atomic<bool> suspended{false};
  std::atomic<bool> returned{false};
  std::thread request([&] {
    TMemoryStream in, out;
    in.WriteI32(800);
    EXPECT_EQ(binding_.ClientCommand({}, 1002, in, out, suspended), RESULT_OK);
    returned = true;
  });
  // Makes sure the request is inside before suspended is set; otherwise it might be refused
  // itself.
  ASSERT_TRUE(test::WaitUntil([&] { return binding_.GetCallsInSystem() == 1; }));
  suspended = true;
  TMemoryStream in, out;
  // The flag is checked on entry: this new request is refused while the one already inside still
  // finishes with RESULT_OK.
  EXPECT_EQ(binding_.ClientCommand({}, 1002, in, out, suspended), ERROR_SYSTEM_SUSPENDED);
  binding_.ShutdownRVSystem(false);
  // Read before join, because after it the flag would be set whatever the stop had done.
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(binding_.Bound());
  request.join();
}

TEST_F(BindingTest, ALongStopSaysEveryTenSecondsWhatItWaitsFor) {
  PlaceSleepy(Installed(), 1);
  test::TTestClock clock;
  // The stop measures its wait on this clock, so the test need not really last ten seconds.
  binding_.SetWaitClock(clock);
  ASSERT_EQ(binding_.InitRVSystem(Folders()), TRVBindResult::brBound);
  std::vector<int> waits;
  binding_.OnWaiting = [&](int requests) { waits.push_back(requests); };
  std::atomic<bool> suspended{false};
  std::thread request([&] {
    TMemoryStream in, out;
    in.WriteI32(2000);
    binding_.ClientCommand({}, 1002, in, out, suspended);
  });
  ASSERT_TRUE(test::WaitUntil([&] { return binding_.GetCallsInSystem() == 1; }));
  // The stop's clock runs past ten seconds at once; at 15 s it waits for
  // the request to leave, which it does before the stop's twentieth second.
  clock.OnSleep = [&](std::chrono::milliseconds elapsed) {
    // Holds the test clock at 15 s until the request has really left. The report at 10 s has been
    // made by then, and the one at 20 s never comes due.
    if (elapsed == std::chrono::seconds(15)) {
      EXPECT_TRUE(test::WaitUntil([&] { return binding_.GetCallsInSystem() == 0; }));
    }
  };
  suspended = true;
  binding_.ShutdownRVSystem(false);
  // One call, reporting one request still inside.
  EXPECT_EQ(waits, std::vector<int>{1});
  EXPECT_FALSE(binding_.Bound());
  request.join();
}

TEST(EngineLibrary, AClientStartsItWithoutTakingTheServersState) {
  test::TempFolder temp{"rv_clientlib_"};
  ::setenv("RAVLEN_REGISTRY", (temp / "registry.ini").c_str(), 1);
  const std::string root = temp / "root/";
  fs::create_directories(root + "Admin/Settings");
  fs::create_directories(root + "Programs");
  {
    // The inner block closes the registry before the engine is loaded and looks for its root
    // folder there.
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\" + std::string(kProductRegistryKey), true));
    reg.WriteString("RootDir", root);
  }
  const std::string state = root + "Programs/SaveState.bin";
  std::ofstream(state) << "state of a server";
  // Sets exactly read and write for the owner, whatever the process's umask had given the file.
  fs::permissions(state, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  {
    // The transport ends with this block, so the check below covers its start, a request and its
    // destruction.
    auto transport = LoadEngineLibrary(RV_BIN_DIR "/libRVSystem.so");
    TMemoryStream body, reply;
    body.WriteI32(1);
    EXPECT_EQ(transport->Exchange({}, 1002, body.Bytes(), reply, {}).Result, RESULT_OK);
    EXPECT_EQ(reply.Size(), 8);
  }
  EXPECT_TRUE(fs::exists(state)) << "a client's engine took the server's saved state";
  ::unsetenv("RAVLEN_REGISTRY");
}

}  // namespace
}  // namespace rv
