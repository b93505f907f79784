/*
 * Drives the database commands against a recording port and scripted prompts, and checks the rule
 * for database names on its own. A test sets the dialog answers, runs a command on ops, then
 * compares the request lines in port.Sent, the messages shown and the name list. A request line
 * starts with its numeric code, which port.Count looks up. Test and ops share port, prompts,
 * events and lists, so changes made after construction still take effect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/DatabaseNames.h"
#include "client/DatabaseOperations.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/codec/RVCompression.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TRecordingDatabasePort;
using test::TScriptedPrompts;

struct OperationsFixture : ::testing::Test {
  TRecordingDatabasePort port;
  TScriptedPrompts prompts;
  TDatabaseEvents events;
  TDatabaseLists lists;
  // Must stay below the four members it is built from, since members are constructed in
  // declaration order.
  TDatabaseOperations ops{port, prompts, events, lists};
  test::TempFolder folder{"rvdbops"};
  std::vector<std::string> backups;

  OperationsFixture() {
    lists.Add("Sales", true);
    lists.Add("Demo", true);
    lists.Add("Other", false);
  }
  // Installs the owner's backup handler. It records the name before it may throw, so backups also
  // holds attempts that failed; fails is captured by value because the handler runs after this
  // method has returned.
  void OwnerBackup(bool fails) {
    events.OnBackupDatabase = [this, fails](const std::string& name) {
      backups.push_back(name);
      if (fails) throw std::runtime_error("The disk is full.");
    };
  }
  // An archive holding one entry below <entryFolder>, enciphered with password.
  std::string Archive(const std::string& entryFolder, const std::string& password = "") {
    const std::string base = folder / "src";
    std::filesystem::create_directories(base + "/" + entryFolder);
    const std::string data = base + "/" + entryFolder + "/Master_General.db";
    std::ofstream(data) << "rows";
    const std::string file = folder / "saved.rvz";
    TRVCompression archive;
    archive.OpenFile(file, kArchiveWrite);
    archive.CompressFile(data, base, password, kMethodRLEZlib);
    archive.CloseFile();
    std::filesystem::remove_all(base);
    return file;
  }
  // An XML file with addresses and count products.
  std::string XmlFile(int count, const std::string& dbName = "Imported") {
    // The stream closes on return, so the caller gets a complete file. A count of 2 gives M0/P0
    // and M1/P1, and 0 leaves the address alone; dbName is written unescaped and must hold no XML
    // markup characters.
    const std::string file = folder / "master.xml";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RVDatabase DBName=\"" << dbName << "\">\n"
        << "<Address CompanyType=\"1\" CompanyName=\"Acme\" CompanyID=\"a\"/>\n";
    for (int i = 0; i < count; ++i)
      out << "<Product ModelNumber=\"M" << i << "\" DashCode=\"\"><GeneralInfo><ProductName>P" << i
          << "</ProductName></GeneralInfo></Product>\n";
    out << "</RVDatabase>\n";
    return file;
  }
};

// Case and trailing blanks are ignored when a name is compared with the list, so "demo  " meets
// Demo. A leading blank gives the same result as no name. Thirty characters pass and thirty-one do
// not, and one bad character anywhere refuses the name.
TEST(DatabaseNameRule, WholeNameIsChecked) {
  const std::vector<std::string> listed{"Sales", "Demo"};
  struct Case {
    const char* name;
    TDatabaseNameCheck expected;
  } cases[] = {
      {"Spring (2026)_A", TDatabaseNameCheck::Ok},
      {"Spring   ", TDatabaseNameCheck::Ok},  // trailing blanks go on OK
      {"", TDatabaseNameCheck::Empty},
      {" Spring", TDatabaseNameCheck::Empty},
      {"SALES", TDatabaseNameCheck::Taken},
      {"demo  ", TDatabaseNameCheck::Taken},
      {"Sales-East", TDatabaseNameCheck::BadChar},  // a pasted "-"
      {"../Sales", TDatabaseNameCheck::BadChar},
      {"a/b", TDatabaseNameCheck::BadChar},
      {"123456789012345678901234567890", TDatabaseNameCheck::Ok},
      {"1234567890123456789012345678901", TDatabaseNameCheck::TooLong},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckDatabaseName(c.name, listed), c.expected) << c.name;
}

// The folder must end in .RV5, in upper or lower case, before either kind of slash; the name keeps
// its own case. The second argument comes back as Enciphered.
TEST(DatabaseNameRule, ArchiveEntryGivesTheName) {
  EXPECT_EQ(DatabaseFromEntryName("Sales.RV5/Master_General.db", false).Name, "Sales");
  EXPECT_EQ(DatabaseFromEntryName("sales.rv5\\x.db", true).Name, "sales");
  EXPECT_TRUE(DatabaseFromEntryName("sales.rv5\\x.db", true).Enciphered);
  EXPECT_FALSE(DatabaseFromEntryName("Pictures/a.jpg", false).Found);
}

TEST_F(OperationsFixture, SaveSendsTheOptionsAndCapitalPassword) {
  prompts.FileName = folder / "out.rvz";
  prompts.Password = " secret ";
  ops.SaveToFile("Sales");
  ASSERT_EQ(port.Sent.size(), 1u);
  // The typed password loses its outer blanks and is upper-cased before it is sent. A save to a
  // chosen file goes out as mode 1; the backup ahead of a delete, repair or merge uses the same
  // request with mode 0.
  EXPECT_EQ(port.Sent[0], "1058 Sales mode 1 options 3 password SECRET");
}

TEST_F(OperationsFixture, SaveOverAnExistingFileCancelledAsksTheOptionsAgain) {
  prompts.FileName = folder / "out.rvz";
  std::ofstream(prompts.FileName) << "old";
  // Answer 2 declines the overwrite, which sends the save back to its options dialog instead of
  // ending it.
  prompts.Answers["Overwrite File?"] = 2;
  int rounds = 0;
  // The second round's options dialog cancels.
  struct TCancelSecond : TScriptedPrompts {
    int* rounds;
    bool AskSaveOptions(bool& r, bool& p, std::string& pw) override {
      // The first call counts to 1 and takes the scripted answers; the second counts to 2, stops
      // at the comparison and returns false as a cancel.
      return ++*rounds < 2 && TScriptedPrompts::AskSaveOptions(r, p, pw);
    }
  } second;
  second.rounds = &rounds;
  second.FileName = prompts.FileName;
  second.Answers = prompts.Answers;
  TDatabaseOperations other{port, second, events, lists};
  other.SaveToFile("Sales");
  EXPECT_EQ(rounds, 2);
  EXPECT_TRUE(port.Sent.empty());
}

struct LoadCase {
  const char* entryFolder;
  bool nameDialog;
};

TEST_F(OperationsFixture, LoadTakesOnlyAUsableNewNameFromTheArchive) {
  // Only Fresh can be taken as it stands. SALES differs from a listed name in case alone, and
  // ..RV5 without its .RV5 ending leaves a single dot.
  const LoadCase cases[] = {
      {"Fresh.RV5", false},
      {"SALES.RV5", true},  // already listed
      {"..RV5", true},      // a path part, not a name
      {"A name that is far too long for a database.RV5", true},
      {"Data", true},  // no database folder at all
  };
  for (const LoadCase& c : cases) {
    port.Sent.clear();
    prompts.Messages.clear();
    prompts.NameDialogs = 0;
    prompts.FileName = Archive(c.entryFolder);
    // The name dialog is cancelled, so a refused archive name must end the load with no 1059
    // request.
    prompts.NameOk = false;
    ops.LoadFromFile();
    EXPECT_EQ(prompts.NameDialogs, c.nameDialog ? 1 : 0) << c.entryFolder;
    if (c.nameDialog) {
      EXPECT_EQ(prompts.LastNameMode, nmName);
      EXPECT_TRUE(prompts.Showed("Database Name Conflict")) << c.entryFolder;
      EXPECT_EQ(port.Count(1059), 0) << c.entryFolder;
    } else {
      EXPECT_EQ(port.Sent, std::vector<std::string>{"1059 Fresh password "});
      EXPECT_TRUE(lists.IsAvailable("Fresh"));
    }
    EXPECT_EQ(prompts.PasswordDialogs, 0);
  }
}

TEST_F(OperationsFixture, LoadNamedInTheDialogUsesTheTypedName) {
  prompts.FileName = Archive("Sales.RV5");
  prompts.NameOk = true;
  prompts.TypedName = "Sales Copy  ";
  ops.LoadFromFile();
  EXPECT_EQ(port.Sent, std::vector<std::string>{"1059 Sales Copy password "});
}

TEST_F(OperationsFixture, EncipheredLoadAsksThePasswordAndCancelEndsIt) {
  prompts.FileName = Archive("Locked.RV5", "ABC");
  prompts.PasswordOk = false;
  ops.LoadFromFile();
  EXPECT_EQ(prompts.PasswordDialogs, 1);
  EXPECT_EQ(port.Count(1059), 0);
  prompts.PasswordOk = true;
  // Goes out upper-cased as ABC, the password the entry was enciphered with.
  prompts.Password = "abc";
  ops.LoadFromFile();
  EXPECT_EQ(port.Sent, std::vector<std::string>{"1059 Locked password ABC"});
}

TEST_F(OperationsFixture, RestoreErrorsAreShown) {
  prompts.FileName = Archive("Partial.RV5");
  port.RestoreErrors = "Master_Pictures.db: damaged entry";
  ops.LoadFromFile();
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_NE(prompts.Messages[0].Text.find("damaged entry"), std::string::npos);
  EXPECT_EQ(prompts.Messages[0].Kind, TDbMessageKind::Warning);
}

TEST_F(OperationsFixture, NotAnArchiveIsReported) {
  prompts.FileName = folder / "junk.rvz";
  std::ofstream(prompts.FileName) << "not an archive";
  ops.LoadFromFile();
  EXPECT_TRUE(prompts.Showed("Error Loading File"));
  EXPECT_TRUE(port.Sent.empty());
}

// A step that changes or removes data must not be sent unless its backup worked. Each of the three
// steps runs with a throwing owner's handler, then with no handler and a refused 1058, and last
// with a backup that succeeds.
TEST_F(OperationsFixture, FailingBackupStopsTheDestructiveStep) {
  struct Step {
    const char* what;
    std::function<void(TDatabaseOperations&)> run;
    int code;
    const char* failure;
  };
  prompts.Answers["Delete Database"] = 6;
  prompts.Answers["Repair Database"] = 6;
  prompts.Merge = {.Sources = {"Demo"}, .Destination = "Sales"};
  const Step steps[] = {
      {"delete", [](TDatabaseOperations& o) { o.Delete("Sales"); }, 1008, "Error Deleting Database"},
      {"repair", [](TDatabaseOperations& o) { o.Repair("Sales"); }, 1057, "Error Repairing Database"},
      {"merge", [](TDatabaseOperations& o) { o.Merge("Sales"); }, 1062, "Error Merging Masters"},
  };
  for (const Step& s : steps) {
    // The owner's handler fails, then no handler and the server's backup fails.
    for (bool withHandler : {true, false}) {
      lists.Add("Sales", true);  // a delete that went through removed it
      port.Sent.clear();
      prompts.Messages.clear();
      port.FailCode.clear();
      if (withHandler) {
        OwnerBackup(true);
      } else {
        events.OnBackupDatabase = nullptr;
        port.FailCode[1058] = "No room for the backup.";
      }
      s.run(ops);
      EXPECT_EQ(port.Count(s.code), 0) << s.what << withHandler;
      EXPECT_TRUE(prompts.Showed(s.failure)) << s.what << withHandler;
    }
    // Without a handler a server-side backup comes first.
    port.Sent.clear();
    // The loop's last round left OnBackupDatabase null, and the run below relies on it: its first
    // request has to be the server's own backup.
    port.FailCode.clear();
    lists.Add("Sales", true);
    s.run(ops);
    ASSERT_EQ(port.Sent.size(), 2u) << s.what;
    EXPECT_EQ(port.Sent[0], "1058 Sales mode 0 options 0 password ");
    EXPECT_EQ(port.Count(s.code), 1) << s.what;
  }
}

TEST_F(OperationsFixture, MergeLeavesTheDestinationOutOfTheSources) {
  prompts.Merge = {.Sources = {"Demo", "Sales"}, .Destination = "Sales", .Option = 2, .MergeQuotes = true};
  int changed = 0;
  events.OnDatabasesChanged = [&] { ++changed; };
  ops.Merge("Sales");
  // Sales is both source and destination; it is dropped from the sources, which leaves "Demo,".
  EXPECT_EQ(port.Sent.back(), "1062 Demo, into Sales quotes 1 option 2");
  EXPECT_EQ(changed, 1);
  prompts.Merge = {.Sources = {"Sales"}, .Destination = "Sales"};
  port.Sent.clear();
  // Dropping the destination leaves no source, so the merge stops at a message, ahead of the
  // backup request too.
  ops.Merge("Sales");
  EXPECT_TRUE(prompts.Showed("No Databases to Merge"));
  EXPECT_TRUE(port.Sent.empty());
}

TEST_F(OperationsFixture, DuplicateWithoutRetailerProductsRemovesThem) {
  prompts.NameOk = true;
  prompts.TypedName = "Demo Copy";
  prompts.IncludeRetail = false;
  ops.Duplicate("Demo");
  // 1054 names the copy, not Demo, so the source keeps its retailer products; it can go out only
  // after 1053 has made the copy.
  EXPECT_EQ(port.Sent, (std::vector<std::string>{"1053 Demo to Demo Copy", "1054 Demo Copy flags 2"}));
  EXPECT_TRUE(lists.IsAvailable("Demo Copy"));
}

TEST_F(OperationsFixture, RenameOfTheCurrentDatabaseSelectsTheNewName) {
  port.Current = "Sales";
  std::vector<std::string> selected;
  events.OnSelectDatabase = [&](const std::string& name) { selected.push_back(name); };
  prompts.NameOk = true;
  prompts.TypedName = "SALES";  // taken: the rename is refused before it is sent
  // Sales itself counts as a taken name, so a rename that changes only the case is refused too.
  ops.Rename("Sales");
  EXPECT_TRUE(port.Sent.empty());
  EXPECT_TRUE(prompts.Showed("Error Renaming Database"));
  prompts.TypedName = "Spring";
  ops.Rename("Sales");
  EXPECT_EQ(port.Sent, std::vector<std::string>{"1055 Sales to Spring"});
  EXPECT_EQ(selected, std::vector<std::string>{"Spring"});
  EXPECT_TRUE(lists.IsAvailable("Spring"));
  EXPECT_FALSE(lists.IsAvailable("Sales"));
}

TEST_F(OperationsFixture, OutputAllProductsWithOptionsUnchangedSendsFive) {
  prompts.FileName = folder / "out.xml";
  ops.OutputToXml("Sales", false, false);
  EXPECT_EQ(port.ExportOptions, 5);
  EXPECT_EQ(port.ExportProducts, -1);
  EXPECT_EQ(port.Count(1097), 0);
}

TEST_F(OperationsFixture, OutputSelectedAsksTheProductList) {
  prompts.FileName = folder / "out.xml";
  port.QueryRows = {"A", "B", "C", "D"};
  // Checks rows 0 and 2, which are A and C of the four, hence two products exported.
  prompts.SelectCheckEvery = 2;
  ops.OutputToXml("Sales", true, true);
  EXPECT_EQ(port.Sent.front(), "1097 Sales SELECT ModelNumber,DashCode,stdProductName FROM Master_General");
  EXPECT_EQ(port.ExportProducts, 2);
  // No products: warned, and every product is written.
  port.QueryRows.clear();
  ops.OutputToXml("Sales", true, true);
  EXPECT_TRUE(prompts.Showed("No Products Created"));
  EXPECT_EQ(port.ExportProducts, -1);
}

TEST_F(OperationsFixture, ImportSelectedSendsOneRequestPerChunk) {
  prompts.FileName = XmlFile(1200);
  prompts.SelectCheckEvery = 1;
  ops.ImportFromXml(true);
  EXPECT_EQ(port.Count(1077), 1);
  ASSERT_EQ(port.Count(1078), 3);
  // 1200 products split into 500, 500 and 200. The 1077 request goes first, so the chunks sit at
  // index 1 to 3.
  EXPECT_EQ(port.Sent[1], "1078 Imported merge 0 rows 500");
  EXPECT_EQ(port.Sent[3], "1078 Imported merge 0 rows 200");
  EXPECT_TRUE(prompts.Showed("Information"));
  EXPECT_TRUE(lists.IsAvailable("Imported"));
}

TEST_F(OperationsFixture, ImportUncheckedFirstChunkGoesOnToTheNext) {
  prompts.FileName = XmlFile(1200);
  // Every 700th product: M0 in the first chunk, M700 in the second.
  prompts.SelectCheckEvery = 700;
  ops.ImportFromXml(true);
  // Chunks cover M0 to M499, M500 to M999 and M1000 to M1199. The last has no checked product, so
  // it is skipped and two requests remain.
  EXPECT_EQ(port.Count(1078), 2);
}

TEST_F(OperationsFixture, ImportWithoutProductsStillSendsTheAddresses) {
  prompts.FileName = XmlFile(0);
  ops.ImportFromXml(true);
  EXPECT_TRUE(prompts.Showed("No Products to Import"));
  EXPECT_EQ(port.Count(1077), 1);
  EXPECT_EQ(port.Count(1078), 0);
  EXPECT_TRUE(prompts.Showed("Information"));
}

TEST_F(OperationsFixture, ImportNameFromTheFileMustPassTheRule) {
  // A name from the file meets the same rule as a typed one. The slash refuses it, so the name
  // dialog opens and nothing is sent before a usable name is given.
  prompts.FileName = XmlFile(3, "../Elsewhere");
  ops.ImportFromXml(false);
  EXPECT_EQ(prompts.NameDialogs, 1);
  EXPECT_TRUE(prompts.Showed("Database Name Conflict"));
  EXPECT_TRUE(port.Sent.empty());
}

TEST_F(OperationsFixture, ImportMergeIntoAListedDatabaseBacksItUpFirst) {
  OwnerBackup(false);
  prompts.FileName = XmlFile(3, "sales");
  prompts.Import = TImportChoice::Merge;
  ops.ImportFromXml(false);
  // The file's sales matches the listed Sales without regard to case, and both backup and request
  // carry the spelling of the file.
  EXPECT_EQ(backups, std::vector<std::string>{"sales"});
  EXPECT_EQ(port.Sent.back(), "1078 sales merge 1 rows 3");
}

TEST_F(OperationsFixture, ImportWithoutDatabaseNameRaises) {
  prompts.FileName = XmlFile(1, "  ");
  // A blank name is raised to the caller, unlike an unfit one, which leads to the name dialog.
  EXPECT_THROW(ops.ImportFromXml(false), std::runtime_error);
  EXPECT_TRUE(port.Sent.empty());
}

}  // namespace
}  // namespace rv
