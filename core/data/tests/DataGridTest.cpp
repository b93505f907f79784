/*
 * Checks the data grid, the row list below it and their byte helpers against fixed tables and
 * plain reference algorithms. The tests change a grid or row list, then compare both the cells and
 * the raw row text, in which $1F closes a value and kRowEnd closes the row. A column has an index,
 * its place in sorted order, and a Position, the place of its value in the row text; the two part
 * once columns are sorted or renamed. GetCell moves the cursor to the row it reads and posts a
 * pending edit, so the order of reads matters where CurrentRow is checked. The tests share nothing
 * but the four separator constants.
 */
#include "core/data/DataGrid.h"
#include "core/data/DataGridBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace rv {
namespace {

// Strings rather than chars, so that "a" + B6 joins text; a char added to a literal would only
// move the pointer.
const std::string B6(1, kItemSep);
const std::string AC(1, kNullChar);
const std::string US(1, kValueEnd);
const std::string RS(1, kRowEnd);

// A grid with columns T.A, T.B, T.C (positions 0, 1, 2) and the given keys.
struct ThreeColumns : ::testing::Test {
  TRVDataGrid g;
  void SetUp() override {
    g.AddColumn("T", "A", dtString);
    g.AddColumn("T", "B", dtString);
    g.AddColumn("T", "C", dtString);
    // One key: only T.A decides the sort order and whether AddRow finds an existing row. The names
    // are added in sorted order, so here index and Position agree.
    g.SetKeyCount(1);
  }
  // The first column in row order. Reading it leaves the cursor on the last row, so a CurrentRow
  // check must not follow it directly.
  std::vector<std::string> Keys() {
    std::vector<std::string> k;
    for (int r = 0; r < g.RowCount(); ++r) k.push_back(g.GetCell(0, r));
    return k;
  }
};

TEST_F(ThreeColumns, KeyRowAndShortRowReadNullText) {
  g.SetNullValue(AC);
  EXPECT_EQ(g.AddRow({"k"}), 0);
  // A short row is stored as given, without padding; the missing B and C exist only as the
  // NullValue that reading them answers.
  EXPECT_EQ(g.GetRows().GetRowText(0), "k" + US + RS);
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "B"), 0), AC);
  EXPECT_EQ(g.AddRow({"K"}), 0) << "same key in another case is the existing row";
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(g.AddRow({"K"}, true), 1);
  // The fourth value has no column and is dropped without an error. The row lands at 2, behind "k"
  // and the forced duplicate "K".
  EXPECT_EQ(g.AddRow({"x", "y", "z", "dropped"}, true), 2);
  EXPECT_EQ(g.GetRows().GetRowText(2), "x" + US + "y" + US + "z" + US + RS);
}

TEST_F(ThreeColumns, AutoSortInsertsReturnTheSortedIndex) {
  // Each index is the place at the moment of that insert. "B2" goes in at 2 of a, b, B2, c, and is
  // found at 3 later because "0" has since been put in front.
  const struct {
    const char* key;
    int index;
  } adds[] = {{"b", 0}, {"a", 0}, {"c", 2}, {"B2", 2}, {"0", 0}};
  for (const auto& a : adds) EXPECT_EQ(g.AddRow({a.key}, true), a.index) << a.key;
  EXPECT_EQ(Keys(), (std::vector<std::string>{"0", "a", "b", "B2", "c"}));
  EXPECT_EQ(g.FindRow({"B2"}), 3);
  EXPECT_EQ(g.FindRow({"b2"}), 3);
  EXPECT_EQ(g.FindRow({"zz"}), -1);
}

TEST_F(ThreeColumns, AutoSortOffAppendsAndTurningItOnSorts) {
  g.SetAutoSort(false);
  for (const char* k : {"c", "a", "b"}) g.AddRow({k}, true);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"c", "a", "b"}));
  // Rows out of order must still be found: the lookup cannot rely on a binary search of the rows
  // while AutoSort is off.
  EXPECT_EQ(g.FindRow({"a"}), 1);
  g.SetAutoSort(true);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ThreeColumns, BulkLoadSortsOnceAtEndUpdate) {
  g.BeginUpdate();
  for (const char* k : {"d", "b", "a", "c"}) g.AddRow({k, std::string("v") + k}, true);
  EXPECT_EQ(g.GetCell(0, 0), "d") << "no sorting during an update";
  g.EndUpdate();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Row 2 is "c" after the sort and still holds "vc": whole rows move, not just their keys. This
  // read also puts the cursor on row 2, which the next check relies on.
  EXPECT_EQ(g.GetCell(1, 2), "vc");
  EXPECT_EQ(g.CurrentRow(), 2);
}

TEST_F(ThreeColumns, KeyOrderComparesValuesNotBytes) {
  // "a" $1F sorts before "a b" although $1F < ' ' in bytes: values compare
  // one by one.  Rows without their second key compare it as empty.
  g.SetKeyCount(2);
  g.AddRow({"a", "z"}, true);
  g.AddRow({"a b", "a"}, true);
  g.AddRow({"a"}, true);
  // The first keys "a" tie, so the missing second key, taken as empty, goes before "z". "a b"
  // comes last by its first key, although its second key "a" is below "z".
  EXPECT_EQ(g.GetRows().GetRowText(0), "a" + US + RS);
  EXPECT_EQ(g.GetCell(0, 1), "a");
  EXPECT_EQ(g.GetCell(1, 1), "z");
  EXPECT_EQ(g.GetCell(0, 2), "a b");
}

TEST_F(ThreeColumns, DuplicateKeysAreKeptAndFoundFirst) {
  for (const char* b : {"1", "2", "3"}) g.AddRow({"dup", b}, true);
  // "aaa" sorts in front, so the three duplicates move from rows 0 to 2 to rows 1 to 3.
  g.AddRow({"aaa"}, true);
  ASSERT_EQ(g.RowCount(), 4);
  const int first = g.FindRow({"DUP"});
  EXPECT_EQ(first, 1);
  int count = 0;
  for (int r = 0; r < g.RowCount(); ++r) count += g.GetCell(0, r) == "dup";
  EXPECT_EQ(count, 3);
  // Two values are searched though the grid has one key: the second narrows the duplicates down to
  // row 2.
  EXPECT_EQ(g.FindRow({"dup", "2"}), 2);
  EXPECT_EQ(g.GetCell(1, g.FindRow({"dup", "2"})), "2");
}

TEST_F(ThreeColumns, OutOfRangeCellsReadEmptyAndRefuseWrites) {
  g.AddRow({"k", "v"});
  EXPECT_EQ(g.GetCell(-1, 0), "");
  EXPECT_EQ(g.GetCell(0, g.RowCount()), "");
  EXPECT_EQ(g.GetCell(0, -1), "");
  EXPECT_THROW(g.SetCell(0, g.RowCount(), "x"), EListError);
  EXPECT_THROW(g.SetCell(-1, 0, "x"), EListError);
  EXPECT_EQ(g.CurrentRow(), 0) << "a bad column with a good row leaves the cursor on the row";
  EXPECT_THROW(g.SetCurrentRow(5), EListError);
  EXPECT_EQ(g.CurrentRow(), 0);
  // Item numbers start at 1 and 0 means the whole cell; a negative one is refused even when the
  // cell exists.
  EXPECT_THROW(g.SetDataInCol(1, 0, "x", -1), EListError);
  // The cell still holds "v", which is no number and so reads as 0.
  EXPECT_EQ(g.GetCellInt(1, 0), 0);
  g.SetCellInt(1, 0, -42);
  EXPECT_EQ(g.GetCellInt(1, 0), -42);
}

// A $1F inside a value would split it in two and shift the columns behind it, and a row end would
// cut the row short. So every way of writing tried here has to refuse them, before it changes
// anything.
TEST_F(ThreeColumns, SeparatorBytesInValuesAreRefused) {
  g.AddRow({"k"});
  for (const std::string& bad : {"a" + US + "b", RS, "x" + RS}) {
    EXPECT_THROW(g.SetCell(1, 0, bad), EDataGridError);
    EXPECT_THROW(g.SetDataInCol(1, 0, bad, 2), EDataGridError);
    EXPECT_THROW(g.AddRow({bad}, true), EDataGridError);
    // The fourth value would be dropped anyway, yet it is checked before that.
    EXPECT_THROW(g.AddRow({"k", "v", "w", bad}, true), EDataGridError) << "a value beyond the columns";
    EXPECT_THROW(g.GetRows().SetRowField(0, 1, bad), EDataGridError);
  }
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(g.GetRows().GetRowText(0), "k" + US + RS);
  // For text that has to be stored all the same: each separator becomes one blank, so the length
  // stays as it was.
  EXPECT_EQ(BlankRowSeparators("a" + US + "b" + RS), "a b ");
}

TEST_F(ThreeColumns, ASeparatorAnywhereInALongRowIsRefused) {
  // Rows are checked eight bytes at a time: every place in a word, the
  // bytes next to the separators ($1C, $1D, $20, $9E, $9F) and the tail.
  // Values of every length up to 21 too: short ones move in overlapping
  // words.
  const std::string near = std::string("\x1C\x1D\x20\x9E\x9F", 5);
  for (std::size_t length = 1; length <= 21; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char bad : {kValueEnd, kRowEnd}) {
        std::string value(length, 'v');
        value[at] = bad;
        // Here the tested value starts at byte 2 of the row text, behind "k" and its $1F. In the
        // next call it follows the five neighbour bytes and starts at byte 8, so a word boundary
        // falls elsewhere in the row.
        EXPECT_THROW(g.AddRow({"k", value, near}, true), EDataGridError) << length << " " << at;
        EXPECT_THROW(g.AddRow({"k", near, value}, true), EDataGridError) << length << " " << at;
      }
    }
  }
  // The neighbour bytes must pass: a word-wise test that is too coarse would take $1D or $9F for a
  // separator.
  for (std::size_t at = 0; at < 21; ++at) {
    std::string fine(at, 'v');
    EXPECT_NO_THROW(g.AddRow({fine, near + fine, fine}, true)) << at;
  }
  // The 21 accepted rows only; a refused AddRow leaves no half-built row behind.
  EXPECT_EQ(g.RowCount(), 21);
}

TEST(DataGridBytes, SeparatorTestsEqualAByteByByteCount) {
  // Words holding from none to eight separators among their neighbours,
  // and tails of every length.
  const char alphabet[] = {kValueEnd, kRowEnd, '\x1C', '\x1D', '\x20', '\x9E', '\x9F', 'v', '\0'};
  // The fixed seed gives the same inputs on every run, so a failure can be repeated by its number.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1), length(0, 40);
  for (int i = 0; i < 5000; ++i) {
    std::string s(static_cast<std::size_t>(length(rng)), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    // The first 41 inputs become runs of 0 to 40 equal separators, odd lengths of $1F and even
    // ones of the row end. Full words of matches are where a count kept in packed bytes could
    // carry over.
    if (i < 41) s.assign(static_cast<std::size_t>(i), i % 2 ? kValueEnd : kRowEnd);  // separators only
    std::size_t expected = 0;
    for (const char c : s) expected += c == kValueEnd || c == kRowEnd;
    ASSERT_EQ(CountRowSeparators(s), expected) << i;
    ASSERT_EQ(HasRowSeparator(s), expected != 0) << i;
    // Copied with its check: the same bytes, nothing written beyond them.
    std::string copy(s.size() + 8, '#');
    // A separator is only reported by a non-zero result. The bytes are copied in full either way,
    // so the caller has to act on the result. The eight '#' behind the value would show a word
    // written past its end.
    ASSERT_EQ(CopyValueBytes(copy.data(), s) != 0, expected != 0) << i;
    ASSERT_EQ(copy, s + std::string(8, '#')) << i;
  }
}

TEST_F(ThreeColumns, CursorFollowsItsRowAcrossDeletes) {
  for (const char* k : {"a", "b", "c", "d"}) g.AddRow({k, std::string("v") + k}, true);
  EXPECT_EQ(g.GetCell(1, 3), "vd");
  g.DeleteRow(1);
  // The cursor stood on "d" at row 3. Deleting row 1 moves "d" up to row 2 and the cursor goes
  // with it, so an edit is never posted to the neighbour.
  EXPECT_EQ(g.CurrentRow(), 2);
  EXPECT_EQ(g.GetColumn(1).Value(), "vd");
  EXPECT_EQ(g.GetCell(1, 0), "va") << "moving on posts the right row";
  EXPECT_EQ(g.GetCell(1, 2), "vd");
  EXPECT_EQ(g.GetCell(1, 1), "vc");
  // The read just before put the cursor on row 1, so this deletes the row it stands on. The cursor
  // then goes to -1 rather than to the row that moves up.
  g.DeleteRow(1);  // the current row
  EXPECT_EQ(g.CurrentRow(), -1);
  EXPECT_EQ((std::vector<std::string>{g.GetCell(1, 0), g.GetCell(1, 1)}), (std::vector<std::string>{"va", "vd"}));
  g.DeleteRow(1);
  g.DeleteRow(0);
  EXPECT_EQ(g.RowCount(), 0);
  EXPECT_THROW(g.DeleteRow(0), EListError);
}

TEST_F(ThreeColumns, SetCellPostsInPlaceWithoutResort) {
  for (const char* k : {"a", "b"}) g.AddRow({k}, true);
  g.SetCell(0, 0, "z");
  EXPECT_EQ(g.GetCell(0, 0), "z");
  // Posting writes a value for all three columns, so the short row "a" becomes a full one with two
  // empty values.
  EXPECT_EQ(g.GetRows().GetRowText(0), "z" + US + US + US + RS);
  EXPECT_EQ(g.FindRow({"z"}), 0) << "a key changed in place is still found";
  // The rows stand as z, b after the edit. A binary insert needs them sorted, so they become b, z
  // first and "m" goes between them at 1.
  EXPECT_EQ(g.AddRow({"m"}, true), 1) << "the next sorted insert re-sorts first";
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b", "m", "z"}));
}

// Writing one item of a cell whose items end in $B6. Items skipped on the way are filled with
// NullValue: item 3 of an empty cell gives two $AC items and then "T". A last item without its
// separator gets one, and the blank before "a" is dropped even though item 2 is the one written.
// Item 0 replaces the whole cell and adds no separator.
TEST(DataGridItems, SetDataInColTable) {
  const struct {
    std::string before;
    int item;
    std::string text;
    std::string after;
  } cases[] = {
      {"", 3, "T", AC + B6 + AC + B6 + "T" + B6},
      {"a" + B6 + "b" + B6, 1, "X", "X" + B6 + "b" + B6},
      {"a" + B6 + "b", 2, "X", "a" + B6 + "X" + B6},
      {" a" + B6 + " ", 2, "X", "a" + B6 + "X" + B6},
      {"whole", 0, "new", "new"},
      {B6, 1, "X", "X" + B6},
      {"a" + B6, 2, "X", "a" + B6 + "X" + B6},
      {"a" + B6 + "b" + B6, 4, "X", "a" + B6 + "b" + B6 + AC + B6 + "X" + B6},
      {B6 + B6, 3, "", B6 + B6 + B6},
  };
  for (const auto& c : cases) {
    TRVDataGrid g;
    g.SetNullValue(AC);
    g.AddColumn("T", "K", dtString);
    g.AddColumn("T", "V", dtString);
    g.AddRow({"k", c.before});
    g.SetDataInCol(1, 0, c.text, c.item);
    EXPECT_EQ(g.GetCell(1, 0), c.after) << c.before << " item " << c.item;
  }
}

TEST(DataGridItems, StrInPositionAndNumItems) {
  TRVDataGrid g;
  g.SetNullValue(AC);
  const std::string ab = "a" + B6 + "b" + B6;
  EXPECT_EQ(g.StrInPosition(ab, 2), "b");
  // "a" and "b" are both closed, so item 3 is the empty text behind the last separator. Item 4
  // lies beyond that and reads as NullValue.
  EXPECT_EQ(g.StrInPosition(ab, 3), "");
  EXPECT_EQ(g.StrInPosition(ab, 4), AC);
  EXPECT_EQ(g.StrInPosition(ab, 0), ab);
  EXPECT_EQ(g.StrInPosition("plain", 1), "plain");
  EXPECT_EQ(g.StrInPosition("plain", 2), AC);
  // The count runs to the last item that is neither blank nor $AC. Empty items before it count, so
  // two empty ones and "c" make 3, while a trailing null or blank adds nothing. The function is
  // static, so $AC is null here whatever NullValue a grid has.
  const struct {
    std::string text;
    int items;
  } counts[] = {
      {"a" + B6 + AC + B6, 1},
      {"", 0},
      {"x", 1},
      {B6 + B6 + "c" + B6 + " ", 3},
      {AC + B6 + AC, 0},
      {"a" + B6 + " " + AC + " " + B6 + "  ", 1},
  };
  for (const auto& c : counts) EXPECT_EQ(TRVDataGrid::NumItemsInString(c.text), c.items) << c.text;
}

TEST(DataGridItems, GetDataByNameAndItem) {
  TRVDataGrid g;
  g.SetNullValue(AC);
  g.AddColumn("", "ModelNumber", dtString);
  g.AddColumn("Master_Assortments", "Qty", dtInteger);
  g.SetKeyCount(1);
  g.AddRow({"M1", "1" + B6 + "2" + B6});
  // "*" takes the field from any table, and names ignore case.
  EXPECT_EQ(g.GetData("*", "qty", 0, 2), "2");
  EXPECT_EQ(g.GetData("Master_Assortments", "Qty", 0, 0), "1" + B6 + "2" + B6);
  EXPECT_EQ(g.GetData("Other", "Qty", 0, 1), AC);
  EXPECT_EQ(g.GetDataInCol(1, 0, 1), "1");
}

TEST(DataGridColumns, SortedOrderKeysFirstAndLookups) {
  TRVDataGrid g;
  g.AddColumn("", "ModelNumber", dtString);
  g.AddColumn("", "DashCode", dtString);
  g.SetKeyCount(2);
  g.AddColumn("b_table", "x", dtString);
  g.AddColumn("A_table", "z", dtString);
  g.AddColumn("a_table", "Y", dtString);
  // The two keys keep the order they were added in, although DashCode is below ModelNumber by
  // name. The rest sort by table and then field, both ignoring case, so a_table and A_table count
  // as one table and Y goes before z.
  const char* order[] = {"ModelNumber", "DashCode", "Y", "z", "x"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(g.GetColumn(c).FieldName(), order[c]);
  EXPECT_EQ(g.IndexOfColumn("A_TABLE", "y"), 2);
  EXPECT_EQ(g.IndexOfColumn("*", "X"), 4);
  EXPECT_EQ(g.IndexOfColumn("", "dashcode"), 1);
  EXPECT_EQ(g.IndexOfColumn("b_table", "nope"), -1);
  // The name alone decides: the other data type neither adds a column nor raises.
  EXPECT_EQ(g.AddColumn("b_table", "X", dtInteger), 4) << "an existing column is returned";
  EXPECT_EQ(g.ColumnCount(), 5);
  // During an update the new columns are unsorted and still found.
  g.BeginUpdate();
  EXPECT_EQ(g.AddColumn("0first", "f", dtString), 5);
  EXPECT_EQ(g.IndexOfColumn("0first", "F"), 5);
  g.EndUpdate();
  // "0first" sorts before "a_table" but stays behind the two keys, hence 2. An index taken during
  // an update is stale after EndUpdate.
  EXPECT_EQ(g.IndexOfColumn("0first", "F"), 2);
}

TEST(DataGridColumns, RenamingKeepsLookupsRight) {
  TRVDataGrid g;
  for (const char* f : {"a", "b", "c", "d", "e"}) g.AddColumn("T", f, dtString);
  g.AddRow({"1", "2", "3", "4", "5"});
  // Both ways of renaming are tried, through the grid and on the column itself, as either one
  // moves the column in the sorted order. The row text is not rewritten: "zz" moves to the last
  // index and still reads "1" from Position 0.
  g.RenameColumn(g.IndexOfColumn("T", "a"), "T", "zz");
  g.GetColumn(g.IndexOfColumn("T", "b")).SetFieldName("yy");
  for (const char* f : {"c", "d", "e", "yy", "zz"}) EXPECT_GE(g.IndexOfColumn("T", f), 0) << f;
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "zz"), 0), "1");
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "yy"), 0), "2");
  EXPECT_EQ(g.IndexOfColumn("T", "a"), -1);
}

// EndUpdate sorts the columns only when the update changed them: each change
// made during an update must still leave them sorted afterwards.
TEST(DataGridColumns, ChangesDuringAnUpdateAreSortedAtItsEnd) {
  const struct {
    const char* what;
    std::function<void(TRVDataGrid&)> change;
    std::vector<std::string> order;
  } cases[] = {
      {"nothing", [](TRVDataGrid&) {}, {"b", "d", "f"}},
      {"add", [](TRVDataGrid& g) { g.AddColumn("T", "a", dtString); }, {"a", "b", "d", "f"}},
      {"rename", [](TRVDataGrid& g) { g.RenameColumn(g.IndexOfColumn("T", "f"), "T", "c"); }, {"b", "c", "d"}},
      {"set name", [](TRVDataGrid& g) { g.GetColumn(g.IndexOfColumn("T", "b")).SetFieldName("e"); }, {"d", "e", "f"}},
      {"delete", [](TRVDataGrid& g) { g.DeleteColumn(g.IndexOfColumn("T", "d")); }, {"b", "f"}},
  };
  for (const auto& c : cases) {
    TRVDataGrid g;
    for (const char* f : {"d", "b", "f"}) g.AddColumn("T", f, dtString);
    g.BeginUpdate();
    c.change(g);
    // A row is added in every case, so "nothing" ends an update that changed rows but no column.
    g.AddRow({"1"}, true);
    g.EndUpdate();
    std::vector<std::string> order;
    for (int col = 0; col < g.ColumnCount(); ++col) order.push_back(g.GetColumn(col).FieldName());
    EXPECT_EQ(order, c.order) << c.what;
    for (const auto& f : c.order) EXPECT_GE(g.IndexOfColumn("T", f), 0) << c.what << " " << f;
  }
}

TEST(DataGridColumns, DeleteColumnRemovesItsValueFromEveryRow) {
  TRVDataGrid g;
  for (const char* f : {"p0", "p1", "p2"}) g.AddColumn("T", f, dtString);
  g.AddRow({"a0", "a1", "a2"}, true);
  g.AddRow({"b0", "b1"}, true);  // short row
  g.AddRow({"c0"}, true);
  g.DeleteColumn(g.IndexOfColumn("T", "p0"));
  EXPECT_EQ(g.ColumnCount(), 2);
  // Positions above the deleted one drop by one, in step with the values taken out of the row
  // text.
  EXPECT_EQ(g.GetColumn(0).Position(), 0);
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "p1"), 0), "a1");
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "p2"), 0), "a2");
  EXPECT_EQ(g.GetCell(g.IndexOfColumn("T", "p1"), 1), "b1");
  // This row held only the deleted value, so just its row end is left.
  EXPECT_EQ(g.GetRows().GetRowText(2), RS);
  g.DeleteColumn(g.IndexOfColumn("T", "p2"));
  EXPECT_EQ(g.GetRows().GetRowText(0), "a1" + US + RS);
}

// A position beyond the values leaves the row alone. A last value without its $1F can be deleted
// too, and a row without a row end does not gain one.
TEST(DataBufferList, DeleteRowFieldCases) {
  const struct {
    std::string row;
    int position;
    std::string after;
  } cases[] = {
      {"a" + US + "b" + US + RS, 0, "b" + US + RS},
      {"a" + US + "b" + US + RS, 1, "a" + US + RS},
      {"a" + US + "b" + US + RS, 2, "a" + US + "b" + US + RS},
      {"a" + US + "b" + US + RS, 7, "a" + US + "b" + US + RS},
      {"a" + US + "b" + RS, 1, "a" + US + RS},
      {"a" + US + "b", 1, "a" + US},
      {RS, 0, RS},
  };
  for (const auto& c : cases) {
    TRVDataBufferList rows;
    rows.Append(c.row);
    rows.DeleteRowField(0, c.position);
    EXPECT_EQ(rows.GetRowText(0), c.after) << c.row << " @" << c.position;
  }
}

// Large lists are dealt into buckets before they are sorted: the order must
// be the one a stable sort by the keys gives, on both sides of the size
// where the buckets start.
TEST(DataBufferList, SortOfManyRowsEqualsAStableSortByKeys) {
  struct TCase {
    const char* name;
    std::string alphabet;  // the bytes of the first key
    int maxLength;         // of the first key (0 to maxLength bytes)
  };
  // The alphabets are small so that many keys tie. With "Q" alone, keys differ only in length, and
  // those of 9 and 12 bytes agree in their first eight bytes, so a sort by an eight-byte prefix
  // has to go on comparing.
  const std::vector<TCase> cases = {
      {"mixed case, many equal prefixes and keys", "aAbB", 10},
      {"bytes above $7F and below 'A'", std::string("\x80\xE9\xFF 0aZ\xB6\x01", 9), 4},
      {"short and empty first keys", "xyXY", 2},
      {"long keys equal beyond eight bytes", "Q", 12},
  };
  std::mt19937 rng(11);
  for (const TCase& c : cases) {
    for (const std::size_t rows : {std::size_t{8191}, std::size_t{8192}, std::size_t{20000}}) {
      std::uniform_int_distribution<int> pick(0, static_cast<int>(c.alphabet.size()) - 1), length(0, c.maxLength),
          dash(0, 3);
      std::vector<std::string> input;
      for (std::size_t r = 0; r < rows; ++r) {
        std::string key(static_cast<std::size_t>(length(rng)), ' ');
        for (char& ch : key) ch = c.alphabet[static_cast<std::size_t>(pick(rng))];
        std::string row;
        switch (r % 50) {
          case 0: row = RS; break;                      // a row without values
          case 1: row = key + RS; break;                // a value cut short
          // The row number is no key, but it makes these rows distinct, so two rows with equal
          // keys that change places show up in the comparison.
          default: row = key + US + "d" + std::to_string(dash(rng)) + US + std::to_string(r) + US + RS;
        }
        input.push_back(row);
      }
      std::vector<std::string> expected = input;
      std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return TRVDataBufferList::CompareKeys(a, b, 2) < 0;
      });
      TRVDataBufferList list;
      list.SetKeyCount(2);
      for (const std::string& row : input) list.Append(row);
      list.Sort();
      ASSERT_TRUE(list.IsKeyOrdered());
      std::vector<std::string> got;
      for (int r = 0; r < list.Count(); ++r) got.push_back(list.RowRef(r));
      EXPECT_EQ(got, expected) << c.name << ", " << rows << " rows";
      // A few rows put behind the sorted list are moved into place, more
      // than a few sorted with the rest: the same order either way, rows
      // with equal keys behind the earlier ones.
      for (const std::size_t extra : {std::size_t{1}, std::size_t{16}, std::size_t{17}}) {
        for (std::size_t i = 0; i < extra; ++i) {
          // The stride spreads the copies over the input: with 20000 rows it takes rows 0, 7919,
          // 15838, 3757 and so on. Row 0 is one without values, so that case is appended too.
          const std::string& row = input[(i * 7919) % input.size()];
          expected.push_back(row);
          list.Append(row);
        }
        std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
          return TRVDataBufferList::CompareKeys(a, b, 2) < 0;
        });
        list.Sort();
        ASSERT_TRUE(list.IsKeyOrdered());
        got.clear();
        for (int r = 0; r < list.Count(); ++r) got.push_back(list.RowRef(r));
        EXPECT_EQ(got, expected) << c.name << ", " << rows << " rows and " << extra << " more";
      }
    }
  }
}

TEST(DataBufferList, SetRowFieldPadsAndKeyIndex) {
  TRVDataBufferList rows;
  const int r = rows.AddRow();
  rows.SetRowField(r, 2, "x");
  EXPECT_EQ(rows.GetRowText(r), US + US + "x" + US + RS);
  rows.Append("M" + US + "D" + US + "v" + US + RS);
  rows.Append("m" + RS);
  rows.Append(RS);
  TNameValueList index;
  // A name is the first two values with their $1F, and the value is the row number. Sorted
  // ignoring case this gives rows 3, 0, 2, 1. A row with fewer values keeps a shorter name: "m"
  // with its row end goes before "M" $1F because the row end is the lower byte.
  rows.BuildKeyIndex(2, index);
  ASSERT_EQ(index.Count(), 4);
  EXPECT_EQ(index.GetName(0), "");
  EXPECT_EQ(std::get<std::int64_t>(index.GetItem(0).Value), 3);
  EXPECT_EQ(index.GetName(1), US + US);
  EXPECT_EQ(index.GetName(2), "m" + RS);
  EXPECT_EQ(index.GetName(3), "M" + US + "D" + US);
  EXPECT_EQ(std::get<std::int64_t>(index.GetItem(index.IndexOf("m" + US + "d" + US)).Value), 1);
}

TEST(TNorvStringList, SplitsAndJoins) {
  TNorvStringList list;
  // Reading stops at the row end. The empty value in the middle is kept, since dropping it would
  // shift the columns behind it.
  list.LoadFromBuffer("a" + US + US + "c" + RS + "ignored");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "", "c"}));
  list.LoadFromBuffer("a" + US + "tail");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "tail"}));
  EXPECT_EQ(list.Get(9), "");
  // Putting beyond the end fills the gap: item 2 becomes empty so that "z" can be item 3.
  list.Put(3, "z");
  EXPECT_EQ(list.SaveToBuffer(), "a" + US + "tail" + US + US + "z" + US + RS);
}

TEST(DataGridCompact, RowsAndColumnsTable) {
  // Columns K (key), A, B; NullValue $AC.
  const struct {
    std::vector<std::vector<std::string>> rows;
    bool delRows, delCols;
    int rowsAfter, colsAfter;
  } cases[] = {
      {{{"1", AC, ""}, {"2", "x", ""}}, true, false, 1, 3},
      {{{"1", AC, ""}, {"2", "x", ""}}, false, true, 2, 2},
      {{{"1", AC, ""}, {"2", "x", ""}}, true, true, 1, 2},
      {{}, false, true, 0, 1},
      {{{"1"}}, true, false, 0, 3},
  };
  for (const auto& c : cases) {
    TRVDataGrid g;
    g.SetNullValue(AC);
    g.AddColumn("T", "K", dtString);
    g.AddColumn("T", "A", dtString);
    g.AddColumn("T", "B", dtString);
    g.SetKeyCount(1);
    for (const auto& r : c.rows) g.AddRow(r, true);
    g.Compact(c.delRows, c.delCols);
    EXPECT_EQ(g.RowCount(), c.rowsAfter);
    EXPECT_EQ(g.ColumnCount(), c.colsAfter);
  }
}

TEST(DataGridCompact, OnlyKeyColumnsMeansEveryRowIsEmpty) {
  TRVDataGrid g;
  g.AddColumn("T", "K", dtString);
  g.SetKeyCount(1);
  g.AddRow({"a"});
  g.AddRow({"b"});
  // No column beyond the key can hold a value, so compacting the rows of such a grid removes all
  // of them.
  g.Compact(true, false);
  EXPECT_EQ(g.RowCount(), 0);
}

TEST(DataGridCompact, IsRowEmptyTreatsNullByteAsText) {
  TRVDataGrid g;
  g.SetNullValue(AC);
  g.AddColumn("T", "K", dtString);
  g.AddColumn("T", "V", dtString);
  g.SetKeyCount(1);
  g.AddRow({"a", AC});
  g.AddRow({"b", "  "});
  EXPECT_FALSE(g.IsRowEmpty(0));
  EXPECT_TRUE(g.IsRowEmpty(1));
  // Compact does not go by IsRowEmpty: it drops row "a", whose cell equals NullValue, and keeps
  // row "b", whose cell is two blanks. The two answers are opposite for both rows, so one cannot
  // stand in for the other.
  g.Compact(true, false);
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(g.GetCell(0, 0), "b");
}

TEST(DataGridSort, CustomIndexAndBackToKeys) {
  TRVDataGrid g;
  g.AddColumn("T", "K", dtString);
  g.AddColumn("T", "V", dtString);
  g.AddColumn("U", "V", dtString);
  g.SetKeyCount(1);
  g.AddRow({"a", "3", "x"});
  g.AddRow({"b", "1", "y"});
  g.AddRow({"c", "2", "x"});
  // Names that match no column are skipped; with none left the rows stay as they are.
  g.SortByCustomIndex({"missing", "Nope.V"});
  EXPECT_EQ(g.GetCell(0, 0), "a");
  // U.V puts the two "x" rows first and T.V orders them, "2" before "3", which gives c, a, b.
  g.SortByCustomIndex({"U.V", "T.V"});
  EXPECT_EQ((std::vector<std::string>{g.GetCell(0, 0), g.GetCell(0, 1), g.GetCell(0, 2)}),
            (std::vector<std::string>{"c", "a", "b"}));
  g.SortByCustomIndex({"v"});  // any table: the first V in sorted order is T.V
  EXPECT_EQ(g.GetCell(0, 0), "b");
  // Turning AutoSort on again sorts by the keys and so ends the custom order.
  g.SetAutoSort(false);
  g.SetAutoSort(true);
  EXPECT_EQ(g.GetCell(0, 0), "a");
}

TEST(DataGridCopy, AssignAndAssignColumnsAndAppendRowFrom) {
  TRVDataGrid src;
  src.Name = "src";
  src.SetNullValue(AC);
  src.AddColumn("T", "K", dtString);
  src.AddColumn("T", "V", dtInteger);
  src.GetColumn(1).TableKind = 2;
  src.SetKeyCount(1);
  src.AddRow({"b", "2"});
  src.AddRow({"a", "1"});
  TRVDataGrid copy;
  copy.Assign(src);
  EXPECT_EQ(copy.Name, "src");
  EXPECT_EQ(copy.NullValue(), AC);
  EXPECT_EQ(copy.KeyCount(), 1);
  EXPECT_EQ(copy.GetColumn(1).TableKind, 2);
  EXPECT_EQ(copy.GetCell(1, 1), "2");
  TRVDataGrid layout;
  layout.AssignColumns(src);
  EXPECT_EQ(layout.ColumnCount(), 2);
  EXPECT_EQ(layout.RowCount(), 0);
  // The source sorted its rows on insert, so its row 0 is "a" with "1", not the "b" added first.
  layout.AppendRowFrom(src, 0);
  EXPECT_EQ(layout.GetCell(layout.IndexOfColumn("T", "V"), 0), "1");
}

TEST(DataGridKeys, KeyRowsTrimAndUnique) {
  TRVDataGrid g;
  g.AddColumn("", "ModelNumber", dtString);
  g.AddColumn("", "DashCode", dtString);
  g.SetKeyCount(2);
  EXPECT_EQ(g.AddKeyRow(" M1 ", "D ", true), 0);
  EXPECT_EQ(g.GetRows().GetRowText(0), "M1" + US + "D" + US + RS);
  EXPECT_EQ(g.AddKeyRow("m1", "d", true), 0);
  // Without the uniqueness check the equal key gets its own row, behind the existing one.
  EXPECT_EQ(g.AddKeyRow("m1", "d", false), 1);
  EXPECT_EQ(g.RowCount(), 2);
}

TEST(DataGridXMLText, DateTimeCellsAsIsoText) {
  TRVDataGrid g;
  g.AddColumn("T", "When", dtDateTime);
  g.AddColumn("T", "Text", dtString);
  g.AddRow({"45602.5", "45602.5"});
  // AddRow takes values in Position order, the order the columns were added in. Text sorts before
  // When, so the cells below are reached through IndexOfColumn instead of fixed numbers.
  g.AddRow({"not a date", ""}, true);
  // Day 45602 is 6 November 2024 and .5 is half a day, so noon. Only a date column is converted;
  // the same text in a string column, and a date cell that is no number, pass unchanged.
  EXPECT_EQ(g.GetCellXMLText(g.IndexOfColumn("T", "When"), 0), "2024-11-06 12:00:00");
  EXPECT_EQ(g.GetCellXMLText(g.IndexOfColumn("T", "Text"), 0), "45602.5");
  EXPECT_EQ(g.GetCellXMLText(g.IndexOfColumn("T", "When"), 1), "not a date");
}

}  // namespace
}  // namespace rv
