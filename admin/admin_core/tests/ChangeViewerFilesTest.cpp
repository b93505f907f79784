// The change viewer's files and lists without a window: the master field
// list from link names and from a sheet file, which report names are
// listed, archives unpacked or refused (made by Python's zipfile, the
// hostile ones too) and the field pages' moves and the preferences page's
// save rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin/admin_core/ChangeMasterFields.h"
#include "admin/admin_core/ChangeReportFiles.h"
#include "admin/admin_core/ChangeViewerWork.h"
#include "core/data/RVConstants.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Runs a Python script that writes the archive "zip" (a zipfile.ZipFile).
void MakeZip(const std::string& file, const std::string& body) {
  // The script is left beside the archive, so tests that list files look only at the unpack
  // folder. The body must end with a line break, because the closing call is appended straight
  // after it.
  const std::string script = file + ".py";
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before Python runs it.
  std::ofstream(script) << "import zipfile\nzip = zipfile.ZipFile(" << test::ShellQuote(file)
                        << ", 'w', zipfile.ZIP_DEFLATED)\n"
                        << body << "zip.close()\n";
  const test::TCommandResult r = test::RunCommand("/usr/bin/python3 " + test::ShellQuote(script) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
}

// Folders are listed as well as files, so a stray empty folder would also show. Sorting is needed
// because the iterator's order is unspecified.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

// In the first case Addr1 is dropped as an address field and "price" as the twin of "Price"; the
// rest is sorted and "Addresses" is put in front. That entry is there even when no names are
// given.
TEST(ChangeMasterFieldsTest, SortsDropsCaseTwinsAndAddressFieldsAndPutsAddressesFirst) {
  struct {
    std::vector<std::string> Names;
    std::vector<std::string> Expected;
  } cases[] = {
      {{"Zip", "Price", "Addr1", "price"}, {"Addresses", "Price", "Zip"}},
      // The first of two names that differ only in case stays.
      {{"price", "Price"}, {"Addresses", "price"}},
      {{"ADDRESS2", "addr1", "Weight"}, {"Addresses", "Weight"}},
      {{"Addr1"}, {"Addresses"}},
      {{}, {"Addresses"}},
      // "Add" alone is no address field.
      {{"Add", "Cost"}, {"Addresses", "Add", "Cost"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MasterFieldList(c.Names), c.Expected);
}

// Saves a real sheet and reads its links back from the file, so the list is tested on names that
// went through the sheet format.
TEST(ChangeMasterFieldsTest, ASheetsLinksGiveTheListWithTheSheetsOwnStandardFields) {
  test::TempFolder folder{"rvmasterfields"};
  TRVForm sheet;
  sheet.QuoteInfo().Name = "RVMaster";
  sheet.QuoteInfo().MainTable = "Master_General";
  TRVPage& page = sheet.AddPage("Page");
  // Price and price at two positions, so the sheet keeps both links.
  const std::pair<const char*, int> links[] = {{"Addr1", 0}, {"Price", 0}, {"price", 1}, {"Zip", 0}};
  for (const auto& [name, position] : links) {
    auto edit = std::make_unique<TRvcFloatEdit>();
    // The position is part of the name because "edPrice" and "edprice" would otherwise differ only
    // in case.
    edit->Name = std::string("ed") + name + std::to_string(position);
    edit->RVLink().SetDataName(name);
    edit->RVLink().SetDataTable("Master_General");
    edit->RVLink().SetDataPosition(position);
    page.AddControl(std::move(edit));
  }
  sheet.SaveToFile(folder / "RVMaster.rvx", false, true);

  std::vector<std::string> list = MasterFieldList(SheetLinkDataNames(folder / "RVMaster.rvx"));
  // Must stop the test here, since front() and begin() + 1 below are undefined on an empty list.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), "Addresses");
  // Beside the sheet's standard fields: Price once, Zip, no Addr1.
  std::vector<std::string> own;
  // A negative index means the name is no standard field. Those are filtered out so that the
  // expectation holds only what this sheet adds.
  for (const std::string& name : list)
    if (IndexOfStdField(name) < 0) own.push_back(name);
  EXPECT_EQ(own, (std::vector<std::string>{"Addresses", "Price", "Zip"}));
  // The check starts at the second entry, because "Addresses" is placed first whatever its sort
  // order.
  EXPECT_TRUE(std::is_sorted(list.begin() + 1, list.end(),
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }));
}

// A listed name must be a bare file name: both kinds of slash, a drive colon and a line break rule
// it out, and so does an extension with nothing before it. The extension is matched in either
// case.
TEST(ChangeReportFilesTest, OnlyPlainZipFileNamesAreListed) {
  struct {
    const char* Name;
    bool Listed;
  } cases[] = {
      {"Changes_20261228_171500.zip", true}, {"CHANGES_20261228_171500.ZIP", true},
      {"..", false},                          {"../Changes_20261228_171500.zip", false},
      {"sub\\Changes.zip", false},            {"sub/Changes.zip", false},
      {"C:Changes.zip", false},               {"Changes.txt", false},
      {".zip", false},                        {"Line\nBreak.zip", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsListableReportName(c.Name), c.Listed) << c.Name;
}

// Every test starts with "report one" already unpacked, so a refused archive can be seen to leave
// the earlier report untouched.
class ChangeReportUnpackTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(temp_);
    MakeZip(folder_ / "good.zip", "zip.writestr('Changes.db', b'report one')\n");
    UnpackChangeReport(folder_ / "good.zip", temp_);
  }
  test::TempFolder folder_{"rvunpack"};
  // Declared after folder_, whose path it uses. The closing slash matters, as tests append file
  // names directly.
  const std::string temp_ = std::string(folder_.path()) + "/Change Reports/temp/";
};

TEST_F(ChangeReportUnpackTest, AnArchiveReplacesWhatTheFolderHeld) {
  EXPECT_EQ(ReadWholeFile(temp_ + "Changes.db"), "report one");
  MakeZip(folder_ / "second.zip", "zip.writestr('Other.db', b'report two')\n");
  UnpackChangeReport(folder_ / "second.zip", temp_);
  // Changes.db must be gone too: unpacking replaces the folder's contents and does not merge into
  // them.
  EXPECT_EQ(FilesBelow(temp_), std::vector<std::string>{"Other.db"});
}

// The first archive puts a harmless entry before the bad one, so all entries must be checked
// before any is written. The second goes down one folder and then up two. The last is marked as
// made on Unix, with a symbolic link's mode in the upper 16 bits of its attributes.
TEST_F(ChangeReportUnpackTest, HostileArchivesAreRefusedAndNothingIsWritten) {
  struct {
    const char* Name;
    std::string Body;
  } cases[] = {
      {"climbs", "zip.writestr('Changes.db', b'x')\nzip.writestr('../evil', b'evil')\n"},
      {"deep", "zip.writestr('a/../../evil', b'evil')\n"},
      {"absolute", "zip.writestr('/abs', b'evil')\n"},
      {"link",
       "info = zipfile.ZipInfo('Changes.db')\ninfo.create_system = 3\ninfo.external_attr = 0o120777 << 16\n"
       "zip.writestr(info, '/etc/passwd')\n"},
  };
  for (const auto& c : cases) {
    const std::string zip = folder_ / (std::string(c.Name) + ".zip");
    MakeZip(zip, c.Body);
    EXPECT_THROW(UnpackChangeReport(zip, temp_), EChangeReportFileError) << c.Name;
    EXPECT_EQ(FilesBelow(temp_), std::vector<std::string>{"Changes.db"}) << c.Name;
    // The name alone would not show that the first archive's "x" had overwritten the report, so
    // the content is compared as well.
    EXPECT_EQ(ReadWholeFile(temp_ + "Changes.db"), "report one") << c.Name;
  }
  // From the temp folder, both climbing paths would land one level up, in Change Reports. The next
  // check covers the level above that.
  EXPECT_FALSE(fs::exists(folder_ / "Change Reports/evil"));
  EXPECT_FALSE(fs::exists(folder_ / "evil"));
  EXPECT_FALSE(fs::exists("/abs"));
}

TEST_F(ChangeReportUnpackTest, AnEntryLargerThanItsAnnouncedSizeIsRefused) {
  // A stored entry whose directory announces fewer bytes than it holds.
  const std::string zip = folder_ / "long.zip";
  const std::string script = zip + ".py";
  // Writes 100 bytes uncompressed, then patches the uncompressed size to 10 in both places that
  // hold it: offset 22 of the local header, which starts the file, and offset 24 of the central
  // directory entry, found by its signature. The compressed size stays 100.
  std::ofstream(script) << "import zipfile, struct\n"
                           "z = zipfile.ZipFile('" << zip << "', 'w', zipfile.ZIP_STORED)\n"
                           "z.writestr('Changes.db', b'A' * 100)\nz.close()\n"
                           "data = bytearray(open('" << zip << "', 'rb').read())\n"
                           "local = 0\ncentral = data.rfind(b'PK\\x01\\x02')\n"
                           "struct.pack_into('<I', data, local + 22, 10)\n"
                           "struct.pack_into('<I', data, central + 24, 10)\n"
                           "open('" << zip << "', 'wb').write(data)\n";
  ASSERT_EQ(test::RunCommand("/usr/bin/python3 " + test::ShellQuote(script) + " 2>&1").exitCode, 0);
  EXPECT_THROW(UnpackChangeReport(zip, temp_), EChangeReportFileError);
  // The old report has to survive even though the mismatch concerns the entry's data and not its
  // name.
  EXPECT_EQ(ReadWholeFile(temp_ + "Changes.db"), "report one");
}

// Master() holds the master fields not yet selected. "Gone" is selected but missing from the
// master list, and loading keeps it all the same.
TEST(ChangeFieldListsTest, MovesKeepTheMasterOrderAndTheSelectionsOrder) {
  TChangeReportPrefs prefs;
  prefs.MasterFields = {"Addresses", "Cost", "Price", "Weight", "Zip"};
  prefs.SetSelectedFields("Demo", "Weight;Gone;");
  TChangeFieldLists lists;
  lists.Load(prefs, "demo");
  EXPECT_EQ(lists.Master(), (std::vector<std::string>{"Addresses", "Cost", "Price", "Zip"}));
  EXPECT_EQ(lists.Selected(), (std::vector<std::string>{"Weight", "Gone"}));

  // Indexes refer to Master() as it stands before the call: 0 is Addresses and 2 is Price. They
  // are added behind the existing selection, so Weight and Gone stay in front.
  lists.Select({2, 0, 2});  // Price and Addresses, each once, in list order
  EXPECT_EQ(lists.SelectedText(), "Weight;Gone;Addresses;Price;");
  EXPECT_EQ(lists.Master(), (std::vector<std::string>{"Cost", "Zip"}));

  // Index 9 is past the end and is ignored. Weight returns to its master place between Cost and
  // Zip, while Gone has no such place and goes last.
  lists.Deselect({0, 1, 9});  // Weight and a field the master list lacks
  EXPECT_EQ(lists.Master(), (std::vector<std::string>{"Cost", "Weight", "Zip", "Gone"}));
  EXPECT_EQ(lists.SelectedText(), "Addresses;Price;");

  lists.Clear();
  EXPECT_EQ(lists.SelectedText(), "");
  // Gone disappears here: after Clear the list equals the master fields again, without the extra
  // name that Deselect had put at its end.
  EXPECT_EQ(lists.Master(), prefs.MasterFields);
}

// A sort index of -1, nothing chosen, leaves Sheet in place, while 0 sets User. Trimming takes
// spaces, tabs and line breaks from the ends only; the break inside the mail text stays.
TEST(ChangePrefsFieldsTest, SaveTrimsThePasswordAndTextAndKeepsAnUnknownSort) {
  TChangeReportPrefs prefs;
  prefs.SortBy = TChangeReportSort::Sheet;
  TChangePrefsFields typed;
  typed.SortIndex = -1;
  typed.AdminEmail = "admin@example.com";
  typed.SMTPServer = "mail.example.com";
  typed.Authentication = true;
  typed.UserID = "mailer";
  typed.Password = "  s3cret \t";
  typed.EmailText = "\r\nHello\r\nthere  \r\n";
  ApplyChangePrefsFields(prefs, typed);
  EXPECT_EQ(prefs.SortBy, TChangeReportSort::Sheet);
  EXPECT_EQ(prefs.SMTPPassword, "s3cret");
  EXPECT_EQ(prefs.EmailBody, "Hello\r\nthere");
  EXPECT_TRUE(prefs.SMTPAuthentication);
  typed.SortIndex = 0;
  ApplyChangePrefsFields(prefs, typed);
  EXPECT_EQ(prefs.SortBy, TChangeReportSort::User);
}

// The limit counts from midnight: 46000.75 with 7 days gives 45993. With the restriction off both
// results are 0, whatever the days say. With it on and 0 days, the limit is today's midnight
// though the day count is 0, so a count of 0 alone does not mean unrestricted.
TEST(ChangePrefsFieldsTest, TheDateLimitAndDaysFollowRestrictDates) {
  const TDateTime now = 46000.75;
  struct {
    const char* Restrict;
    int Days;
    TDateTime Limit;
    int LastDays;
  } cases[] = {{"True", 7, 46000 - 7, 7}, {"False", 7, 0, 0}, {"True", 0, 46000, 0}};
  for (const auto& c : cases) {
    TTaskParamList values;
    values.AddParam("RestrictDates", c.Restrict, tptBoolean, true);
    values.AddParam("RestrictNumDays", std::to_string(c.Days), tptInteger, true);
    EXPECT_EQ(ChangeReportDateLimit(values, now), c.Limit) << c.Restrict << c.Days;
    EXPECT_EQ(ChangeReportLastDays(values), c.LastDays) << c.Restrict << c.Days;
  }
}

}  // namespace
}  // namespace rv
