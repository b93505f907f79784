// Finding rows by key at any time: while the grid updates, with AutoSort off,
// after deletes, renames and sorts.  Every answer is checked against a plain
// scan of the row buffers.
#include "core/data/DataGrid.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

const std::string AC(1, kNullChar);

// The reference: the first row whose buffer begins with the values, each
// followed by $1F, ignoring case.
int LinearFind(const TRVDataGrid& g, const std::vector<std::string>& values) {
  std::string prefix;
  for (const auto& v : values) prefix += v + kValueEnd;
  for (int r = 0; r < g.RowCount(); ++r) {
    const std::string& row = g.GetRows().RowRef(r);
    if (row.size() >= prefix.size() && SameText(std::string_view(row).substr(0, prefix.size()), prefix)) return r;
  }
  return -1;
}

// A grid keyed on (T.Model, T.Dash) with one more column.
struct TKeyGrid {
  TRVDataGrid g;
  TKeyGrid() {
    g.AddColumn("T", "Model", dtString);
    g.AddColumn("T", "Dash", dtString);
    g.AddColumn("T", "Info", dtString);
    g.SetKeyCount(2);
  }
  // Forty rows in descending order, so that an update leaves them unsorted.
  void AddRows(bool forceNew = false) {
    for (int i = 40; i > 0; --i) g.AddRow({"M" + std::to_string(i), std::to_string(i % 3), "info"}, forceNew);
  }
};

// Every key of the grid in both cases, missing keys and null keys; then,
// unless keysOnly, one value of each key and three values (more than the
// keys).  Two-value searches come first and alone in keysOnly, so that an
// index they built is the one the next step must keep right.
std::vector<std::vector<std::string>> Queries(const TRVDataGrid& g, bool keysOnly) {
  std::vector<std::vector<std::string>> q = {{"missing", "0"}, {"", ""}, {AC, AC}};
  for (int r = 0; r < g.RowCount(); ++r) {
    const std::string model(g.CellView(0, r)), dash(g.CellView(1, r));
    q.push_back({model, dash});
    q.push_back({LowerCase(model), UpperCase(dash)});
  }
  if (keysOnly) return q;
  q.push_back({"M7"});
  q.push_back({"m7", "1", "info"});
  for (int r = 0; r < g.RowCount(); ++r) q.push_back({std::string(g.CellView(0, r))});
  return q;
}

void ExpectLikeScan(TRVDataGrid& g, const std::string& step, bool keysOnly = false) {
  for (const auto& q : Queries(g, keysOnly)) {
    std::string shown;
    for (const auto& v : q) shown += "[" + v + "]";
    EXPECT_EQ(g.FindRow(q), LinearFind(g, q)) << step << ": " << shown;
  }
}

struct TIndexCase {
  const char* name;
  std::function<void(TKeyGrid&)> act;
};

TEST(DataGridKeyIndex, FindRowAgreesWithAScan) {
  const TIndexCase cases[] = {
      {"rows added during an update",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
       }},
      {"keys differing only in case, added as new rows",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         for (int i = 0; i < 20; ++i) k.g.AddRow({"m" + std::to_string(i), std::to_string(i % 3), "lower"}, true);
       }},
      {"null keys",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         k.g.AddRow({"", ""}, true);
         k.g.AddRow({AC, AC}, true);
         k.g.AddRow({"", "", "second"}, true);
       }},
      {"rows appended after the index was built",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the appends", true);
         for (int i = 100; i < 140; ++i) k.g.AddRow({"Z" + std::to_string(i), "0"});
       }},
      {"rows deleted after the index was built",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the deletes", true);
         k.g.DeleteRow(0);
         k.g.DeleteRow(10);
         k.g.DeleteRow(k.g.RowCount() - 1);
       }},
      {"a key cell changed and posted during an update",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the change", true);
         k.g.SetCell(0, 5, "Changed");
         k.g.SetCell(2, 6, "only a value");  // moves the cursor: row 5 is posted
         k.g.SetCurrentRow(-1);
       }},
      {"a column renamed during an update",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the rename", true);
         k.g.RenameColumn(k.g.IndexOfColumn("T", "Model"), "T", "AModel");
       }},
      {"sorted at the end of the update",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the sort", true);
         k.g.EndUpdate();
       }},
      {"AutoSort off",
       [](TKeyGrid& k) {
         k.g.SetAutoSort(false);
         k.AddRows();
         k.g.AddRow({"M7", "1", "duplicate"}, true);
       }},
      {"rows taken from another grid",
       [](TKeyGrid& k) {
         k.g.BeginUpdate();
         k.AddRows();
         ExpectLikeScan(k.g, "before the assign", true);
         TKeyGrid other;
         other.g.SetAutoSort(false);
         for (int i = 0; i < 30; ++i) other.g.AddRow({"Q" + std::to_string(30 - i), "0"}, true);
         k.g.Assign(other.g);
       }},
  };
  for (const auto& c : cases) {
    TKeyGrid k;
    c.act(k);
    ExpectLikeScan(k.g, c.name);
  }
}

TEST(DataGridKeyIndex, UniqueKeyRowsDuringAnUpdate) {
  // AddKeyRow's check sees rows in any order and ignores case; the keys
  // are trimmed first.
  TKeyGrid k;
  k.g.BeginUpdate();
  for (int i = 50; i > 0; --i) EXPECT_EQ(k.g.AddKeyRow("P" + std::to_string(i), "0", true), 50 - i);
  EXPECT_EQ(k.g.AddKeyRow(" p25 ", "0", true), 25);
  EXPECT_EQ(k.g.AddKeyRow("P25", "1", true), 50) << "another dash code is another row";
  EXPECT_EQ(k.g.AddKeyRow("P25", "0", false), 51) << "not unique: always a new row";
  EXPECT_EQ(k.g.AddKeyRow("p25", "0", true), 25) << "the first of equal keys";
  k.g.EndUpdate();
  EXPECT_EQ(k.g.RowCount(), 52);
  EXPECT_EQ(k.g.FindRow({"P25", "0"}), LinearFind(k.g, {"P25", "0"}));
}

}  // namespace
}  // namespace rv
