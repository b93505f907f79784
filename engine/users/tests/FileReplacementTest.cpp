// Every writer that replaces a file goes the one way: the target is replaced
// whole, a failure part-way leaves the old file byte for byte and no
// temporary file behind, and new, replaced and secret files get their modes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "core/codec/RVCompression.h"
#include "core/codec/ZipFiles.h"
#include "core/xml/XmlWriter.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/win/IniFile.h"
#include "platform/win/Registry.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// One way of writing a file. Write has to produce more than 1000 bytes and throw when the file
// cannot be written in full, since the tests check both.
struct TWriterCase {
  const char* Name;
  const char* Target;  // file name in the test's folder
  bool Secret;         // the writer asks for 0600 itself
  // Writes the target from the test's source folder.
  std::function<void(const std::string& target, const std::string& sources)> Write;
};

// Bytes that no packer shrinks, so every writer writes more than the limit.
std::string Noise(std::size_t n) {
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(random());
  return s;
}

// Two digits per byte, so the 6000 payload bytes become 12000 characters that fit into XML and INI
// text. The unsigned loop variable keeps bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

const std::string kPayload = Noise(6000);

const TWriterCase kWriters[] = {
    {"PlainFile", "plain.bin", false,
     [](const std::string& t, const std::string&) { WriteFileAtomic(t, kPayload); }},
    {"XmlFileMode", "list.xml", false,
     [](const std::string& t, const std::string&) {
       TNorvXMLWriter writer(t);
       writer.WriteLine("<List>" + Hex(kPayload) + "</List>");
       writer.Close();
     }},
    {"Archive", "data.rvz", false,
     [](const std::string& t, const std::string& sources) {
       TRVCompression archive;
       archive.OpenFile(t, kArchiveWrite);
       archive.CompressFile(sources + "/noise.bin", sources, "", kMethodZlib);
       archive.CloseFile();
     }},
    {"Zip", "pictures.zip", false,
     [](const std::string& t, const std::string& sources) { ZipFiles(sources + "/*.bin", t); }},
    {"RegistryValue", "registry.ini", true,
     [](const std::string& t, const std::string&) {
       TRegistry registry(TRegRoot::HKEY_CURRENT_USER, t);
       // A failed ASSERT_TRUE leaves only this lambda; the test that called Write goes on.
       ASSERT_TRUE(registry.OpenKey("Software\\Test", true));
       registry.WriteBinaryData("Blob", kPayload);
     }},
    {"IniFile", "settings.ini", false,
     [](const std::string& t, const std::string&) { TIniFile(t).WriteString("Main", "Value", Hex(kPayload)); }},
    {"UsersFile", "users.dat", true,
     [](const std::string& t, const std::string&) {
       TRVUserDefList users;
       // Each user gets a different password of 16 digits, cut from 8 payload bytes. Forty records
       // take the file past the 1000 bytes the first test asks for.
       for (int i = 0; i < 40; ++i) users.AddUser("User" + std::to_string(i), Hex(kPayload.substr(i * 8, 8)));
       users.SaveToFile(t);
     }},
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const TWriterCase& c, std::ostream* out) { *out << c.Name; }

// Gives each test its own folder with the input in src beneath it, so that Entries shows just what
// the writer left behind.
class FileReplacement : public ::testing::TestWithParam<TWriterCase> {
protected:
  void SetUp() override {
    // The umask belongs to the whole process. With 022 a file created as 0666 comes out as 0644,
    // whatever mask the run was started with; TearDown puts the old one back.
    oldMask_ = ::umask(022);
    fs::create_directories(sources_);
    WriteFileAtomic(sources_ + "/noise.bin", kPayload);
  }
  void TearDown() override { ::umask(oldMask_); }

  std::string Target() const { return dir_ / GetParam().Target; }
  unsigned ModeOf(const std::string& file) const {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    return st.st_mode & 07777;
  }
  // Everything in the folder but the sources.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().filename() != "src") names.insert(e.path().filename().string());
    return names;
  }

  // dir_ has to be declared before sources_, whose initialiser uses it: members are initialised in
  // order of declaration.
  test::TempFolder dir_{"rvreplace"};
  std::string sources_ = dir_ / "src";
  mode_t oldMask_ = 0;
};

TEST_P(FileReplacement, NewFilesGetTheirModeAndReplacedOnesKeepTheirs) {
  const auto& writer = GetParam();
  writer.Write(Target(), sources_);
  const unsigned fresh = writer.Secret ? 0600 : 0644;
  EXPECT_EQ(ModeOf(Target()), fresh) << "a new file";
  const std::string first = ReadWholeFile(Target());
  ASSERT_GT(first.size(), 1000u);

  // 0640 is neither of the fresh modes, 0600 and 0644, so a kept mode can be told from one set
  // anew.
  ASSERT_EQ(::chmod(Target().c_str(), 0640), 0);
  writer.Write(Target(), sources_);
  EXPECT_EQ(ModeOf(Target()), writer.Secret ? 0600u : 0640u) << "a replaced file";
  EXPECT_EQ(Entries(), std::set<std::string>{writer.Target}) << "no temporary file stays";
}

// A full disk, simulated by a file size limit: the write fails part-way.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the writer can turn into an exception.
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard limit
    // again, and the destructor has to restore it.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST_P(FileReplacement, AFailurePartWayLeavesTheOldFileAndNoTemporary) {
  const auto& writer = GetParam();
  writer.Write(Target(), sources_);
  const std::string old = ReadWholeFile(Target());
  struct stat before {};
  ASSERT_EQ(::stat(Target().c_str(), &before), 0);
  {
    // The limit holds for the whole process, so the block ends it before the checks. At 512 bytes
    // it is below the more than 1000 that the writers produce.
    TFileSizeLimit full(512);
    EXPECT_ANY_THROW(writer.Write(Target(), sources_));
  }
  struct stat after {};
  ASSERT_EQ(::stat(Target().c_str(), &after), 0);
  // Renaming a new file over the target would change the inode number, even if the contents were
  // equal.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the old file was never replaced";
  EXPECT_EQ(ReadWholeFile(Target()), old);
  EXPECT_EQ(Entries(), std::set<std::string>{writer.Target});
}

// The name becomes part of the test's name, so it has to be unique among the cases and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Writers, FileReplacement, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace rv
