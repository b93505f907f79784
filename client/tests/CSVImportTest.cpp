/*
 * Tests the import of CSV files into a product database, steered by a script that maps columns to
 * product fields and address entries. Some tests run the whole operation against a recording port
 * and scripted prompts, then read back what was sent and what the user was shown. Others drive an
 * importer directly, the address pass first and the product pass second over the same file, and
 * look at its grid and address document. The fixture puts one script into a temporary folder;
 * tests that loop over cases reset the port, the messages or the script between rounds.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "client/CSVImportScripts.h"
#include "client/CSVImporter.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/base/Guid.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/AtomicFile.h"
#include "sheets/controls/RVPictureHolder.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::RunCommand;
using test::ShellQuote;

// A script mapping the fixture's columns: Model, Name, Vendor, Contact.
constexpr char kScript[] =
    "Sub Data\n"
    "  SetRVData \"ModelNumber\", CSVData(\"Model\")\n"
    "  SetRVData \"Master_General.stdProductName\", CSVData(\"Name\")\n"
    "End Sub\n"
    "Sub Addresses\n"
    "  SetAddress VendorLC, \"CompanyName\", CSVData(\"Vendor\")\n"
    "  SetAddress VendorLC, \"CompanyCity\", CSVData(\"City\")\n"
    "  SetAddress VendorLC, \"ContactName\", CSVData(\"Contact\")\n"
    "End Sub\n";

// Records what the operations send, keeping the address document as XML
// and every product chunk; the engine's answer maps each identifier sent to
// a new one, as the real one does.
class TCsvPort : public test::TRecordingDatabasePort {
public:
  // Holds the document of the latest address import only, since each call overwrites it.
  std::string AddressXml;
  std::vector<std::string> Categories;
  // The text is taken from column 0, so the tests rely on the model number being the grid's first
  // column.
  std::vector<std::vector<std::string>> Models;  // per 1078
  // Gets an empty text when the grid lacks the column or has no rows, so its entries stay in step
  // with Models.
  std::vector<std::string> FirstVendorIDs;       // AddrVendorLCCompany of each chunk's first row

  // Lets the base class record the call, then plays the server's part by filling both maps: one
  // new GUID for each company, each contact and each category name.
  void ImportAddresses(const std::string& name, const TNorvXMLDom& addresses, const std::vector<std::string>& names,
                       TRVXmlFeedSubList& addressMap, TRVXmlFeedSubList& categoryMap) override {
    TRecordingDatabasePort::ImportAddresses(name, addresses, names, addressMap, categoryMap);
    TNorvXMLWriter writer;
    // Kept as text so that a test can examine the document after the call, without holding on to
    // the caller's object.
    addresses.DocumentElement()->WriteTo(writer);
    AddressXml = writer.GetXMLText();
    Categories = names;
    TNorvXMLNodeList ids;
    addresses.SelectNodes("Addresses/Address", &ids);
    for (TNorvXMLNode* address : ids.Items()) {
      addressMap.Add(address->GetAttribute("CompanyID"), CreateGUID());
      // Contacts sit beside the address's field elements, such as CompanyCity, so the children are
      // told apart by name.
      for (int c = 0; c < address->ChildCount(); ++c)
        if (address->GetChildNode(c)->Name == "Contact")
          addressMap.Add(address->GetChildNode(c)->GetAttribute("ContactID"), CreateGUID());
    }
    for (const std::string& category : names) categoryMap.Add(category, CreateGUID());
  }
  void ImportData(const std::string& name, bool merge, TRVDataGrid& grid) override {
    TRecordingDatabasePort::ImportData(name, merge, grid);
    // The entry is added before the rows are read, so a chunk without rows still counts as one.
    auto& models = Models.emplace_back();
    for (int r = 0; r < grid.RowCount(); ++r) models.push_back(grid.GetCell(0, r));
    const int vendor = grid.IndexOfColumn("Master_General", "AddrVendorLCCompany");
    FirstVendorIDs.push_back(vendor >= 0 && grid.RowCount() > 0 ? grid.GetCell(vendor, 0) : "");
  }
};

// Wires the operations to a recording port and scripted prompts. The port, prompts, events and
// lists are declared before ops because ops is constructed from them, and members are initialised
// in the order of declaration.
class CsvImport : public ::testing::Test {
protected:
  test::TempFolder dir{"csvimport"};
  TCsvPort port;
  test::TScriptedPrompts prompts;
  TDatabaseEvents events;
  TDatabaseLists lists;
  TDatabaseOperations ops{port, prompts, events, lists};

  // "Sales" is listed so that a test can provoke a name clash. With a single script in the folder
  // that script is picked whatever the CSV file is called, so most tests may name their file
  // freely.
  void SetUp() override {
    lists.Add("Sales", true);
    // The trailing slash matters, because script names are appended to this text directly.
    ops.Csv.ScriptsFolder = dir.path() + "/Scripts/";
    std::filesystem::create_directories(ops.Csv.ScriptsFolder);
    WriteFileAtomic(ops.Csv.ScriptsFolder + "Products.cis", kScript);
  }
  // Writes text as name.csv in the temporary folder and returns its path; a second call with the
  // same name replaces the file.
  std::string Csv(const std::string& name, const std::string& text) {
    const std::string file = dir.path() + "/" + name + ".csv";
    WriteFileAtomic(file, text);
    return file;
  }
  // lines data lines, a blank line after every blankEvery-th (0: none).
  std::string Products(int lines, int blankEvery = 0) {
    // Each blank spot adds two lines, one empty and one holding only spaces and a comma.
    // Products(1000, 7) therefore writes 1000 product lines and 142 * 2 = 284 blank ones below the
    // header.
    std::string text = "Model,Name,Vendor,City,Contact\r\n";
    for (int i = 0; i < lines; ++i) {
      text += "M" + std::to_string(i) + ",Product " + std::to_string(i) + ",Acme,Leeds,Ann\r\n";
      // The test of blankEvery comes first so that 0 never reaches the modulo.
      if (blankEvery && (i + 1) % blankEvery == 0) text += "\r\n ,  \r\n";
    }
    return text;
  }
  // The importer after one product pass over text with script.
  void RunProducts(TCSVImporter& importer, const std::string& script, const std::string& text) {
    // Both passes use the same importer, because the company and contact identifiers in the
    // product rows have to agree with the address document it built.
    importer.SetScript(script);
    const std::string file = Csv("one", text);
    importer.Import(file, 1, cfAddresses, -1);
    importer.Import(file, 1, cfProducts, -1);
  }
  // Gives the first import error shown, or an empty text if there was none, in which a search for
  // an expected message then fails.
  std::string ErrorText() const {
    for (const TDbMessage& m : prompts.Messages)
      if (m.Caption == "Error Importing CSV") return m.Text;
    return {};
  }
};

TEST_F(CsvImport, ChunksResumeAfterTheLastLineProcessed) {
  struct Case {
    int blankEvery;
  } cases[] = {{0}, {7}, {1}};
  for (const Case& c : cases) {
    // Assigning to the existing object, rather than making another, keeps ops connected to the
    // port that the test reads.
    port = TCsvPort();
    prompts.Messages.clear();
    // A listed name takes the name conflict path, so each round has to start with this one
    // unlisted.
    lists.Remove("Products");
    prompts.FileName = Csv("Products", Products(1000, c.blankEvery));
    ops.ImportFromCsv();
    ASSERT_EQ(port.Count(1078), 2) << c.blankEvery;
    EXPECT_EQ(port.Models[0].size(), 500u);
    EXPECT_EQ(port.Models[1].size(), 500u);
    std::set<std::string> models(port.Models[0].begin(), port.Models[0].end());
    models.insert(port.Models[1].begin(), port.Models[1].end());
    EXPECT_EQ(models.size(), 1000u) << "blank lines brought rows back: " << c.blankEvery;
    EXPECT_EQ(port.Sent.front(), "1077 Products");
    EXPECT_TRUE(prompts.Showed("Information"));
  }
}

// Companies are compared on their fields without regard to case, and contacts within their
// company. A2 and A5 fall together with A1, A3 adds Bob to the Leeds company, and A4 opens a
// second company in York with an Ann of its own. That makes two addresses and three contacts.
TEST_F(CsvImport, SameCompanyAndContactAreOneAddress) {
  const std::string file = Csv("Products", "Model,Name,Vendor,City,Contact\r\n"
                                           "A1,One,Acme,Leeds,Ann\r\n"
                                           "A2,Two,ACME,leeds,ann\r\n"
                                           "A3,Three,Acme,Leeds,Bob\r\n"
                                           "A4,Four,Acme,York,Ann\r\n"
                                           "A5,Five,Acme,Leeds,Ann\r\n");
  prompts.FileName = file;
  ops.ImportFromCsv();
  ASSERT_FALSE(port.AddressXml.empty());
  const std::string xml = dir.path() + "/addresses.xml";
  WriteFileAtomic(xml, port.AddressXml);
  // Error output is merged into the result, so if xmllint fails its message appears in the failed
  // comparison.
  auto count = [&](const std::string& path) {
    return test::TrimLineBreaks(RunCommand("xmllint --xpath " + ShellQuote("count(" + path + ")") + " " +
                                           ShellQuote(xml) + " 2>&1").output);
  };
  // Leeds and York differ in a company field: two companies of one name.
  EXPECT_EQ(count("//Address"), "2");
  // XPath compares with case, so this also requires that the spelling of the first row, Leeds, is
  // kept and not the leeds of A2.
  EXPECT_EQ(count("//Address[CompanyCity='Leeds']/Contact"), "2");
  EXPECT_EQ(count("//Address[CompanyCity='York']/Contact"), "1");
  EXPECT_EQ(count("//Address[@CompanyID]"), "2");
  EXPECT_EQ(count("//Contact[@ContactID]"), "3");
  // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(test::TrimLineBreaks(RunCommand("xmllint --xpath 'string(//Address[1]/@CompanyID)' " + ShellQuote(xml)).output)
                .size(),
            38u);
}

// Rows 1 and 2 must share the York company and its contact, while row 0 keeps the one in Leeds. A
// search that gave up after the first Acme would make a third company for B3, and the address
// count at the end would be 3 instead of 2.
TEST_F(CsvImport, EveryCompanyOfTheNameIsLookedAt) {
  // The third line matches the second company of that name, not the first.
  TCSVImporter importer;
  RunProducts(importer, kScript,
              "Model,Name,Vendor,City,Contact\r\nB1,x,Acme,Leeds,Ann\r\nB2,x,Acme,York,Ann\r\nB3,x,Acme,York,Ann\r\n");
  TRVProductDataGrid& grid = importer.Grid();
  const int company = grid.IndexOfColumn("Master_General", "AddrVendorLCCompany");
  const int contact = grid.IndexOfColumn("Master_General", "AddrVendorLCContact");
  // These stop the test on a failure, since the column numbers are used as indexes right below.
  ASSERT_GE(company, 0);
  ASSERT_GE(contact, 0);
  EXPECT_NE(grid.GetCell(company, 0), grid.GetCell(company, 1));
  EXPECT_EQ(grid.GetCell(company, 1), grid.GetCell(company, 2));
  EXPECT_EQ(grid.GetCell(contact, 1), grid.GetCell(contact, 2));
  TGUID id;
  EXPECT_TRUE(TryStringToGUID(grid.GetCell(company, 0), id));
  // Parsing accepts the value and formatting it again must give the same text, so the spelling is
  // checked along with the validity.
  EXPECT_EQ(grid.GetCell(company, 0), GUIDToString(id)) << "upper case in braces";
  // No node list is wanted here, only the number of matches.
  EXPECT_EQ(importer.Addresses().SelectNodes("Addresses/Address", nullptr), 2);
}

// One script writes several fields of a single row, and the cells show how each form of field name
// and value ends up. The Fields cell reads "2:20": two header columns, a colon, the value 2 at
// index 1 of the line, and data row 0.
TEST_F(CsvImport, FieldItemsAndLineBreaksAsStoredBytes) {
  TCSVImporter importer;
  // The doubled backslashes in the C++ text reach the script as a backslash and a letter. The
  // import turns both the n and the N form into a carriage return and line feed.
  RunProducts(importer,
              "Sub Data\n SetRVData \"ModelNumber\", \"X1\"\n SetRVData \"Master_General.X[2]\", \"Red\"\n"
              " SetRVData \"Notes\", \"one\\ntwo\\Nthree\"\n SetRVData \"Master_General.X\", \"Blue\"\n"
              " SetRVData \"X\", \"Green\"\n SetRVData \"Fields\", Header.Count & \":\" & Data.Strings[1] & DataRow\n"
              "End Sub\n",
              "a,b\r\n1,2\r\n");
  TRVProductDataGrid& grid = importer.Grid();
  ASSERT_EQ(grid.RowCount(), 1);
  // Checked after the first assignment alone, then as the later ones left it.
  TCSVImporter first;
  RunProducts(first, "Sub Data\n SetRVData \"ModelNumber\", \"X1\"\n SetRVData \"Master_General.X[2]\", \"Red\"\nEnd Sub\n",
              "a\r\n1\r\n");
  const std::string file = dir.path() + "/cell.bin";
  WriteFileAtomic(file, first.Grid().GetCell(first.Grid().IndexOfColumn("Master_General", "X"), 0));
  // Compares the raw bytes of the cell as hex. 52 65 64 is "Red" and b6 the separator, so the ac
  // before the first separator is what item 1 holds, which the script never set.
  EXPECT_EQ(test::TrimLineBreaks(
                RunCommand("/usr/bin/python3 -c " +
                           ShellQuote("import sys; print(open(sys.argv[1],'rb').read().hex(' '))") + " " +
                           ShellQuote(file))
                    .output),
            "ac b6 52 65 64 b6");  // every item is followed by its separator
  // The star stands in for the table, as the script named this field without one.
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "Notes"), 0), "one\r\ntwo\r\nthree");
  // The script's view of the line: Header and Data, and the row it fills.
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("*", "Fields"), 0), "2:20");
  // "X" without a table writes where the field already is.
  EXPECT_EQ(grid.GetCell(grid.IndexOfColumn("Master_General", "X"), 0), "Green");
}

// Runs one Data routine per case and checks either the error text or a clean import. Pictures
// outside the CSV file's folder, file and process routines, company types 0 and 11, a bad item
// number and an endless loop must all end in an error, while a picture that does not exist must
// not stop the import.
TEST_F(CsvImport, FaultsOfTheDataAndTheScript) {
  // The picture lies in the folder that Csv writes to, so a script can name it by its bare file
  // name.
  const std::string inside = dir.path() + "/pic.jpg";
  // Twice as wide as the limit of 800 set below, so that storing it has to shrink it.
  QImage image(1600, 400, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(inside), "JPEG"));
  struct Case {
    const char* name;
    std::string data;  // the Data routine's body
    const char* error; // part of the error; "" when it imports
  } cases[] = {
      {"system file", "LoadPicture \"/etc/passwd\"", "outside the folder"},
      {"parent folder", "LoadPicture \"../x.jpg\"", "outside the folder"},
      {"backslashes up", "LoadAltPicture \"Alt\", \"..\\..\\x.jpg\"", "outside the folder"},
      {"missing picture", "LoadPicture \"nothing.jpg\"", ""},
      {"picture inside", "LoadPicture \"pic.jpg\"", ""},
      {"file routine", "SaveToFile \"/tmp/x\", \"y\"", "SaveToFile"},
      {"process routine", "Shell \"touch /tmp/csv-import-ran\"", "Shell"},
      {"picture writer", "SavePictureAsJpeg \"\", \"x.jpg\", 80", "SavePictureAsJpeg"},
      {"company type 11", "SetAddress 11, \"CompanyName\", \"Acme\"", "company type 11"},
      {"company type 0", "SetAddress 0, \"CompanyName\", \"Acme\"", "company type 0"},
      {"item no number", "SetRVData \"X[two]\", \"a\"", "item number"},
      {"endless loop", "Do\n x = x + 1\nLoop", "budget"},
  };
  for (const Case& c : cases) {
    TCSVImporter importer;
    importer.MaximumPictureResolution = 800;
    // Bounds the endless loop case; without a limit on the steps that script would never return.
    importer.StepBudget = 100000;
    // Stands outside the try block, so each of these scripts must be accepted here and may fail
    // only during the import.
    importer.SetScript("Sub Data\n SetRVData \"ModelNumber\", \"P1\"\n " + c.data + "\nEnd Sub\n");
    const std::string file = Csv("faults", "a\r\n1\r\n");
    std::string error;
    try {
      importer.Import(file, 1, cfAddresses, -1);
      importer.Import(file, 1, cfProducts, -1);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Needs its own branch: a search for an empty text succeeds in any string, so the check below
    // would let every error pass.
    if (*c.error == 0) {
      EXPECT_EQ(error, "") << c.name;
      continue;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  // Looks at the effect and not only at the message: had the script's Shell call run, touch would
  // have created this file.
  EXPECT_FALSE(std::filesystem::exists("/tmp/csv-import-ran"));
  // The picture inside the folder is stored shrunk to the preference.
  TCSVImporter importer;
  importer.MaximumPictureResolution = 800;
  RunProducts(importer, "Sub Data\n SetRVData \"ModelNumber\", \"P1\"\n LoadPicture \"pic.jpg\"\nEnd Sub\n", "a\r\n1\r\n");
  const int col = importer.Grid().IndexOfColumn("Picture", "MainPicture");
  ASSERT_GE(col, 0);
  TrvcPicture stored;
  // Zero means the packed picture was read; otherwise the sizes below would be those of no
  // picture.
  ASSERT_EQ(stored.LoadFromPackedData(importer.Grid().GetCell(col, 0)), 0);
  // Halving 1600 to the limit of 800 halves the height too, from 400 to 200, so the proportions
  // are kept.
  EXPECT_EQ(stored.GetGraphic().width(), 800);
  EXPECT_EQ(stored.GetGraphic().height(), 200);
}

// A row without a model number does not spoil its neighbours: A1 and A3 are sent, and the closing
// information names the line left out.
TEST_F(CsvImport, RowsWithoutModelNumberAreListedNotImported) {
  prompts.FileName = Csv("Products", "Model,Name,Vendor,City,Contact\r\nA1,One,,,\r\n,Two,,,\r\nA3,Three,,,\r\n");
  ops.ImportFromCsv();
  ASSERT_EQ(port.Models.size(), 1u);
  EXPECT_EQ(port.Models[0], (std::vector<std::string>{"A1", "A3"}));
  ASSERT_TRUE(prompts.Showed("Information"));
  EXPECT_NE(prompts.Messages.back().Text.find("Line 3: the script set no ModelNumber"), std::string::npos);
}

// However an import fails, the user sees an error in place of the closing information, and the
// database name does not enter the list.
TEST_F(CsvImport, MissingFileAndScriptErrorsEndWithoutCompletion) {
  struct Case {
    const char* name;
    std::string script;
    bool fileExists;
    const char* error;
  } cases[] = {
      {"missing file", kScript, false, "does not exist"},
      {"compile error", "Sub Data\n If Then\nEnd Sub\n", true, "import script"},
      {"run-time error", "Sub Data\n SetAddress 11, \"CompanyName\", \"x\"\nEnd Sub\n", true, "company type 11"},
  };
  for (const Case& c : cases) {
    port = TCsvPort();
    prompts.Messages.clear();
    // Replaces the fixture's script under the same name, so the folder still holds one script and
    // no choice comes up.
    WriteFileAtomic(ops.Csv.ScriptsFolder + "Products.cis", c.script);
    const std::string file = Csv("Products", Products(3));
    // The file is written first and then removed, which leaves a valid path with nothing behind
    // it.
    if (!c.fileExists) std::filesystem::remove(file);
    prompts.FileName = file;
    ops.ImportFromCsv();
    EXPECT_FALSE(prompts.Showed("Information")) << c.name;
    EXPECT_NE(ErrorText().find(c.error), std::string::npos) << c.name << ": " << ErrorText();
    EXPECT_FALSE(lists.IsAvailable("Products")) << c.name;
  }
  TCSVImporter importer;
  importer.SetScript(kScript);
  // Called directly, the importer throws; in the cases above the operations turned the failure
  // into a message.
  EXPECT_THROW(importer.Import(dir.path() + "/none.csv", 1, cfAddresses, -1), ECSVImportError);
}

// A lone script is taken whatever its name. Among several, the one named like the CSV file wins,
// ignoring case, so "b" picks B.cis. If none matches or there are no scripts, the answer is empty.
TEST_F(CsvImport, TheScriptIsChosenByTheRules) {
  using Names = std::vector<std::string>;
  struct Case {
    Names scripts;
    const char* csv;
    const char* picked;  // "" when the user chooses
  } cases[] = {
      {{"Only.cis"}, "Anything", "Only.cis"},
      {{"A.cis", "B.cis"}, "b", "B.cis"},
      {{"A.cis", "B.cis"}, "C", ""},
      {{}, "A", ""},
  };
  for (const Case& c : cases) {
    Names paths;
    // These paths do not exist on disk, so the choice has to rest on the names alone.
    for (const std::string& s : c.scripts) paths.push_back("/s/" + s);
    const std::string picked = PickImportScript(paths, c.csv);
    EXPECT_EQ(picked.empty() ? "" : std::filesystem::path(picked).filename().string(), c.picked) << c.csv;
  }
  // Listing: only *.cis, in any case, sorted.
  WriteFileAtomic(ops.Csv.ScriptsFolder + "b.CIS", "");
  WriteFileAtomic(ops.Csv.ScriptsFolder + "notes.txt", "");
  const Names listed = ListImportScripts(ops.Csv.ScriptsFolder);
  ASSERT_EQ(listed.size(), 2u);
  // Coming before Products.cis shows that sorting ignores case: by byte value a capital P would
  // precede a small b.
  EXPECT_EQ(std::filesystem::path(listed[0]).filename(), "b.CIS");
  EXPECT_EQ(std::filesystem::path(listed[1]).filename(), "Products.cis");

  // Two scripts, neither named like the file: the user is asked; a cancel
  // warns and sends nothing.
  struct TCancelScript : test::TScriptedPrompts {
    int ScriptDialogs = 0;
    // Returning false is the cancel, and the counter proves that the dialog was reached exactly
    // once.
    bool ChooseImportScript(const std::string&, std::string&) override {
      ++ScriptDialogs;
      return false;
    }
  } cancel;
  // "Other" matches neither b.CIS nor Products.cis, which forces the question.
  cancel.FileName = Csv("Other", Products(2));
  TDatabaseOperations asking{port, cancel, events, lists};
  // A new operations object does not know the script folder that SetUp gave to ops, so the
  // settings are copied over.
  asking.Csv = ops.Csv;
  asking.ImportFromCsv();
  EXPECT_EQ(cancel.ScriptDialogs, 1);
  EXPECT_TRUE(cancel.Showed("No CIS Found"));
  EXPECT_TRUE(port.Sent.empty());
}

// Covers the two ways a name taken from the file can need the user: it breaks the length rule,
// here by one character with 31, or it is already in the list.
TEST_F(CsvImport, TheNameFromTheFileMeetsTheNamingRule) {
  // Longer than 30 characters: the naming dialog opens; cancelled, nothing goes.
  prompts.FileName = Csv(std::string(31, 'n'), Products(2));
  ops.ImportFromCsv();
  EXPECT_EQ(prompts.NameDialogs, 1);
  EXPECT_TRUE(prompts.Showed("Database Name Conflict"));
  EXPECT_TRUE(port.Sent.empty());
  // A listed name merged: backed up first, then sent with merge.
  std::vector<std::string> backups;
  events.OnBackupDatabase = [&](const std::string& name) { backups.push_back(name); };
  prompts.Import = TImportChoice::Merge;
  // The list holds "Sales", so the clash is found ignoring case, while the backup and the message
  // carry the file's spelling.
  prompts.FileName = Csv("sales", Products(2));
  ops.ImportFromCsv();
  EXPECT_EQ(backups, std::vector<std::string>{"sales"});
  EXPECT_EQ(port.Sent.back(), "1078 sales merge 1 rows 2");
}

}  // namespace
}  // namespace rv
