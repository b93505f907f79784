/*
 * Checks TIniFile and TMemIniFile against a real file in a temporary folder. Most tests place raw
 * bytes with Put, change them through one of the classes, then compare the exact bytes from Get or
 * what a newly built reader finds. TMemIniFile is given an UpdateFile before the file is looked
 * at, while a TIniFile write is expected on disk as soon as the call returns. The last tests let
 * several objects, threads and a forked process change the same file and then count the keys, so
 * that a lost update shows as a number that is too small.
 */
#include "platform/win/IniFile.h"

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/TempFolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace rv {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
  // Each text put in place is also registered as a fuzz seed under "ini", so a new test that goes
  // through Put extends the seeds as well.
  void Put(const std::string& bytes) {
    test::AddFuzzSeed("ini", bytes);
    WriteFileAtomic(file_, bytes);
  }
  std::string Get() const { return ReadWholeFile(file_); }
  // A directory iterator gives its entries in no fixed order, so a comparison with a list is only
  // dependable while at most one entry is expected.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  test::TempFolder folder_{"rvini"};
  // Members are initialised in the order of declaration: folder_ has to stand before dir_, and
  // dir_ before file_, since each is built from the one before.
  const std::string dir_ = folder_.path(), file_ = dir_ + "/Tom_Options.ini";
};

// Holds the forms that the first two tests depend on: blanks around an equals sign, a key with an
// empty value, a section name with ">" in it, and the single byte B6, which is not valid UTF-8 by
// itself and must pass through unchanged.
const char* const kOptions =
    "; written by hand\r\n"
    "[GENERAL]\r\n"
    "ViewPictures = TRUE\r\n"
    "AutoDefaults=4\r\n"
    "\r\n"
    "[ProductList]\r\n"
    "SORT=NAME\r\n"
    "GROUP=\r\n"
    "\r\n"
    "[Main>RetailerA]\r\n"
    "Notes=line one\xB6line two\r\n";

TEST_F(IniFileTest, FindsSectionsAndKeysIgnoringCase) {
  Put(kOptions);
  TMemIniFile ini(file_);
  EXPECT_EQ(ini.ReadString("general", "VIEWPICTURES", "x"), "TRUE");
  EXPECT_EQ(ini.ReadString("PRODUCTLIST", "sort", "MODEL"), "NAME");
  EXPECT_EQ(ini.ReadString("productlist", "group", "NONE"), "");  // present but empty
  EXPECT_EQ(ini.ReadString("productlist", "arrange", "NONE"), "NONE");
  EXPECT_EQ(ini.ReadString("nosuch", "sort", "d"), "d");
  EXPECT_EQ(ini.ReadString("main>retailera", "notes", ""), "line one\xB6line two");
  EXPECT_TRUE(ini.SectionExists("MAIN>RETAILERA"));
  EXPECT_TRUE(ini.ValueExists("General", "autodefaults"));
  EXPECT_FALSE(ini.ValueExists("General", "nosuch"));
  // Lookups ignore case, but listed names come back in the spelling and order of the file.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"GENERAL", "ProductList", "Main>RetailerA"}));
  EXPECT_EQ(ini.ReadSection("productlist"), (std::vector<std::string>{"SORT", "GROUP"}));
  EXPECT_EQ(ini.ReadSectionValues("GENERAL"), (std::vector<std::string>{"ViewPictures=TRUE", "AutoDefaults=4"}));
}

TEST_F(IniFileTest, RewriteKeepsOrderSpellingCommentsAndBytes) {
  Put(kOptions);
  TMemIniFile ini(file_);
  ini.WriteString("general", "VIEWPICTURES", "FALSE");  // keeps "ViewPictures" and its place
  // The value has an equals sign, quotes, a backslash and a byte above 7F, so any quoting or
  // re-encoding on the way to the file would show in the comparison below.
  ini.WriteString("General", "LastExportDir", "/home/tom/\xE4x = \"y\" \\z");
  ini.WriteString("INCREMENTING_VERSION", "VERSION_NUMBER", "1");
  ini.UpdateFile();
  // The written layout puts one blank line after the leading comment and after each section, the
  // last one included. A changed line loses the blanks around its equals sign, new keys go to the
  // end of their section, and a new section goes to the end of the file.
  EXPECT_EQ(Get(),
            "; written by hand\r\n"
            "\r\n"
            "[GENERAL]\r\n"
            "ViewPictures=FALSE\r\n"
            "AutoDefaults=4\r\n"
            "LastExportDir=/home/tom/\xE4x = \"y\" \\z\r\n"
            "\r\n"
            "[ProductList]\r\n"
            "SORT=NAME\r\n"
            "GROUP=\r\n"
            "\r\n"
            "[Main>RetailerA]\r\n"
            "Notes=line one\xB6line two\r\n"
            "\r\n"
            "[INCREMENTING_VERSION]\r\n"
            "VERSION_NUMBER=1\r\n"
            "\r\n");
  // Read back as written, no escaping anywhere.
  TMemIniFile again(file_);
  // Only the first equals sign separates key from value; the one inside the value belongs to the
  // text.
  EXPECT_EQ(again.ReadString("GENERAL", "lastexportdir", ""), "/home/tom/\xE4x = \"y\" \\z");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Tom_Options.ini"});
}

TEST_F(IniFileTest, WritingOneKeyLeavesTheOtherLinesAsTheyAre) {
  TIniFile ini(file_);
  ini.WriteString("S", "Padded", "  x ");
  ini.WriteString("S", "Other", "y");
  // The file is changed behind the back of ini here, so the next WriteString has to start from the
  // file as it now stands, or section T would be lost.
  Put(Get() + "[T]\r\nSpaced = z \r\n");
  ini.WriteString("T", "New", "1");
  EXPECT_EQ(Get(), "[S]\r\nPadded=  x \r\nOther=y\r\n\r\n[T]\r\nSpaced = z \r\nNew=1\r\n\r\n");
  // Values read back without the blanks around them.
  EXPECT_EQ(ini.ReadString("S", "Padded", ""), "x");
  // Writing the key itself replaces its whole line, so "Spaced = z " becomes "Spaced=w" in its old
  // place ahead of New.
  ini.WriteString("T", "Spaced", "w");
  EXPECT_EQ(ini.ReadSectionValues("T"), (std::vector<std::string>{"Spaced=w", "New=1"}));
}

TEST_F(IniFileTest, ReadsAnyLineEndAndOddLines) {
  // Mixes LF with a lone CR after "k=v", and adds a line without an equals sign, a second header
  // for the same section and a header that is never closed.
  Put("top=1\n[a]\nk=v\rno equals here\n[A]\nj = w \n[b\n");
  TMemIniFile ini(file_);
  EXPECT_EQ(ini.ReadString("a", "k", ""), "v");
  EXPECT_EQ(ini.ReadString("a", "j", ""), "w");  // the repeated section continues the first
  // Neither "no equals here" nor "[b" counts as a key, though both stay in the file as lines of
  // section a.
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"k", "j"}));
  EXPECT_EQ(ini.ReadString("a", "top", "-"), "-");  // lines before any section belong to none
  // Nothing was changed, yet the save still rewrites the file in the standard layout: CR LF
  // throughout, and the line under [A] moved below [a] without its repeated header.
  ini.UpdateFile();
  EXPECT_EQ(Get(), "top=1\r\n\r\n[a]\r\nk=v\r\nno equals here\r\nj = w \r\n[b\r\n\r\n");
}

TEST_F(IniFileTest, IntegersBooleansAndDeletion) {
  Put("[S]\nhex=$1F\nchex=0x10\nbad=12a\nneg=-7\none=1\nzero=0\nword=TRUE\n[T]\nk=v\n");
  TMemIniFile ini(file_);
  // A dollar sign marks hexadecimal just as 0x does: $1F is 1 * 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger("s", "hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("s", "chex", 0), 16);
  // "12a" is not read as 12: a value with anything left over after the digits gives the default.
  EXPECT_EQ(ini.ReadInteger("s", "bad", 4), 4);
  EXPECT_EQ(ini.ReadInteger("s", "neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("s", "missing", 11000), 11000);
  EXPECT_TRUE(ini.ReadBool("s", "one", false));
  EXPECT_FALSE(ini.ReadBool("s", "zero", true));
  EXPECT_TRUE(ini.ReadBool("s", "word", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("s", "word", false));
  ini.WriteBool("s", "flag", true);
  ini.WriteInteger("s", "count", -12);
  ini.DeleteKey("S", "BAD");
  ini.EraseSection("t");
  ini.UpdateFile();
  TMemIniFile again(file_);
  EXPECT_EQ(again.ReadString("s", "flag", ""), "1");
  EXPECT_EQ(again.ReadInteger("s", "count", 0), -12);
  EXPECT_FALSE(again.ValueExists("s", "bad"));
  EXPECT_FALSE(again.SectionExists("T"));
  // Seven keys at the start, less "bad", plus "flag" and "count", makes eight.
  EXPECT_EQ(again.ReadSection("s").size(), 8u);
}

TEST_F(IniFileTest, RefusesWhatWouldChangeTheFileStructure) {
  TMemIniFile ini(file_);
  // Each entry would read back as something else: a line break in a value could open a section of
  // its own, "k=x" would split at its first equals sign, "[k]" would look like a header and ";k"
  // like a comment, and a "]" would end the section name early.
  const struct {
    const char *section, *key, *value;
  } bad[] = {
      {"S", "k", "a\r\n[Admin]\r\nPassword=x"}, {"S", "k", "a\nb"}, {"S\n[T]", "k", "v"}, {"S", "k=x", "v"},
      {"S", "[k]", "v"}, {"S", ";k", "v"}, {"S", "", "v"}, {"", "k", "v"}, {"S]x", "k", "v"}, {"S]", "k", "v"},
  };
  for (const auto& b : bad) {
    EXPECT_THROW(ini.WriteString(b.section, b.key, b.value), EIniFileError) << b.key << "=" << b.value;
    TIniFile direct(file_);
    EXPECT_THROW(direct.WriteString(b.section, b.key, b.value), EIniFileError);
  }
  // The same ini object went through all the refused writes, so this save shows that none of them
  // left a pending change behind.
  ini.UpdateFile();
  EXPECT_EQ(Get(), "");
}

TEST_F(IniFileTest, IniFileWritesAtOnceAndMissingFilesReadAsEmpty) {
  TIniFile ini(file_);
  EXPECT_EQ(ini.ReadString("Settings", "Host", "none"), "none");
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.DeleteKey("Settings", "Host");  // nothing to delete: no file made
  EXPECT_FALSE(fs::exists(file_));
  ini.WriteString("Settings", "Host", "srv");
  ini.WriteInteger("Settings", "Port", 11000);
  EXPECT_EQ(Get(), "[Settings]\r\nHost=srv\r\nPort=11000\r\n\r\n");
  TIniFile other(file_);
  EXPECT_EQ(other.ReadInteger("SETTINGS", "port", 0), 11000);
  other.EraseSection("settings");
  // ini was built before other erased the section and must still answer the default, so a read may
  // not rely on what the object saw earlier.
  EXPECT_EQ(ini.ReadString("Settings", "Host", "gone"), "gone");
}

TEST_F(IniFileTest, TwoInMemoryCopiesMergeTheirChanges) {
  Put("[A]\nkeep=1\nold=x\n");
  // Both copies start from the same content; each save must then apply only its own changes to the
  // file as it is at that moment, deletions included.
  TMemIniFile first(file_), second(file_);
  first.WriteString("A", "fromFirst", "1");
  second.WriteString("B", "fromSecond", "2");
  second.DeleteKey("A", "old");
  first.UpdateFile();
  second.UpdateFile();  // does not throw away what the first one wrote
  TMemIniFile check(file_);
  EXPECT_EQ(check.ReadString("a", "keep", ""), "1");
  EXPECT_EQ(check.ReadString("a", "fromfirst", ""), "1");
  EXPECT_EQ(check.ReadString("b", "fromsecond", ""), "2");
  EXPECT_FALSE(check.ValueExists("a", "old"));
  // The second copy now also sees the first one's key.
  EXPECT_EQ(second.ReadString("a", "fromfirst", ""), "1");
}

TEST_F(IniFileTest, TwoThreadsWritingDifferentKeysLoseNothing) {
  constexpr int kKeys = 150;
  // Each thread has its own TIniFile, so the step of reading, changing and replacing the file must
  // exclude other objects, not just other calls on one object.
  auto writer = [this](const std::string& prefix) {
    TIniFile ini(file_);
    for (int i = 0; i < kKeys; ++i) ini.WriteString("Common", prefix + std::to_string(i), std::to_string(i));
  };
  TMemIniFile shared(file_);
  // Here both threads use one TMemIniFile, which must therefore guard its own content while one of
  // them is saving.
  auto sharedWriter = [&shared](const std::string& prefix) {
    for (int i = 0; i < kKeys; ++i) {
      shared.WriteString("Shared", prefix + std::to_string(i), "v");
      if (i % 10 == 0) shared.UpdateFile();
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(writer, "a");
  threads.emplace_back(writer, "b");
  threads.emplace_back(sharedWriter, "x");
  threads.emplace_back(sharedWriter, "y");
  for (auto& t : threads) t.join();
  // The threads save at i = 0, 10 and so on up to 140, so keys 141 to 149 may still be in memory
  // only until this call.
  shared.UpdateFile();
  TMemIniFile check(file_);
  EXPECT_EQ(check.ReadSection("common").size(), 2u * kKeys);
  EXPECT_EQ(check.ReadSection("shared").size(), 2u * kKeys);
  EXPECT_EQ(check.ReadString("common", "b149", ""), "149");
}

TEST_F(IniFileTest, TwoProcessesWritingDifferentKeysLoseNothing) {
  constexpr int kKeys = 100;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    int failed = 0;
    // An exception must not climb into the test runner inside the child, so it is turned into exit
    // status 1. Leaving through _exit also skips the destructors, and the fixture's folder stays
    // with the parent.
    try {
      TIniFile ini(file_);
      for (int i = 0; i < kKeys; ++i) ini.WriteString("Vars", "child" + std::to_string(i), "c");
    } catch (...) {
      failed = 1;
    }
    ::_exit(failed);
  }
  TIniFile ini(file_);
  for (int i = 0; i < kKeys; ++i) ini.WriteString("Vars", "parent" + std::to_string(i), "p");
  int status = 0;
  // The child has to be finished before the keys are counted, or its last writes might not be
  // there yet.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ini.ReadSection("vars").size(), 2u * kKeys);
}

}  // namespace
}  // namespace rv
