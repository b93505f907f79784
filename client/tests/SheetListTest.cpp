// The sheet list of the current database: the edition's masks and the
// user's rights as tables, then whole fills on a forms folder with the
// user's sheets and defaults files (the change counter's wrap, the .bak
// copies, the pruned sections, the cache and the binary summary), the
// engine's list without SyncForms, and lists that come out empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/SheetList.h"
#include "core/base/ValueScope.h"
#include "core/data/SheetList.h"
#include "core/data/VersionInfo.h"
#include "core/xml/XmlWriter.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/FileBodies.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/win/IniFile.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

using Names = std::vector<std::string>;

// Table and Template have defaults, so a row such as {"Bolt"} stands for a sheet on Master_General
// made from no template, and a case names only what it varies.
struct TSheetRow {
  const char* File;
  const char* Table = "Master_General";
  const char* Template = "";
};

// Puts the sheets into the list in the order of the rows, which later checks rely on when they
// compare names without sorting. The local sheet is gone after each turn, so the list needs a copy
// of its own.
void Fill(TRVQuoteInfoList& list, const std::vector<TSheetRow>& rows) {
  for (const TSheetRow& row : rows) {
    TRVQuoteInfo sheet;
    sheet.FileName = row.File;
    sheet.MainTable = row.Table;
    sheet.Template = row.Template;
    list.AddCopy(sheet);
  }
}

Names FileNames(const TRVQuoteInfoList& list) {
  Names names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.GetItem(i).FileName);
  return names;
}

TEST(SheetListFilters, TheEditionsMasksKeepTheMasterSheetAndJudgeCustomSheetsByTheirTemplate) {
  // Case two shows the template rule: Custom_A does not match Bolt*, but its template Bolt does,
  // so it stays, while Nut goes. In case three Custom_A goes because its template Bolt is
  // excluded. Custom_C goes there because its own table Master_General fails Other_*, although the
  // sheet _Internal named as its template sits on Other_Internal.
  struct TCase {
    const char* Sheets;  // AllowedSheetMasks
    const char* Excluded;
    const char* Tables;
    Names Expected;
  } cases[] = {
      {"*", "KOLV_*;_*", "*", {"rvMaster", "Bolt", "Nut", "Custom_A"}},
      {"Bolt*", "", "Master_*", {"rvMaster", "Bolt", "Custom_A"}},
      {"*", "Bolt", "Other_*", {"rvMaster", "Nut", "_Internal", "Custom_B"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Sheets) + " / " + c.Excluded + " / " + c.Tables);
    // ApplyEditionFilter gets nothing but the list, so the three masks must be in place in
    // RVVersionInfo() before it is called. The scopes are named variables so that they live until
    // the end of the turn.
    TValueScope sheets(RVVersionInfo().AllowedSheetMasks, c.Sheets);
    TValueScope excluded(RVVersionInfo().ExcludedSheetMasks, c.Excluded);
    TValueScope tables(RVVersionInfo().AllowedTableMasks, c.Tables);
    TRVQuoteInfoList list;
    // The master sheet stays whatever its name's case and table.
    Fill(list, {{"rvMaster", "Nowhere"},
                {"Bolt"},
                {"Nut", "Other_Nut"},
                {"KOLV_Hidden"},
                {"_Internal", "Other_Internal"},
                {"Custom_A", "Master_General", "Bolt"},
                {"Custom_B", "Other_Custom", "KOLV_Base"},
                {"Custom_C", "Master_General", "_Internal"}});
    ApplyEditionFilter(list);
    // Compared unsorted: the filter has to leave the remaining sheets in their old order.
    EXPECT_EQ(FileNames(list), c.Expected);
  }
}

TEST(SheetListFilters, RightsOfTheDatabaseRemoveHiddenAndDeletedSheetsAndMarkObsoleteOnes) {
  struct TCase {
    const char* Name;
    const char* Database;  // the current one; the user's entry is "Main"
    // With mode 1 the items are the exceptions to a list that otherwise allows; with mode 0 they
    // are the only sheets allowed. So mode 0 with "bolt" leaves Bolt and the master sheet, and the
    // lower-case "bolt" and "main" show that case does not matter for sheet or database names.
    std::uint8_t ViewMode;
    Names ViewItems;
    Names Deleted, Obsolete;
    // ExpectedObsolete follows the order of the sheet list, not of the rights: Obsolete holds Bolt
    // before RVMaster, and the answer is RVMaster, Bolt.
    Names Expected, ExpectedObsolete;
  } cases[] = {
      {"all viewable", "Main", 1, {}, {}, {}, {"RVMaster", "Bolt", "Nut", "Washer"}, {}},
      {"only Bolt viewable", "main", 0, {"bolt"}, {}, {}, {"RVMaster", "Bolt"}, {}},
      {"deleted and obsolete", "Main", 1, {}, {"Nut"}, {"Bolt", "RVMaster"}, {"RVMaster", "Bolt", "Washer"},
       {"RVMaster", "Bolt"}},
      {"master hidden and deleted stays", "Main", 1, {"RVMaster"}, {"RVMaster"}, {},
       {"RVMaster", "Bolt", "Nut", "Washer"}, {}},
      // No entry for the database: rights 0, so only the master sheet.
      {"no rights entry", "Other", 1, {}, {}, {"Bolt"}, {"RVMaster"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRVUserDef user;
    user.Rights.AddDatabase("Main");
    // Must be a reference, since the assignments below have to land in the user's own entry. Index
    // 0 is the entry added on the line before, the only one this new user has.
    TRVUserDatabaseRights& rights = user.Rights.GetItem(0);
    rights.ViewList.Mode = c.ViewMode;
    rights.ViewList.Items = c.ViewItems;
    rights.DeletedSheets = c.Deleted;
    rights.ObsoleteSheets = c.Obsolete;
    TRVQuoteInfoList list;
    Fill(list, {{"RVMaster"}, {"Bolt"}, {"Nut"}, {"Washer"}});
    // One call does both jobs: it strikes sheets off the list in place and returns the names of
    // the obsolete ones that stay. The names left are therefore checked after it.
    EXPECT_EQ(ApplyRightsFilter(list, &user, c.Database), c.ExpectedObsolete);
    EXPECT_EQ(FileNames(list), c.Expected);
  }
  // A null user is a permitted argument and counts like a user without an entry for the database:
  // the master sheet stays, and nothing is reported as obsolete.
  TRVQuoteInfoList list;
  Fill(list, {{"RVMaster"}, {"Bolt"}});
  EXPECT_TRUE(ApplyRightsFilter(list, nullptr, "Main").empty());
  EXPECT_EQ(FileNames(list), (Names{"RVMaster"})) << "no user, no rights";
}

// Runs whole fills against real files in the fixture's folders and a scripted port. The tests
// write sheets and ini files first, then call FillSheetList with Source(), then read the results
// back from disk.
class SheetListFill : public test::ScriptedPortFixture {
protected:
  void SetUp() override {
    ScriptedPortFixture::SetUp();
    user_.Name = "ann";
    // The entry carries the name that Source() passes as DatabaseName. Its rights stay at their
    // defaults, which let the sheets through, so what drops out in these tests is the work of the
    // edition's masks.
    user_.Rights.AddDatabase("Main");
  }
  // A plain XML sheet file in the forms folder.
  void Sheet(const std::string& file, const std::string& mainTable = "Master_General") {
    TRVQuoteInfo q;
    q.Company = "Acme";
    q.Name = file;
    q.MainTable = mainTable;
    TNorvXMLWriter w;
    w.StartElement("TRVForm");
    q.WriteXML(w);
    // The elements have to be closed before the save, or the file would not be well-formed XML.
    w.EndAllElements();
    w.SaveToFile(Forms(file + ".rvx"));
  }
  // The name is appended directly, so the directory getters have to answer paths that end with a
  // separator.
  std::string Forms(const std::string& name) const { return prefs_.Dirs.GetFormsDir() + name; }
  std::string Prefs(const std::string& name) const { return prefs_.Dirs.GetPreferencesDir() + name; }
  // Loads both ini files afresh from disk, so a second fill sees what the first one wrote. The
  // source holds plain pointers to objects the fixture owns, and the next call replaces those
  // objects, so a source must not be used once Source() has been called again.
  TSheetListSource Source(bool syncForms = true) {
    sheetsFile_ = std::make_unique<TMemIniFile>(Prefs("ann_Sheets.ini"));
    defaultsFile_ = std::make_unique<TMemIniFile>(Prefs("ann_Defaults.ini"));
    return {.Dirs = &prefs_.Dirs,
            .Port = &port_,
            .SyncForms = syncForms,
            .User = &user_,
            .DatabaseName = "Main",
            .SheetsFile = sheetsFile_.get(),
            .DefaultsFile = defaultsFile_.get()};
  }
  // Answers 0 only when both files can be read and are equal byte for byte. cmp gives 1 for a
  // difference and more for a missing file, so a .bak that was never written fails the check too.
  static int Cmp(const std::string& a, const std::string& b) {
    return test::RunCommand("cmp -s " + test::ShellQuote(a) + " " + test::ShellQuote(b)).exitCode;
  }
  // Opens the file anew, so the checks see what reached the disk and not the state of the
  // fixture's ini objects.
  static std::vector<std::string> Sections(const std::string& file) { return TMemIniFile(file).ReadSections(); }
  static std::string Version(const std::string& file) {
    return TMemIniFile(file).ReadString("INCREMENTING_VERSION", "VERSION_NUMBER", "");
  }

  TRVUserDef user_;
  std::unique_ptr<TMemIniFile> sheetsFile_, defaultsFile_;
};

TEST_F(SheetListFill, TheFormsFolderFillsTheListAndTheUsersFilesFollowIt) {
  for (const char* file : {"RVMaster", "Bolt", "Nut", "KOLV_Hidden"}) Sheet(file);
  // The counter starts six below 2147483647, the largest signed 32-bit value. Bolt is switched off
  // by the user, and Gone has no file in the forms folder.
  const std::string sheets = "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=2147483641\r\n\r\n"
                             "[SHEETS]\r\nBolt=FALSE\r\nGone=TRUE\r\n";
  // A section belongs to a sheet when it reads database>sheet. Loose has no separator and >Odd has
  // no database, so both are pruned, while Other>Gone stays because this fill cannot judge another
  // database's sheets.
  const std::string defaults = "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=2147483641\r\n\r\n"
                               "[Main>Bolt]\r\nPrice=1\r\n\r\n[Main>Gone]\r\nPrice=2\r\n\r\n"
                               "[Other>Gone]\r\nPrice=3\r\n\r\n[Loose]\r\nPrice=4\r\n\r\n[>Odd]\r\nPrice=5\r\n";
  WriteFileAtomic(Prefs("ann_Sheets.ini"), sheets);
  WriteFileAtomic(Prefs("ann_Defaults.ini"), defaults);
  // The same bytes are put aside outside the preferences folder, where the fill does not write, to
  // compare with the .bak files later.
  WriteFileAtomic(root_ + "/sheets.was", sheets);
  WriteFileAtomic(root_ + "/defaults.was", defaults);

  TRVQuoteInfoList list;
  const TSheetListOutcome outcome = FillSheetList(Source(), list);
  ASSERT_EQ(outcome.Result, RESULT_OK) << outcome.Error.Text;
  EXPECT_TRUE(Sent().empty()) << "SyncForms reads the forms folder, not the engine";
  Names names = FileNames(list);
  // Sorted so that the check rests on which sheets came through and not on their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{"Bolt", "Nut", "RVMaster"}));
  // Bolt=FALSE in the sheets file turns into Visible false. Nut and RVMaster have no entry there,
  // and a sheet without one starts out visible.
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_EQ(list.GetItem(i).Visible, list.GetItem(i).FileName != "Bolt") << list.GetItem(i).FileName;

  // The cache is well-formed XML; the summary counts the sheets before the
  // edition's masks narrowed them.
  EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(Forms("FormsList.xml")) + " 2>&1").exitCode, 0);
  // The summary begins with its count as a 32-bit number. It is 4 because KOLV_Hidden is still
  // counted, although the list returned holds only three sheets.
  TMemoryStream summary(ReadWholeFile(Forms("RVQuoteSheets.bin")));
  EXPECT_EQ(summary.ReadI32(), 4);

  // The sheets file: the gone sheet struck off, new sheets shown, the
  // counter wrapped to 1, the old file kept as .bak.
  TMemIniFile written(Prefs("ann_Sheets.ini"));
  Names keys = written.ReadSection("SHEETS");
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (Names{"Bolt", "Nut", "RVMaster"}));
  EXPECT_EQ(written.ReadString("SHEETS", "Bolt", ""), "FALSE");
  EXPECT_EQ(Version(Prefs("ann_Sheets.ini")), "1");
  EXPECT_EQ(Cmp(Prefs("ann_Sheets.bak"), root_ + "/sheets.was"), 0);

  // The defaults file: only this database's gone sheet and the sections of
  // no sheet go; the counter wraps to 0 here.
  EXPECT_EQ(Sections(Prefs("ann_Defaults.ini")), (Names{"INCREMENTING_VERSION", "Main>Bolt", "Other>Gone"}));
  EXPECT_EQ(Version(Prefs("ann_Defaults.ini")), "0");
  EXPECT_EQ(Cmp(Prefs("ann_Defaults.bak"), root_ + "/defaults.was"), 0);

  // Nothing changed since: neither file is written again.
  TRVQuoteInfoList again;
  // Another write would have raised the counters and replaced the .bak with the first fill's
  // output, so unchanged counters and an unchanged .bak prove that nothing was written.
  EXPECT_EQ(FillSheetList(Source(), again).Result, RESULT_OK);
  EXPECT_EQ(Version(Prefs("ann_Sheets.ini")), "1");
  EXPECT_EQ(Version(Prefs("ann_Defaults.ini")), "0");
  EXPECT_EQ(Cmp(Prefs("ann_Sheets.bak"), root_ + "/sheets.was"), 0);
}

TEST_F(SheetListFill, ADamagedCacheCostsOnlyARescan) {
  Sheet("RVMaster");
  Sheet("Bolt");
  // The text parses as XML but has a foreign root element, so the cache has to be turned down for
  // its content and not for its syntax.
  WriteFileAtomic(Forms("FormsList.xml"), "<NotAList/>");
  TRVQuoteInfoList list;
  EXPECT_EQ(FillSheetList(Source(), list).Result, RESULT_OK);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(Forms("FormsList.xml")) + " 2>&1").exitCode, 0);
}

TEST_F(SheetListFill, WithoutSyncFormsTheEnginesListIsUsed) {
  TRVQuoteInfoList served;
  Fill(served, {{"RVMaster"}, {"Bolt"}, {"_Internal"}});
  // The lambda holds served by reference and runs when the request arrives, so served has to
  // outlive the fill.
  AnswerWith(REQUEST_GET_QUOTELIST, RESULT_OK, [&](TStream& s) { WriteBody(s, TGetQuoteListReply{.Sheets = served}); });
  Sheet("Local");  // not asked for
  TRVQuoteInfoList list;
  EXPECT_EQ(FillSheetList(Source(false), list).Result, RESULT_OK);
  // The engine sent RVMaster first and _Internal last. The edition's masks apply to its list as
  // well, so _Internal is gone, and Local never appears because the forms folder is not scanned.
  EXPECT_EQ(FileNames(list), (Names{"Bolt", "RVMaster"})) << "sorted by the summary's save";
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].Code, REQUEST_GET_QUOTELIST);
}

TEST_F(SheetListFill, AListThatComesOutEmptyIsAnError) {
  // The error depends on what is left after filtering, not on what was found: two files that the
  // masks both refuse end like an empty folder, while the master sheet alone is enough.
  struct TCase {
    const char* Name;
    Names Files;
    int Result;
  } cases[] = {
      {"no sheets", {}, ERROR_INVALIDFILENAME},
      {"none allowed", {"KOLV_One", "_Two"}, ERROR_INVALIDFILENAME},
      {"only the master sheet", {"RVMaster"}, RESULT_OK},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removing the whole folder also removes the cache and the summary left by the case before. It
    // is created again at once because Sheet() saves into it.
    std::filesystem::remove_all(prefs_.Dirs.GetFormsDir());
    std::filesystem::create_directories(prefs_.Dirs.GetFormsDir());
    for (const std::string& file : c.Files) Sheet(file);
    TRVQuoteInfoList list;
    const TSheetListOutcome outcome = FillSheetList(Source(), list);
    EXPECT_EQ(outcome.Result, c.Result);
    // The message is part of the contract only on failure, so the case that succeeds skips it.
    if (c.Result != RESULT_OK) {
      EXPECT_EQ(outcome.Error.Caption, "Cannot Find Quote Forms");
      EXPECT_EQ(outcome.Error.Buttons, (Names{"Abort"}));
      EXPECT_EQ(outcome.Error.Text,
                "<>No valid quote forms installed<><>Please contact Norvane Software for assistance");
    }
  }
}

}  // namespace
}  // namespace rv
