// Table definitions built from a sheet's links, their stream read by an
// outside decoder, and the tables the table layer makes from them.
#include "sheets/form/SheetFieldDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/data/QuoteInfo.h"
#include "engine/storage/RVDBUtils.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/tests/SqliteShell.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The links of a sheet, as its controls would register them.
class SheetLinks {
public:
  // These header values come back in the built lists: company and description as the caption,
  // OldTable as the source table of the sheet's own fields, and the two version numbers as date
  // and time.
  SheetLinks() {
    header.Company = "Acme";
    header.Description = "Retail quote";
    header.OldTable = "Retail_Old";
    header.SetVersionMajor(45000);
    header.SetVersionMinor(1234);
  }

  // Position 0 means a plain field; a position above 0 makes the field positional and brings
  // Dyn_Position into its table's key. The returned reference lets a test set further properties
  // before Build.
  TRVLink& Add(const std::string& table, const std::string& name, TRVDataType type = dtString, int size = 30,
               int position = 0) {
    // Each link has its own allocation, so references handed out earlier and the pointers given to
    // the list stay valid when the vector grows.
    links_.push_back(std::make_unique<TRVLink>());
    TRVLink& l = *links_.back();
    l.SetDataTable(table);
    l.SetDataName(name);
    l.SetDataType(type);
    l.SetDataSize(size);
    l.SetDataPosition(position);
    return l;
  }

  // Registers every link and merges the lists, as a sheet's preparation does.
  TRVFieldDefListObjectList& Build() {
    // Only the link list is emptied. The definition lists are left to BuildFieldDefListsFromLinks,
    // because the test of refused names checks that a failed build leaves their old content in
    // place.
    list.Clear();
    // The list gets bare pointers; ownership stays with links_.
    for (auto& l : links_) list.AddControlLink(l.get());
    list.SortAndMerge();
    BuildFieldDefListsFromLinks(lists, list, header);
    return lists;
  }

  static std::vector<std::string> Names(const TRVFieldDefList& defs) {
    std::vector<std::string> names;
    for (int i = 0; i < defs.GetCount(); ++i) names.push_back(defs.GetFieldDef(i).FieldName);
    return names;
  }

  TRVQuoteInfo header;
  TRVControlLinkList list;
  TRVFieldDefListObjectList lists;

private:
  std::vector<std::unique_ptr<TRVLink>> links_;
};

// Links go in unsorted and come out as keys, standard fields, then the rest by name. The standard
// fields keep an order of their own: stdNotes is added first yet comes out after stdProductName
// and stdLastRevised, which is not alphabetical either.
TEST(SheetFieldDefs, OneListPerTableWithKeysThenStandardFieldsThenTheRestByName) {
  SheetLinks s;
  s.Add("Retail_A", "zeta");
  s.Add("Picture", "FrontView", dtPicture);
  s.Add("Retail_A", "stdNotes", dtMemo, 0);
  s.Add("Retail_A", "Alpha", dtInteger, 40).SetDefaultString("-1");
  s.Add("Retail_A", "stdProductName", dtString, 40);
  s.Add("Retail_A", "beta", dtString, 12).SetDataOldName("OldBeta");
  s.Add("Retail_A", "DashCode", dtString, 16);
  s.Add("Retail_A", "stdLastRevised", dtDateTime, 0);
  TRVFieldDefListObjectList& lists = s.Build();

  // Two tables were named, but the Picture table gets no definition list, so one remains.
  ASSERT_EQ(lists.GetCount(), 1);
  const TRVFieldDefList& a = lists.GetList(0);
  EXPECT_EQ(SheetLinks::Names(a),
            (std::vector<std::string>{"ModelNumber", "DashCode", "stdProductName", "stdLastRevised", "stdNotes",
                                      "Alpha", "beta", "zeta"}));
  // ModelNumber is in the key although no link names it: the build adds the missing key fields.
  EXPECT_EQ(a.GetKeyFieldsText(), "ModelNumber;DashCode");
  EXPECT_EQ(a.Caption, "Acme: Retail quote");
  EXPECT_EQ(a.VersionDate, 45000);
  EXPECT_EQ(a.VersionTime, 1234);

  // The field was added as Alpha and is looked up as alpha, so the search ignores case.
  const TRVFieldDef& alpha = a.GetFieldDef(a.IndexOfField("alpha"));
  EXPECT_EQ(alpha.TableName, "Retail_A");
  EXPECT_EQ(alpha.SourceTable, "Retail_Old");
  EXPECT_EQ(alpha.DataType, dtInteger);
  EXPECT_EQ(alpha.Size, 0);  // integers carry no size
  EXPECT_EQ(alpha.DefaultValue, "-1");
  const TRVFieldDef& beta = a.GetFieldDef(a.IndexOfField("beta"));
  EXPECT_EQ(beta.OldName, "OldBeta");
  EXPECT_EQ(beta.Size, 12);
  // The added keys carry no source; the sheet's own DashCode merged into it.
  EXPECT_EQ(a.GetFieldDef(0).SourceTable, "");
  EXPECT_EQ(a.GetFieldDef(1).Size, 16);
}

// Retail_B is added first but comes second, since the lists are ordered by table name. Its
// positional Colors brings in Dyn_Position, while Retail_A keeps the two-field key.
TEST(SheetFieldDefs, PositionalFieldsAddDynPositionAsThirdKeyOfTheirTableOnly) {
  SheetLinks s;
  s.Add("Retail_B", "Colors", dtString, 20, 2);
  s.Add("Retail_B", "Colors", dtString, 20, 1);
  s.Add("Retail_B", "Width", dtFloat, 8);
  s.Add("Retail_A", "Height", dtFloat, 8);
  TRVFieldDefListObjectList& lists = s.Build();

  ASSERT_EQ(lists.GetCount(), 2);
  const TRVFieldDefList& a = lists.GetList(0);
  const TRVFieldDefList& b = lists.GetList(1);
  EXPECT_EQ(a.TableName(), "Retail_A");
  EXPECT_EQ(SheetLinks::Names(a), (std::vector<std::string>{"ModelNumber", "DashCode", "Height"}));
  EXPECT_EQ(a.GetKeyFieldsText(), "ModelNumber;DashCode");
  EXPECT_EQ(b.TableName(), "Retail_B");
  // Two positions of one field are one column.
  EXPECT_EQ(SheetLinks::Names(b), (std::vector<std::string>{"ModelNumber", "DashCode", "Dyn_Position", "Colors", "Width"}));
  EXPECT_EQ(b.GetKeyFieldsText(), "ModelNumber;DashCode;Dyn_Position");
  EXPECT_EQ(b.GetFieldDef(2).DataType, dtInteger);
  std::vector<std::string> tables;
  lists.GetTableNames(tables);
  EXPECT_EQ(tables, (std::vector<std::string>{"Retail_A", "Retail_B"}));
}

// Field and table names that differ only in case are one: Price, PRICE and the Price of retail_a
// give a single column in a single list. The sheet's own ModelNumber merges into the key field in
// the same way.
TEST(SheetFieldDefs, DuplicateLinksGiveOneDefinitionAndASheetOfPicturesNone) {
  SheetLinks s;
  s.Add("Retail_A", "Price", dtCurrency, 0);
  s.Add("Retail_A", "PRICE", dtCurrency, 0);
  s.Add("Retail_A", "ModelNumber", dtString, 16);
  s.Add("retail_a", "Price", dtCurrency, 0);
  TRVFieldDefListObjectList& lists = s.Build();
  ASSERT_EQ(lists.GetCount(), 1);
  EXPECT_EQ(SheetLinks::Names(lists.GetList(0)), (std::vector<std::string>{"ModelNumber", "DashCode", "Price"}));

  SheetLinks pictures;
  pictures.Add("Picture", "FrontView", dtPicture);
  pictures.Add("PICTURE", "BackView", dtPicture);
  EXPECT_EQ(pictures.Build().GetCount(), 0);
}

// Starts from lists that already hold a good table, then lets a build fail and checks that they
// still hold it. A failed build must not leave a half-made result.
TEST(SheetFieldDefs, ANameTheTableLayerRefusesIsNamedAndChangesNothing) {
  SheetLinks s;
  s.Add("Retail_A", "Width");
  s.Build();
  ASSERT_EQ(s.lists.GetCount(), 1);
  // One case breaks a field name with a quote character and the other a table name with a
  // semicolon. The third value is the text that the error message has to contain.
  for (const auto& [table, field, named] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"Retail_A", "Bad\"Name", "Bad\"Name"}, {"Retail;DROP", "Width", "Retail;DROP"}}) {
    SheetLinks bad;
    // A valid field beside the refused one: if the build stored its results as it went, Fine would
    // show up in the names checked at the end.
    bad.Add("Retail_A", "Fine");
    bad.Add(table, field);
    // The copy plays the part of the definitions from an earlier, successful build.
    bad.lists.AssignFrom(s.lists);
    try {
      bad.Build();
      ADD_FAILURE() << "accepted " << table << "." << field;
    } catch (const db::EDbError& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
    ASSERT_EQ(bad.lists.GetCount(), 1);
    EXPECT_EQ(SheetLinks::Names(bad.lists.GetList(0)), (std::vector<std::string>{"ModelNumber", "DashCode", "Width"}));
  }
}

TEST(SheetFieldDefs, APreparedSheetGivesTheTableOfItsFields) {
  auto sheet = test::LoadedSheet();
  sheet->QuoteInfo().Company = "Acme";
  TRVFieldDefListObjectList lists;
  BuildFieldDefListsFromForm(lists, *sheet);
  ASSERT_EQ(lists.GetCount(), 1);
  const TRVFieldDefList& defs = lists.GetList(0);
  EXPECT_EQ(defs.TableName(), test::kTable);
  // The header has a company but no description, and the caption keeps its separator with nothing
  // after it.
  EXPECT_EQ(defs.Caption, "Acme: ");
  const std::vector<std::string> names = SheetLinks::Names(defs);
  // Stops the test before the names are indexed, in case the list came out too short.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "ModelNumber");
  EXPECT_EQ(names[1], "DashCode");
  // Two edits of Price are one column; the edit without a field is none.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Price"), 1);
  EXPECT_NE(defs.IndexOfField("Supplier"), -1);
  EXPECT_NE(defs.IndexOfField("stdLastRevised"), -1);
  for (const std::string& n : names) EXPECT_FALSE(n.empty());
}

// Gives each test a temporary folder, which holds both the stream file and the database, and finds
// the decoder script through RV_SOURCE_DIR or, without it, beside this source file.
class SheetTables : public ::testing::Test {
protected:
  std::string Script(const std::string& name) const {
    const char* src = std::getenv("RV_SOURCE_DIR");
    return src ? std::string(src) + "/sheets/form/tests/" + name
               : (std::filesystem::path(__FILE__).parent_path() / name).string();
  }
  test::TempFolder temp_{"rvsheettables"};
};

// Takes the same definitions along three ways: through a separate Python decoder, back through
// LoadFromStream, and into real database tables. An error shared by writer and reader would show
// in the decoder's text.
TEST_F(SheetTables, TheStreamReadsOutsideAndTheTableLayerMakesTheColumns) {
  SheetLinks s;
  s.Add("Retail_A", "Colors", dtString, 20, 1);
  s.Add("Retail_A", "Weight", dtFloat, 8).SetDefaultString("0.5");
  s.Add("Retail_A", "stdProductName", dtString, 40);
  s.Add("Retail_B", "Notes", dtMemo, 500).SetDataOldName("Remarks");
  TRVFieldDefListObjectList& lists = s.Build();

  TMemoryStream stream;
  lists.SaveToStream(stream);
  const std::string file = temp_ / "defs.bin";
  WriteFileAtomic(file, stream.Bytes());
  // Error output is joined to the normal output, so a failing script shows its message in the
  // assertion.
  auto r = test::RunCommand("/usr/bin/python3 " + test::ShellQuote(Script("fielddef_stream.py")) + " " +
                            test::ShellQuote(file) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // A def line reads table, source table, field, old name, type number, size, default. Weight was
  // given size 8 and comes out with 0, because a float carries no size, whereas the memo keeps its
  // 500.
  EXPECT_EQ(r.output,
            "list|Acme: Retail quote|ModelNumber;DashCode;Dyn_Position|45000|1234\n"
            "def|Retail_A||ModelNumber||1|16|\n"
            "def|Retail_A||DashCode||1|16|\n"
            "def|Retail_A||Dyn_Position||2|0|\n"
            "def|Retail_A|Retail_Old|stdProductName||1|40|\n"
            "def|Retail_A|Retail_Old|Colors||1|20|\n"
            "def|Retail_A|Retail_Old|Weight||4|0|0.5\n"
            "list|Acme: Retail quote|ModelNumber;DashCode|45000|1234\n"
            "def|Retail_B||ModelNumber||1|16|\n"
            "def|Retail_B||DashCode||1|16|\n"
            "def|Retail_B|Retail_Old|Notes|Remarks|8|500|\n");

  // Read back, the lists are the same field by field.
  TRVFieldDefListObjectList again;
  // Writing left the position at the end of the stream, so it has to go back to the start before
  // reading.
  stream.SetPosition(0);
  again.LoadFromStream(stream);
  ASSERT_EQ(again.GetCount(), 2);
  EXPECT_EQ(again.GetList(0), lists.GetList(0));
  EXPECT_EQ(again.GetList(1), lists.GetList(1));

  db::Database database(temp_.path());
  database.Open();
  // The definitions are turned into a table description first; a refused name or type would throw
  // here and fail the test.
  for (int i = 0; i < lists.GetCount(); ++i) database.CreateTable(TableDescFromDefs(lists.GetList(i)));
  // The columns are read with the SQLite shell and not through the table layer, so the check does
  // not depend on the code that made them.
  const std::string dbFile = temp_ / db::Database::kFileName;
  // The layer adds its own key column last.
  EXPECT_EQ(db::RunSqliteShell(dbFile, "SELECT name, type FROM pragma_table_info('Retail_A')"),
            "ModelNumber|VARCHAR(16)\nDashCode|VARCHAR(16)\nDyn_Position|INTEGER\nstdProductName|VARCHAR(40)\n"
            "Colors|VARCHAR(20)\nWeight|FLOAT\n_rvkey|BLOB\n");
  // The memo's size of 500 does not reach the database: the column is plain TEXT. Retail_B has no
  // positional field and therefore no Dyn_Position.
  EXPECT_EQ(db::RunSqliteShell(dbFile, "SELECT name, type FROM pragma_table_info('Retail_B')"),
            "ModelNumber|VARCHAR(16)\nDashCode|VARCHAR(16)\nNotes|TEXT\n_rvkey|BLOB\n");
}

}  // namespace
}  // namespace rv
