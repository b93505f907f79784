/*
 * Exercises the table layer on real database files in a temporary folder, from creating tables
 * through cursors, transactions and free queries to repair and restructuring. The tests open their
 * own Database objects, so they can close a file, reopen it, or put two connections on it at once.
 * Results are checked through a second cursor, another connection or the sqlite3 shell where the
 * cursor's own memory could hide a mistake. A last test covers the number conversions alone, under
 * a foreign locale.
 */
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/db/Value.h"
#include "platform/db/tests/SqliteShell.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rv::db {
namespace {

namespace fs = std::filesystem;

// Holds the folder and the shared helpers but no open database, because several tests must control
// when the file is opened and closed.
class TableLayer : public ::testing::Test {
protected:

  // The tests lean on these details: a key of three fields, a Price default of -1 that shows up in
  // untouched records, and a Note of size 5 that is short enough to be cut.
  static TableDesc Products() {
    TableDesc d;
    d.name = "Retail_A";
    d.fields = {{"ModelNumber", FieldType::ftString, 16, ""},
                {"DashCode", FieldType::ftString, 16, ""},
                {"Dyn_Position", FieldType::ftInteger, 0, ""},
                {"Price", FieldType::ftCurrency, 0, "-1"},
                {"Note", FieldType::ftString, 5, ""}};
    d.keyFields = {"ModelNumber", "DashCode", "Dyn_Position"};
    d.description = "Retail A";
    d.major = 3;
    d.minor = 4;
    return d;
  }

  std::string Shell(const std::string& sql) { return RunSqliteShell(folder_ + "/" + Database::kFileName, sql); }

  // Stores the models M0 to M(count-1) at position 1 and leaves DashCode, Price and Note as Append
  // set them. One transaction covers the whole loop, since a post outside one would be a
  // transaction of its own.
  void Fill(Database& db, int count) {
    Table t(db, "Retail_A");
    t.Open();
    db.StartTransaction();
    for (int i = 0; i < count; ++i) {
      t.Append();
      t.SetText(0, "M" + std::to_string(i));
      t.Set(2, Value::Integer(1));
      t.Post();
    }
    db.Commit(true);
  }

  // Must stay declared before folder_, which is initialised from it; members are set up in
  // declaration order.
  test::TempFolder temp_{"rvdb"};
  const std::string folder_ = temp_.path();
};

// Looks the table up in other cases than it was created with and expects the names to come back in
// their original spelling.
TEST_F(TableLayer, CreatesDescribesAndListsTables) {
  Database db(folder_);
  db.CreateTable(Products());
  EXPECT_TRUE(db.TableExists("retail_a"));
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Retail_A"});
  TableDesc d = db.Describe("RETAIL_A");
  EXPECT_EQ(d.name, "Retail_A");
  ASSERT_EQ(d.fields.size(), 5u);
  EXPECT_EQ(d.fields[0].type, FieldType::ftString);
  EXPECT_EQ(d.fields[0].size, 16);
  EXPECT_EQ(d.fields[3].type, FieldType::ftCurrency);
  EXPECT_EQ(d.fields[3].defaultValue, "-1");
  // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(d.keyFields, (std::vector<std::string>{"ModelNumber", "DashCode", "Dyn_Position"}));
  EXPECT_EQ(d.description, "Retail A");
  EXPECT_EQ(d.major, 3);
  EXPECT_EQ(d.minor, 4);
  EXPECT_THROW(db.CreateTable(Products()), EDbError);
}

// The byte E9 is é and C9 is É in Windows-1252, so these rows check case folding beyond ASCII.
TEST_F(TableLayer, RangesSeekAndKeysIgnoreCaseFor1252Letters) {
  Database db(folder_);
  db.CreateTable(Products());
  Table t(db, "Retail_A");
  t.Open();
  struct Row {
    const char* model;
    const char* dash;
    int pos;
  } rows[] = {{"\xE9t\xE9", "a", 2}, {"ABC", "x", 1}, {"abd", "", 1}, {"\xE9t\xE9", "A", 1}};
  for (const Row& r : rows) {
    t.Append();
    t.SetText(0, r.model);
    t.SetText(1, r.dash);
    t.Set(2, Value::Integer(r.pos));
    t.Post();
  }
  // Same key, other case (é/É): refused.
  t.Append();
  t.SetText(0, "\xC9T\xC9");
  t.SetText(1, "a");
  t.Set(2, Value::Integer(1));
  EXPECT_THROW(t.Post(), EDbKeyViolation);
  // Drops the refused record, so that the checks below start from the four stored rows.
  t.Cancel();

  // Matches the first and the last row, whose dash codes differ only in case. The third key field
  // then decides the order, so position 1 comes first although it was stored last.
  t.SetRange({Value::Text("\xC9T\xC9"), Value::Text("A")});
  ASSERT_EQ(t.RecordCount(), 2u);
  EXPECT_EQ(t.Get(2).AsInteger(), 1);
  t.Next();
  EXPECT_EQ(t.Get(2).AsInteger(), 2);
  EXPECT_EQ(t.Text(3), "-1");  // the default
  t.SetRange({Value::Text("abc")});
  EXPECT_EQ(t.RecordCount(), 1u);
  EXPECT_TRUE(t.FindKey({Value::Text("ABC"), Value::Text("X"), Value::Integer(1)}));
  // The record does exist, but the range is still the one on "abc", and a seek must not leave it.
  EXPECT_FALSE(t.FindKey({Value::Text("ABD"), Value::Text(""), Value::Integer(1)}));  // outside
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 4u);
}

// Every record of the cursor's current range, as text.
std::vector<std::string> RangeRows(Table& t) {
  std::vector<std::string> rows;
  // Starts from First, so the result does not depend on where the cursor stood, and leaves the
  // cursor at the end of the range. The bar after each field keeps "ab" and "" apart from "a" and
  // "b".
  for (t.First(); !t.Eof(); t.Next()) {
    std::string row;
    for (int f = 0; f < t.FieldCount(); ++f) row += t.Text(f) + "|";
    rows.push_back(row);
  }
  return rows;
}

// Compares two cursors over the same table: one answers from prefetched ranges, the other queries
// for itself. Any difference between their rows is a failure.
TEST_F(TableLayer, PrefetchedRangesAnswerAsQueriesAndWritesDropWhatTheyTouch) {
  Database db(folder_);
  db.CreateTable(Products());
  Table w(db, "Retail_A");
  w.Open();
  // More products than one read-ahead statement takes, two or three
  // positions each, stored out of key order.
  db.StartTransaction();
  for (int i = 299; i >= 0; --i) {
    for (int pos : {2, 1, 3}) {
      // Position 3 exists only where the number divides by three, so M12 has three records while
      // M10, M14 and M20 have two.
      if (pos == 3 && i % 3 != 0) continue;
      w.Append();
      w.SetText(0, "M" + std::to_string(i));
      w.SetText(1, i % 2 ? "a" : "");
      w.Set(2, Value::Integer(pos));
      w.SetText(4, "n" + std::to_string(pos));
      w.Post();
    }
  }
  db.Commit(true);

  std::vector<std::vector<Value>> prefixes;
  // The prefixes use the opposite letter case to the stored rows. M300 to M309 were never stored,
  // so ranges without records are prefetched as well. With the two added below there are 312
  // prefixes, more than the 256 that one statement takes.
  for (int i = 0; i < 310; ++i) prefixes.push_back({Value::Text("m" + std::to_string(i)), Value::Text(i % 2 ? "A" : "")});
  prefixes.push_back({Value::Text("M7")});         // the model alone
  prefixes.push_back({Value::Text("M8"), Value::Text("a")});  // a dash code not stored
  Table ahead(db, "Retail_A"), plain(db, "Retail_A");
  ahead.Open();
  plain.Open();
  ahead.PrefetchRanges(prefixes);
  for (const auto& prefix : prefixes) {
    ahead.SetRange(prefix);
    plain.SetRange(prefix);
    EXPECT_EQ(RangeRows(ahead), RangeRows(plain)) << prefix[0].Str();
  }

  // A post or delete through the cursor drops the ranges its record lies in,
  // the model-only ones too.
  ahead.PrefetchRanges({{Value::Text("M10"), Value::Text("")}, {Value::Text("M12")}, {Value::Text("M12"), Value::Text("")},
                        {Value::Text("M14"), Value::Text("")}});
  ahead.SetRange({Value::Text("M10"), Value::Text("")});
  // The new record belongs to M14 while the cursor's range is on M10, so the post has to drop a
  // prefetched range other than the current one.
  ahead.Append();
  ahead.SetText(0, "M14");
  ahead.SetText(1, "");
  ahead.Set(2, Value::Integer(9));
  ahead.Post();
  ahead.SetRange({Value::Text("M12"), Value::Text("")});
  ahead.First();
  // Removes position 1 of M12, and the edit that follows changes the note of position 2. The copy
  // for the model alone was not used by any SetRange yet, so it would still show three unchanged
  // records if these writes did not drop it.
  ahead.Delete();
  ahead.First();
  ahead.Edit();
  ahead.SetText(4, "moved");
  ahead.Post();
  for (const std::vector<Value>& prefix : std::vector<std::vector<Value>>{
           {Value::Text("M12")}, {Value::Text("M14"), Value::Text("")}}) {
    ahead.SetRange(prefix);
    plain.SetRange(prefix);
    EXPECT_EQ(RangeRows(ahead), RangeRows(plain)) << prefix[0].Str();
  }
  plain.SetRange({Value::Text("M14"), Value::Text("")});
  // M14 had positions 1 and 2, and the append through the other cursor added 9.
  EXPECT_EQ(plain.RecordCount(), 3u);

  // Dropped copies are read again.
  ahead.PrefetchRanges({{Value::Text("M20"), Value::Text("")}});
  ahead.DropPrefetched();
  // This delete goes through another cursor, which the prefetching one does not notice. M20 had
  // two records, so a copy that survived DropPrefetched would still count two instead of one.
  w.SetRange({Value::Text("M20"), Value::Text("")});
  w.First();
  w.Delete();
  ahead.SetRange({Value::Text("M20"), Value::Text("")});
  EXPECT_EQ(ahead.RecordCount(), 1u);
}

// All cases work on one edit buffer that is never posted, which shows that a value is checked when
// it is set and not only when it is stored.
TEST_F(TableLayer, FieldsEnforceTypesAndSizes) {
  Database db(folder_);
  db.CreateTable(Products());
  Table t(db, "Retail_A");
  t.Open();
  t.Append();
  // The eleven nines fit 64 bits and parse well, but exceed the 32-bit range of ftInteger. "1,5"
  // is read with a comma and shown with a point, and the blank becomes null, whose text is empty.
  struct Case {
    int field;
    const char* text;
    bool refused;
    const char* stored;
  } cases[] = {{2, "12", false, "12"},        {2, "x12", true, ""},
               {2, "99999999999", true, ""},  {3, "1,5", false, "1.5"},
               {3, "2.123456", false, "2.1235"}, {3, "abc", true, ""},
               {4, "toolong", false, "toolo"}, {2, " ", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.refused) {
      EXPECT_THROW(t.SetText(c.field, c.text), EDbConvertError);
    } else {
      t.SetText(c.field, c.text);
      EXPECT_EQ(t.Text(c.field), c.stored);
    }
  }
}

TEST_F(TableLayer, TransactionsRollBackEverything) {
  Database db(folder_);
  db.CreateTable(Products());
  std::int64_t stamp = db.ChangeStamp("Retail_A");
  Table t(db, "Retail_A");
  t.Open();
  db.StartTransaction();
  t.Append();
  t.SetText(0, "M1");
  t.Post();
  db.Rollback();
  // Posting put the record into the cursor's memory, and the rollback happened in the database, so
  // the records must be read again before counting.
  t.Refresh();
  EXPECT_EQ(t.RecordCount(), 0u);
  // The stamp goes back with the data, so whoever compares stamps sees no change from work that
  // was undone.
  EXPECT_EQ(db.ChangeStamp("Retail_A"), stamp);
  db.StartTransaction();
  // Uses the same key as the record rolled back, so the post would fail if any trace of that key
  // had remained.
  t.Append();
  t.SetText(0, "M1");
  t.Post();
  db.Commit(true);
  EXPECT_GT(db.ChangeStamp("Retail_A"), stamp);
}

TEST_F(TableLayer, IdentifiersAreCheckedAndFreeSqlOnlyReads) {
  Database db(folder_);
  db.CreateTable(Products());
  TableDesc bad = Products();
  // Covers a quote, a second statement, an empty name, a leading digit and the prefix the layer
  // keeps for itself. TableExists is expected to answer false for them rather than throw.
  for (const char* name : {"A\"B", "x; DROP TABLE Retail_A", "", "1abc", "_rvkey"}) {
    SCOPED_TRACE(name);
    bad.name = name;
    EXPECT_THROW(db.CreateTable(bad), EDbError);
    EXPECT_FALSE(db.TableExists(name));
  }
  bad = Products();
  bad.name = "Other";
  // Field names have to pass the check too, even when the table name is good.
  bad.fields[1].name = "Dash'Code";
  EXPECT_THROW(db.CreateTable(bad), EDbError);

  // Quoting is the one way a name enters SQL text: a given name must be an
  // identifier; the layer's own "_rv" names pass, and nothing that could
  // close the quotes does.
  const struct {
    const char* name;
    const char* quoted;  // nullptr: refused
  } names[] = {
      {"Retail_A", "\"Retail_A\""}, {"_rvkey", "\"_rvkey\""}, {"_rvkey_Retail_A", "\"_rvkey_Retail_A\""},
      {"_rv", nullptr},              {"_other", nullptr},          {"_rvkey\" OR 1", nullptr},
      {"A\"B", nullptr},             {"a b", nullptr},              {"", nullptr},
  };
  // The pairs mark the edge of the rule: "_rvkey" passes, while the bare "_rv" and the same name
  // followed by a quote do not.
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    if (n.quoted)
      EXPECT_EQ(QuoteIdentifier(n.name, "table name"), n.quoted);
    else
      EXPECT_THROW(QuoteIdentifier(n.name, "table name"), EDbError);
  }

  EXPECT_NO_THROW(db.RunReadOnly("SELECT ModelNumber FROM Retail_A WHERE DashCode = ?", {Value::Text("x")}));
  for (const char* sql : {"DELETE FROM Retail_A", "DROP TABLE Retail_A",
                          "INSERT INTO Retail_A (ModelNumber) VALUES ('x')", "PRAGMA writable_schema=1",
                          "ATTACH DATABASE '/tmp/x.db' AS x", "SELECT 1; DELETE FROM Retail_A",
                          "UPDATE _rvtables SET major = 9"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(db.RunReadOnly(sql), EDbError);
  }
  EXPECT_TRUE(db.TableExists("Retail_A"));
}

// Hostile free queries and what each must answer: an error naming the
// limit or the refusal, never a hang, an address or gigabytes.
TEST_F(TableLayer, FreeQueriesAreBoundedAndCallOnlyCoreFunctions) {
  // The limits are small so that the endless queries below end quickly and the size limits are
  // reached with little memory.
  SessionSettings settings;
  settings.freeQuery.timeLimitMs = 300;
  settings.freeQuery.maxRows = 1000;
  settings.freeQuery.maxResultBytes = 1 << 20;
  settings.freeQuery.maxValueBytes = 1 << 20;
  Database db(folder_, settings);
  db.CreateTable(Products());
  Fill(db, 3);
  // Counts up from 1 without end; the SELECT appended to it decides which limit stops the query.
  const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ";
  const struct {
    // A std::string, because two cases hold a NUL byte at which a plain character pointer would
    // end. That is also why those two give their length explicitly.
    std::string sql;
    const char* error;  // a piece of the message; nullptr: the query runs
  } cases[] = {
      {endless + "SELECT count(*) FROM c", "time limit of 300 ms"},
      {endless + "SELECT x FROM c", "result exceeds the limit of 1000 rows"},
      {endless + "SELECT x FROM c LIMIT 1000", nullptr},
      {endless + "SELECT printf('%.*c', 2000, 'x') FROM c LIMIT 900", "result exceeds the limit of 1048576 bytes"},
      {"SELECT zeroblob(1000000000)", "length limit of 1048576 bytes"},
      {"SELECT printf('%.*c', 2000000000, 'x')", "length limit of 1048576 bytes"},
      {"SELECT randomblob(2000000)", "length limit of 1048576 bytes"},
      {"SELECT fts3_tokenizer('simple')", "not authorized"},
      {"SELECT load_extension('/tmp/x.so')", "not authorized"},
      {"SELECT sqlite_compileoption_get(0)", "not authorized"},
      {std::string("SELECT 1;\0 DELETE FROM Retail_A", 32), "NUL byte"},
      {std::string("SELECT 1\0", 9), "NUL byte"},
      {"SELECT upper(ModelNumber), length(Note), coalesce(Price, 0), abs(-1), substr('abc', 2), "
       "strftime('%Y', '2024-01-02'), date('now') IS NOT NULL FROM Retail_A",
       nullptr},
      {"SELECT ModelNumber, row_number() OVER (ORDER BY ModelNumber), lag(ModelNumber) OVER () FROM Retail_A",
       nullptr},
      {"SELECT count(*), group_concat(ModelNumber), max(ModelNumber), total(Dyn_Position) FROM Retail_A", nullptr},
  };
  // The count yields no row before it ends, so only the time limit can stop it. Exactly 1000 rows
  // still pass, so the row limit is inclusive. The 900 rows of 2000 characters make 1,800,000
  // bytes, past the total of 1,048,576 although the row count and the single values stay below
  // their limits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    if (!c.error) {
      EXPECT_NO_THROW(db.RunReadOnly(c.sql));
      continue;
    }
    // Written out instead of EXPECT_THROW because the message must name the right limit; a query
    // stopped for another reason would otherwise pass.
    try {
      db.RunReadOnly(c.sql);
      ADD_FAILURE() << "no error";
    } catch (const EDbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // The connection stays usable after each overrun, and the system's own
  // connection registers no tokenizer from a pointer either.
  EXPECT_EQ(db.RunReadOnly("SELECT count(*) FROM Retail_A").rows.at(0).at(0).AsInteger(), 3);
  // Ordinary formatting must keep working under the value limit that stopped the huge printf
  // above.
  EXPECT_EQ(db.RunReadOnly("SELECT printf('%5.2f|%-3s|%d', 3.14159, 'a', 7), format('%*d', 4, 2)").rows.at(0).at(0).Str(),
            " 3.14|a  |7");
  EXPECT_THROW(db.Query("SELECT fts3_tokenizer('evil', x'0100000000000000')"), EDbError);
  EXPECT_EQ(db.RunReadOnly("SELECT count(*) FROM Retail_A").rows.at(0).at(0).AsInteger(), 3);
}

TEST_F(TableLayer, RestructureKeepsValuesByMappingAndRenamesSafely) {
  Database db(folder_);
  db.CreateTable(Products());
  Table t(db, "Retail_A");
  t.Open();
  for (const char* note : {"12", "ab"}) {
    t.Append();
    t.SetText(0, note);
    t.SetText(4, note);
    t.Post();
  }
  // Open does nothing on an active table, so without this Close the later Open would keep the old
  // field description.
  t.Close();
  TableDesc next = Products();
  next.fields[4] = {"NoteNumber", FieldType::ftInteger, 0, ""};
  next.fields.push_back({"Extra", FieldType::ftString, 10, "new"});
  next.minor = 5;
  // The list has one entry per new field, giving the index of the old field it is filled from; -1
  // marks Extra, which has no source. Note turns from text into an integer field on the way, so
  // "12" is read as a number and "ab" ends as null instead of failing the whole change.
  db.RestructureTable("Retail_A", next, {0, 1, 2, 3, 4, -1});
  TableDesc d = db.Describe("Retail_A");
  EXPECT_EQ(d.minor, 5);
  ASSERT_EQ(d.fields.size(), 6u);
  t.Open();
  ASSERT_EQ(t.RecordCount(), 2u);
  EXPECT_EQ(t.Text(0), "12");
  EXPECT_EQ(t.Text(4), "12");
  t.Next();
  EXPECT_EQ(t.Text(0), "ab");
  EXPECT_TRUE(t.IsNull(4));  // "ab" is no number
  // Also shows that no helper table of the rebuild is left in the list.
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Retail_A"});
  EXPECT_EQ(db.IntegrityCheck(), "ok");
}

TEST_F(TableLayer, ShellSeesDeclaredTypesAndSoundFile) {
  {
    // The block closes the database before the shell, a separate process, opens the file.
    Database db(folder_);
    db.CreateTable(Products());
    Fill(db, 3);
  }
  std::string info = Shell("SELECT name || ':' || type FROM pragma_table_info('Retail_A')");
  EXPECT_EQ(info,
            "ModelNumber:VARCHAR(16)\nDashCode:VARCHAR(16)\nDyn_Position:INTEGER\n"
            "Price:CURRENCY\nNote:VARCHAR(5)\n_rvkey:BLOB\n");
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok\n");
  // The smallest Price is -1 because Fill never sets it and the default was stored.
  EXPECT_EQ(Shell("SELECT count(*), min(Price) FROM Retail_A"), "3|-1\n");
}

TEST_F(TableLayer, RepairRebuildsADamagedIndex) {
  int root = 0;
  {
    Database db(folder_);
    db.CreateTable(Products());
    Fill(db, 200);
    // Asks SQLite for the root page of the key index, so the damage below hits the index and
    // leaves the table's rows intact.
    QueryResult r = db.Query("SELECT rootpage FROM sqlite_schema WHERE name = '_rvkey_Retail_A'");
    root = static_cast<int>(r.rows.at(0).at(0).AsInteger());
    EXPECT_EQ(db.RepairTable("Retail_A"), RepairResult::kOkay);
  }
  {
    // Opening for both reading and writing keeps the contents; output alone would truncate the
    // file.
    std::fstream f(folder_ + "/" + Database::kFileName, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so with pages of 4096 bytes root 5 would start at 16384 and the
    // write at 16392. The first 8 bytes of the page header are left as they are.
    f.seekp(static_cast<std::streamoff>(root - 1) * 4096 + 8);
    std::string junk(300, '\x55');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  // A new connection, opened after the damage, has to read the pages from the file and cannot
  // answer from an earlier cache.
  Database db(folder_);
  EXPECT_FALSE(db.CheckTable("Retail_A").empty());
  EXPECT_EQ(db.RepairTable("Retail_A"), RepairResult::kRepaired);
  // The second run finds nothing to do, which shows that the first one really mended the file.
  EXPECT_EQ(db.RepairTable("Retail_A"), RepairResult::kOkay);
  Table t(db, "Retail_A");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 200u);
  EXPECT_NO_THROW(db.Optimize());
  EXPECT_EQ(db.IntegrityCheck(), "ok");
}

TEST_F(TableLayer, CopiesASubsetRenamesAndDropsTables) {
  Database db(folder_);
  db.CreateTable(Products());
  TableDesc other = Products();
  other.name = "Master_General";
  // A second table is needed to tell a copy of the chosen tables from a copy of everything.
  db.CreateTable(other);
  Fill(db, 5);
  fs::path target = fs::path(folder_) / "copy";
  fs::create_directory(target);
  db.CopyTablesTo(target.string(), {"Retail_A"});
  {
    Database copy(target.string());
    EXPECT_EQ(copy.TableNames(), std::vector<std::string>{"Retail_A"});
    Table t(copy, "Retail_A");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 5u);
    EXPECT_EQ(copy.Describe("Retail_A").minor, 4);
  }
  EXPECT_TRUE(Database::TableExistsIn(target.string(), "retail_a"));
  EXPECT_FALSE(Database::TableExistsIn(target.string(), "Master_General"));
  EXPECT_FALSE(Database::TableExistsIn(folder_ + "/none", "Retail_A"));
  // Asking about a folder that does not exist must not create it.
  EXPECT_FALSE(fs::exists(fs::path(folder_) / "none"));
  db.RenameTable("Retail_A", "Retail_B");
  EXPECT_FALSE(db.TableExists("Retail_A"));
  db.CreateTable(Products());  // the old name is free again, index name included
  EXPECT_THROW(db.RenameTable("Retail_A", "Retail_B"), EDbError);
  db.DropTable("Retail_A");
  EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"Master_General", "Retail_B"}));
  Table b(db, "Retail_B");
  b.Open();
  // Retail_B still has the rows of the renamed table, so neither creating nor dropping a new
  // Retail_A touched them.
  EXPECT_EQ(b.RecordCount(), 5u);
  EXPECT_THROW(db.DropTable("Retail_A"), EDbError);
}

TEST_F(TableLayer, TablesOfAnOlderFormAreListedAndUpgraded) {
  {
    // Opened only so that the file exists with the layer's own setup; the shell then adds a table
    // the layer knows nothing about.
    Database db(folder_);
    db.Open();
  }
  // The extra index and the statistics table that ANALYZE creates must not appear among the table
  // names.
  Shell("CREATE TABLE Legacy (Name VARCHAR(20), Qty INTEGER); INSERT INTO Legacy VALUES ('a', 1); CREATE INDEX LegacyQty ON Legacy (Qty); ANALYZE");
  Database db(folder_);
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Legacy"});
  Table t(db, "legacy");
  EXPECT_THROW(t.Open(), EDbNeedsUpgrade);
  db.UpgradeTable("legacy");
  t.Open();
  ASSERT_EQ(t.FieldCount(), 2);
  EXPECT_EQ(t.Text(0), "a");
  EXPECT_EQ(t.Get(1).AsInteger(), 1);
  EXPECT_NO_THROW(db.UpgradeTable("Legacy"));  // once is enough
}

TEST_F(TableLayer, AFailingRestructureLeavesTheOldTable) {
  Database db(folder_);
  db.CreateTable(Products());
  Table t(db, "Retail_A");
  t.Open();
  for (const char* dash : {"a", "b"}) {
    t.Append();
    t.SetText(0, "M1");
    t.SetText(1, dash);
    t.Post();
  }
  t.Close();
  // Keyed on the model alone, the two rows collide half-way through the copy.
  TableDesc next = Products();
  next.keyFields = {"ModelNumber"};
  next.minor = 9;
  EXPECT_THROW(db.RestructureTable("Retail_A", next, {0, 1, 2, 3, 4}), EDbKeyViolation);
  // The minor version is still 4 and not 9, so the description was rolled back along with the
  // rows.
  EXPECT_EQ(db.Describe("Retail_A").minor, 4);
  EXPECT_EQ(db.TableNames(), std::vector<std::string>{"Retail_A"});
  t.Open();
  EXPECT_EQ(t.RecordCount(), 2u);
}

TEST_F(TableLayer, ASecondWriterWaitsForTheBusyTimeOutThenFails) {
  // Few retries and short waits keep the expected failure from holding up the test.
  SessionSettings quick;
  quick.lockRetryCount = 3;
  quick.lockWaitTimeMs = 20;
  Database first(folder_, quick), second(folder_, quick);
  first.CreateTable(Products());
  Table a(first, "Retail_A"), b(second, "Retail_A");
  a.Open();
  b.Open();
  first.StartTransaction();
  a.Append();
  a.SetText(0, "M1");
  // This post takes the write lock, and the open transaction keeps it until Commit.
  a.Post();
  b.Append();
  b.SetText(0, "M2");
  EXPECT_THROW(b.Post(), EDbError);  // the first holds the write lock
  EXPECT_EQ(b.State(), TableState::dsInsert);  // the edit is kept for a retry
  first.Commit();
  b.Post();
  // The second cursor holds its records in memory and does not see M1, written by the other
  // connection, until it reads again.
  b.Refresh();
  EXPECT_EQ(b.RecordCount(), 2u);
}

// Reads grouped by Read see one snapshot; a write inside ends the group
// and is stored as it would be without it, and nothing stays open after.
TEST_F(TableLayer, GroupedReadsShareASnapshotAndAWriteInsideStillCommits) {
  Database first(folder_), second(folder_);
  first.CreateTable(Products());
  Fill(first, 1);
  Table a(first, "Retail_A"), b(second, "Retail_A");
  a.Open();
  b.Open();
  // The first count fixes the snapshot, so the record that the second connection commits meanwhile
  // stays invisible. Posting through the first connection ends the group, and the next Refresh
  // finds all three: M0, Other and Inside.
  first.Read([&] {
    EXPECT_EQ(a.RecordCount(), 1u);
    b.Append();
    b.SetText(0, "Other");
    b.Post();  // a reader does not block the writer
    a.Refresh();
    EXPECT_EQ(a.RecordCount(), 1u);  // still the snapshot of the first read
    a.Append();
    a.SetText(0, "Inside");
    a.Post();
    a.Refresh();
    EXPECT_EQ(a.RecordCount(), 3u);
  });
  EXPECT_FALSE(first.InTransaction());
  b.Refresh();
  EXPECT_EQ(b.RecordCount(), 3u);
  first.StartTransaction();  // no transaction was left behind
  first.Commit();
  // An error thrown inside passes through Read to the caller, and the transaction started next
  // shows that the group was closed on that way too.
  EXPECT_THROW(first.Read([] { throw EDbError("stop"); }), EDbError);
  first.StartTransaction();
  first.Commit();
  // This Database was never opened explicitly; Read must still run the function.
  Database closed(folder_);
  bool ran = false;
  closed.Read([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// Numbers are stored with "." whatever the process locale says.
TEST(Values, NumbersIgnoreTheProcessLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer that the pointer
  // refers to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // German writes a decimal comma, so a conversion that followed the locale would give "1234,5".
  // Systems without that locale skip the test.
  if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no de_DE.utf8 locale here";
  const FieldDesc price{"Price", FieldType::ftFloat, 0, ""};
  EXPECT_EQ(ValueToText(FieldType::ftFloat, Value::Float(1234.5)), "1234.5");
  EXPECT_DOUBLE_EQ(ValueFromText(price, "2.25").AsFloat(), 2.25);
  EXPECT_EQ(CoerceValue({"Name", FieldType::ftString, 20, ""}, Value::Float(0.125)).Str(), "0.125");
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace rv::db
