// The three option files on a port over a scripted engine: what a new user
// gets, how defaults of several lines and positional fields are stored,
// the change counter, the backup copy, the common-defaults mode (the local
// file untouched, the values sent one by one) and user names that must not
// name a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/ClientLogEvents.h"
#include "client/ClientOptions.h"
#include "client/OptionFiles.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "core/base/PackedStrings.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/CommonBodies.h"
#include "engine/protocol/SessionBodies.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/win/IniFile.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkList.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// A sheet of three edits: Notes, Price at position 3, and a read-only Code.
struct TSheetFixture {
  // The list receives the addresses of the links inside the edits, so the fixture has to stay
  // where it was built.
  TSheetFixture() {
    notes.RVLink().SetDataName("Notes");
    price.RVLink().SetDataName("Price");
    price.RVLink().SetDataPosition(3);
    code.RVLink().SetDataName("Code");
    code.ReadOnly = true;
    for (TRvcEdit* edit : {&notes, &price, &code}) links.AddControlLink(&edit->RVLink());
  }
  // The target carries a pointer to this fixture's list and must not be used after the fixture is
  // gone.
  TSheetDefaultsTarget Target() { return {&links, "RetailerA", true}; }
  TRvcEdit notes, price, code;
  // Declared after the edits and therefore destroyed before them, so the list does not outlive the
  // links whose addresses it was given.
  TRVControlLinkList links;
};

// Each test gets its own preferences folder setting, event log and option files object, wired to
// the scripted port. Tests change the scripted answers or the user names and then look at both the
// files on disk and the requests recorded by the port.
class OptionFilesTest : public test::ScriptedPortFixture {
protected:
  void SetUp() override {
    ScriptedPortFixture::SetUp();
    port_.CurrentDatabase = "Main";
    // Nothing newer on the server; uploads succeed.
    Answer(REQUEST_RETRIEVEUSERPREFS, RESULT_VERSIONS_MATCH);
    // Local defaults are the starting mode; a test that wants the common defaults calls
    // UseCommon(true) later to replace this answer.
    UseCommon(false);
    // The log and the option files are given pointers to the fixture's own members, so one folder
    // setting serves both, and messages from files_ end up in log_.
    log_.Dirs = &prefs_.Dirs;
    files_.Port = &port_;
    files_.Dirs = &prefs_.Dirs;
    files_.Log = &log_;
    files_.UserName = "ann";
  }
  void UseCommon(bool use) {
    AnswerWith(REQUEST_USE_COMMONDEFAULTS, RESULT_OK,
               [&](TStream& s) { WriteBody(s, TUseCommonDefaultsReply{.Use = use}); });
  }
  // The name is appended without a separator, so the folder name has to end with one.
  std::string Prefs(const std::string& name) { return prefs_.Dirs.GetPreferencesDir() + name; }
  // Covers what the port has sent since the last ClearSent, or since the start of the test if
  // there was none.
  int Count(std::uint16_t code) {
    int n = 0;
    for (const auto& sent : Sent()) n += sent.Code == code;
    return n;
  }
  // An upload's body begins with the file name as a packed string, so reading that one string is
  // enough and the file contents after it are left unread. The names come back in the order sent,
  // which lets a test check the order of uploads too.
  std::vector<std::string> SentFiles() {
    std::vector<std::string> names;
    for (const auto& sent : Sent()) {
      if (sent.Code != REQUEST_SENDFILE) continue;
      TMemoryStream body(sent.Body);
      names.push_back(Norv_ReadPackedStr(body));
    }
    return names;
  }
  // Returns the exit status of cmp: 0 for identical bytes, 1 for a difference and a higher value
  // if a file cannot be read. Comparing with 0 therefore also fails when one of the files is
  // absent.
  static int Cmp(const std::string& a, const std::string& b) {
    return test::RunCommand("cmp -s " + test::ShellQuote(a) + " " + test::ShellQuote(b)).exitCode;
  }

  TClientLogEvents log_;
  TClientOptionFiles files_;
};

TEST_F(OptionFilesTest, ANewUserGetsTheDefaults) {
  const TClientOptions options = files_.LoadUserOptions();
  EXPECT_EQ(options.SortOptions, TRVProductSortOptions::Of({psSortModel})) << "sorted by model, no group or arrangement";
  EXPECT_TRUE(options.ViewPictures);
  EXPECT_FALSE(options.ShowInactiveProducts);
  EXPECT_FALSE(options.ShowDeletedProducts);
  EXPECT_EQ(options.AutoDefaults, 4);
  EXPECT_EQ(options.BatchType, ".xml");
  EXPECT_EQ(Count(REQUEST_RETRIEVEUSERPREFS), 3) << "each file is asked for";
}

// Words match without regard to case, as "name" and "CREATED" show. An unknown word such as SIZE
// sets no sort bit at all, which differs from a new user's psSortModel. AUTODEFAULTS=x falls back
// to 4 while a readable 0 is kept, and an export folder that does not exist is read as no folder.
TEST_F(OptionFilesTest, OptionValuesReadAsTheirTablesSay) {
  struct TCase {
    const char* Lines;
    TRVProductSortOptions Sort;
    int AutoDefaults;
  } cases[] = {
      {"[PRODUCTLIST]\nSORT=name\nGROUP=Status\nARRANGE=CREATED\n",
       TRVProductSortOptions::Of({psSortName, psGroupStatus, psArrangeCreated}), 4},
      {"[PRODUCTLIST]\nSORT=SIZE\nGROUP=BATCH\n[GENERAL]\nAUTODEFAULTS=x\n", {}, 4},
      {"[PRODUCTLIST]\nSORT=DATE\n[GENERAL]\nAUTODEFAULTS=0\nLASTEXPORTDIR=/no/such/folder\n",
       TRVProductSortOptions::Of({psSortDate}), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    // The file is replaced before each load, so nothing from the previous case's text can carry
    // over.
    WriteFileAtomic(Prefs("ann_Options.ini"), c.Lines);
    const TClientOptions options = files_.LoadUserOptions();
    EXPECT_EQ(options.SortOptions.Bits, c.Sort.Bits);
    EXPECT_EQ(options.AutoDefaults, c.AutoDefaults);
    EXPECT_EQ(options.LastExportDir, "");
  }
}

TEST_F(OptionFilesTest, SavingWritesEveryKeyKeepsTheExportNamesAndBacksUp) {
  WriteFileAtomic(Prefs("ann_Options.ini"), "[EXPORT_FILENAMES]\r\nRetailerA=%m.txt\r\n");
  TClientOptions options = files_.LoadUserOptions();
  options.SortOptions = TRVProductSortOptions::Of({psSortDate, psGroupBatch, psArrangeUncreated});
  options.RecentSheets = {"S1", "S2", "S3"};
  // Taken after loading and just before saving, because the backup is expected to hold the file as
  // the save found it.
  const std::string before = ReadWholeFile(Prefs("ann_Options.ini"));
  files_.SaveUserOptions(options, {});
  EXPECT_EQ(ReadWholeFile(Prefs("ann_Options.bak")), before);

  TMemIniFile saved(Prefs("ann_Options.ini"));
  EXPECT_EQ(saved.ReadString("PRODUCTLIST", "SORT", ""), "DATE");
  EXPECT_EQ(saved.ReadString("PRODUCTLIST", "GROUP", ""), "NONE") << "grouping by batch is stored as none";
  EXPECT_EQ(saved.ReadString("PRODUCTLIST", "ARRANGE", ""), "UNCREATED");
  EXPECT_EQ(saved.ReadString("EXPORT_FILENAMES", "RetailerA", ""), "%m.txt");
  // Three recent sheets fill the first three keys, and the remaining ones up to 10 are written
  // blank. The "?" default tells a blank key from one that was not written: a missing key would
  // read as "?".
  EXPECT_EQ(saved.ReadString("GENERAL", "VIEWLASTSHEETS_3", "?"), "S3");
  EXPECT_EQ(saved.ReadString("GENERAL", "VIEWLASTSHEETS_4", "?"), "");
  EXPECT_EQ(saved.ReadString("GENERAL", "VIEWLASTSHEETS_10", "?"), "");
  EXPECT_EQ(saved.ReadInteger("INCREMENTING_VERSION", "VERSION_NUMBER", 0), 1);

  // A second save backs up the first one byte for byte.
  const std::string first = ReadWholeFile(Prefs("ann_Options.ini"));
  files_.SaveUserOptions(options, {});
  // The text of the first save is put into a file of its own so that cmp can compare it with the
  // backup made by the second save.
  WriteFileAtomic(Prefs("first.ini"), first);
  EXPECT_EQ(Cmp(Prefs("first.ini"), Prefs("ann_Options.bak")), 0);
  const std::string optionsName = "RVSystem\\System\\Preferences\\ann_Options.ini";
  const std::string sheetsName = "RVSystem\\System\\Preferences\\ann_Sheets.ini";
  EXPECT_EQ(SentFiles(), (std::vector<std::string>{optionsName, sheetsName, optionsName, sheetsName}))
      << "no sheet had defaults, so no defaults file exists to go up";
}

// The largest value that still counts up is 2147483640, giving 2147483641. From there the counter
// starts over at 1 or 0, depending on the wrap mode, and so stays within 32 bits. Text that is too
// large, partly numeric or blank is treated like an absent counter and gives 1.
TEST_F(OptionFilesTest, TheChangeCounterWrapsAndSurvivesDamage) {
  struct TCase {
    const char* Stored;
    TVersionWrap Wrap;
    std::int32_t Next;
  } cases[] = {
      {nullptr, TVersionWrap::ToOne, 1},
      {"2147483640", TVersionWrap::ToOne, 2147483641},
      {"2147483641", TVersionWrap::ToOne, 1},
      {"2147483641", TVersionWrap::ToZero, 0},
      {"99999999999", TVersionWrap::ToOne, 1},
      {"12abc", TVersionWrap::ToOne, 1},
      {"", TVersionWrap::ToOne, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored ? c.Stored : "(absent)");
    TMemIniFile file(Prefs("counter.ini"));
    // Removing the section first makes a null Stored mean that there is no counter, whatever the
    // previous case left.
    file.EraseSection(kVersionSection);
    if (c.Stored) file.WriteString(kVersionSection, kVersionKey, c.Stored);
    EXPECT_EQ(NextVersionNumber(file, c.Wrap), c.Next);
  }
}

// The section name joins database and sheet as Main>RetailerA, and a field with a position gets it
// as a suffix, so Price at 3 becomes Price.3. A line break inside a value is stored as the single
// byte B6, because a real one would end the entry.
TEST_F(OptionFilesTest, DefaultsOfSeveralLinesAndPositionsAreStoredOnOneLine) {
  files_.LoadUserOptions();
  TSheetFixture sheet;
  sheet.notes.RVLink().SetDefaultString("a\r\nb");
  sheet.price.RVLink().SetDefaultString("9.5");
  files_.SaveUserOptions({}, {sheet.Target()});

  const std::string file = Prefs("ann_Defaults.ini");
  // The raw bytes are examined outside the ini classes, so an error shared by their reading and
  // writing cannot hide. The search starts at the section header; if the header is absent, index
  // raises an exception and Python exits with a nonzero status, which fails the check as well.
  const auto check = test::RunCommand(
      "/usr/bin/python3 -c \"import sys; d=open(sys.argv[1],'rb').read(); "
      "i=d.index(b'[Main>RetailerA]\\r\\n'); s=d[i:]; "
      "sys.exit(0 if b'\\r\\nNotes=a\\xb6b\\r\\n' in s and b'\\r\\nPrice.3=9.5\\r\\n' in s else 1)\" " +
      test::ShellQuote(file));
  EXPECT_EQ(check.exitCode, 0) << ReadWholeFile(file);

  // Read back: two lines again; the read-only edit keeps its own default.
  TSheetFixture other;
  other.code.RVLink().SetDefaultString("kept");
  files_.OpenDefaultsFile();
  files_.LoadSheetDefaults(other.Target());
  EXPECT_EQ(other.notes.RVLink().DefaultString(), "a\r\nb");
  EXPECT_EQ(other.price.RVLink().DefaultString(), "9.5");
  EXPECT_EQ(other.code.RVLink().DefaultString(), "kept");

  // A default cleared since leaves the file; the others stay.
  other.price.RVLink().SetDefaultString("");
  files_.StoreSheetDefaults(other.Target());
  TMemIniFile saved(file);
  // Price.3 is gone because its default is now blank. Code appears because being read-only does
  // not keep a default from being stored.
  EXPECT_EQ(saved.ReadSection("Main>RetailerA"), (std::vector<std::string>{"Notes", "Code"}));
}

TEST_F(OptionFilesTest, CommonDefaultsGoToTheServerAndLeaveTheLocalFile) {
  files_.LoadUserOptions();
  TSheetFixture sheet;
  sheet.notes.RVLink().SetDefaultString("local");
  // This save still runs in local mode and creates the file that the common mode must leave alone.
  files_.SaveUserOptions({}, {sheet.Target()});
  const std::string file = Prefs("ann_Defaults.ini");
  WriteFileAtomic(Prefs("before.ini"), ReadWholeFile(file));

  // Both answers are in place before the defaults file is opened again, so the load that follows
  // works with the server's values instead of "local".
  UseCommon(true);
  AnswerWith(REQUEST_GET_COMMONDEFAULTS, RESULT_OK,
             [](TStream& s) { WriteBody(s, TTextsReply{.Texts = {"Notes=x\xb6y", "Price.3=7"}}); });
  files_.OpenDefaultsFile();
  files_.LoadSheetDefaults(sheet.Target());
  EXPECT_EQ(sheet.notes.RVLink().DefaultString(), "x\r\ny");
  EXPECT_EQ(sheet.price.RVLink().DefaultString(), "7");

  // Forgets the uploads of the earlier local save; otherwise the check for no REQUEST_SENDFILE
  // would count them.
  ClearSent();
  sheet.notes.RVLink().SetDefaultString("n\r\n2");
  files_.SaveDefaultsFile({sheet.Target()});
  EXPECT_EQ(Cmp(Prefs("before.ini"), file), 0) << "the local file is only a cache";
  EXPECT_EQ(Count(REQUEST_SENDFILE), 0);
  std::vector<TSetCommonDefaultRequest> values;
  for (const auto& sent : Sent()) {
    if (sent.Code != REQUEST_SET_COMMONDEFAULT) continue;
    TMemoryStream body(sent.Body);
    ReadBody(body, values.emplace_back());
  }
  // Notes and Price have defaults and Code has none, so two requests are expected, in the order of
  // the sheet's links.
  ASSERT_EQ(values.size(), 2u) << "one request per default";
  EXPECT_EQ(values[0].First, "Main");
  EXPECT_EQ(values[0].Second, "RetailerA");
  EXPECT_EQ(values[0].Key, "Notes") << "the key travels before the value";
  // The literal is split because a hex escape takes in as many hex digits as follow, and the 2
  // would become part of it.
  EXPECT_EQ(values[0].Value, "n\xb6" "2");
  EXPECT_EQ(values[1].Key, "Price.3");
}

TEST_F(OptionFilesTest, AlternateDefaultsAreReadButNeverWritten) {
  WriteFileAtomic(Prefs("bob_Defaults.ini"), "[Main>RetailerA]\r\nNotes=bob's\r\n");
  WriteFileAtomic(Prefs("before.ini"), ReadWholeFile(Prefs("bob_Defaults.ini")));
  // Set before loading, since loading the user options is what opens the defaults file that the
  // sheet then reads.
  files_.AlternateDefaultsUser = "bob";
  files_.LoadUserOptions();
  TSheetFixture sheet;
  files_.LoadSheetDefaults(sheet.Target());
  EXPECT_EQ(sheet.notes.RVLink().DefaultString(), "bob's");
  sheet.notes.RVLink().SetDefaultString("changed");
  files_.SaveUserOptions({}, {sheet.Target()});
  // Neither user's defaults file may change: bob's stays as it was, and the save does not create
  // one for ann.
  EXPECT_EQ(Cmp(Prefs("before.ini"), Prefs("bob_Defaults.ini")), 0);
  EXPECT_FALSE(std::filesystem::exists(Prefs("ann_Defaults.ini")));
}

TEST_F(OptionFilesTest, AUserNameUnfitForAFileBuildsNoPath) {
  struct TCase {
    const char* User;
    const char* Alternate;
  } cases[] = {{"ann", "../x"}, {"ann", "a/b"}, {"../ann", ""}, {"ann\\..", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.User) + " / " + c.Alternate);
    ClearSent();
    log_.Lines.clear();
    files_.UserName = c.User;
    files_.AlternateDefaultsUser = c.Alternate;
    files_.LoadUserOptions();
    files_.SaveUserOptions({}, {});
    const bool userFit = std::string(c.User) == "ann";
    EXPECT_EQ(files_.DefaultsFile(), nullptr);
    EXPECT_EQ(files_.OptionsFile() != nullptr, userFit);
    EXPECT_FALSE(log_.Lines.empty()) << "the event log says why";
    for (const auto& sent : Sent()) {
      if (sent.Code != REQUEST_RETRIEVEUSERPREFS) continue;
      TMemoryStream body(sent.Body);
      // Names sent to the server are built with backslashes, so a forward slash here would have
      // come from a user name.
      EXPECT_EQ(Norv_ReadPackedStr(body).find('/'), std::string::npos);
    }
  }
  // These are the places where the files would land if the names were joined to the folder
  // unchecked.
  EXPECT_FALSE(std::filesystem::exists(prefs_.Dirs.GetPreferencesDir() + "../x_Defaults.ini"));
  EXPECT_FALSE(std::filesystem::exists(prefs_.Dirs.GetPreferencesDir() + "../ann_Options.ini"));
}

}  // namespace
}  // namespace rv
