/*
 * Checks how TCSVLoader splits text into rows and how TCSVGrid keeps those rows for lookups. The
 * small helpers load text through a memory stream; the file tests write a temporary file first,
 * because files and streams differ in their progress units and in what has been delivered when a
 * load fails. Rows arrive only through the OnRow handler, so it has to be set before the load
 * starts. Expected text is single-byte 1252, also where the input is UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "output/export/CSVUtils.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

using Fields = std::vector<std::string>;

// Gathers what OnRow delivers, one entry per record, blank lines included. lineNumbers is appended
// to and not cleared, so pass an empty vector.
std::vector<Fields> ParseAll(const std::string& text, std::vector<int>* lineNumbers = nullptr) {
  std::vector<Fields> rows;
  TCSVLoader loader;
  loader.OnRow = [&](TCSVLoader&, int line, bool&, const Fields& fields) {
    rows.push_back(fields);
    if (lineNumbers) lineNumbers->push_back(line);
  };
  TMemoryStream stream;
  stream.Bytes() = text;
  loader.LoadFromStream(stream);
  return rows;
}

TCSVGrid GridOf(const std::string& text) {
  TMemoryStream stream;
  stream.Bytes() = text;
  TCSVGrid grid;
  grid.LoadFromStream(stream);
  return grid;
}

std::string Find(const TCSVGrid& grid, const std::string& key, const std::string& value, const std::string& column) {
  std::string result = "stale";
  return grid.Lookup(key, value, result, column) ? result : "<none:" + result + ">";
}

// A delimiter at the end adds no empty field ("a,b," gives two), while empty fields before a value
// count (",,x" gives three). Blanks around a field are dropped, also outside its quotes, and an
// unclosed quote runs to the end of the line.
TEST(CSVLoader, ParsesLinesByTheRules) {
  struct Case {
    const char* line;
    Fields fields;
  } cases[] = {
      {"a, \"b, c\" ,d", {"a", "b, c", "d"}},
      {"a,b,", {"a", "b"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"\"\"\"", {"\""}},
      {"  a ,  b  ", {"a", "b"}},
      {",,x", {"", "", "x"}},
      {"", {}},
      {"   ", {}},
      {"\"a,b\"", {"a,b"}},
      {"x,\"unclosed, y", {"x", "unclosed, y"}},
  };
  for (const Case& c : cases) {
    // A new loader and an empty got for each case keep one line's result from passing for the next
    // one's.
    Fields got;
    TCSVLoader loader;
    loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields& f) { got = f; };
    loader.ParseLine(c.line);
    EXPECT_EQ(got, c.fields) << c.line;
  }
}

TEST(CSVLoader, OtherDelimiterAndEveryLineEnd) {
  TCSVLoader loader;
  loader.Delimiter = ';';
  Fields got;
  loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields& f) { got = f; };
  // With ';' as the delimiter a comma is plain text, so "b,c" stays one field.
  loader.ParseLine("a;b,c");
  EXPECT_EQ(got, (Fields{"a", "b,c"}));

  std::vector<int> lines;
  // CR LF, a lone LF and a lone CR each end one line. The second CR LF after "d" makes an empty
  // row that takes number 5, and "e" is delivered as row 6 although no line end follows it.
  const auto rows = ParseAll("a\r\nb\nc\rd\r\n\r\ne", &lines);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3], Fields{"d"});
  EXPECT_EQ(rows[4], Fields{});
  EXPECT_EQ(rows[5], Fields{"e"});
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(CSVLoader, FileProgressStopAndMissingFile) {
  test::TempFolder dir("csv");
  const std::string file = dir.path() + "/p.csv";
  std::string text;
  // Gives 73,890 bytes, more than the 1 << 16 of one reader block, so progress is followed across
  // a block boundary.
  for (int i = 0; i < 5000; ++i) text += "row" + std::to_string(i) + ",value\r\n";
  WriteFileAtomic(file, text);

  TCSVLoader loader;
  int rows = 0;
  std::int64_t lastTotal = 0, lastPos = 0, prevPos = -1;
  bool ascending = true;
  loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields&) { ++rows; };
  loader.OnProgress = [&](TCSVLoader&, std::int64_t total, std::int64_t pos) {
    // Strictly greater: a position reported twice fails as well. Starting prevPos at -1 allows a
    // first report of 0.
    ascending = ascending && pos > prevPos;
    prevPos = pos;
    lastTotal = total;
    lastPos = pos;
  };
  loader.LoadFromFile(file);
  EXPECT_EQ(rows, 5000);
  EXPECT_TRUE(ascending);
  // For a file, total and position are bytes, and the last report must reach the file's size.
  EXPECT_EQ(lastTotal, static_cast<std::int64_t>(text.size()));
  EXPECT_EQ(lastPos, lastTotal);

  // The handler stops the load at line 3.
  rows = 0;
  // The row that clears goOn has already been delivered, so three rows are counted and LineNumber
  // stays at 3. The same loader has just read 5000 lines, so this also needs the numbering to
  // restart with each load.
  loader.OnRow = [&](TCSVLoader&, int line, bool& goOn, const Fields&) {
    ++rows;
    if (line == 3) goOn = false;
  };
  loader.LoadFromFile(file);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(loader.LineNumber, 3);

  // A missing file is not an error: the load returns without throwing and without calling the
  // handler, which is still installed.
  rows = 0;
  loader.LoadFromFile(dir.path() + "/missing.csv");
  EXPECT_EQ(rows, 0);

  // A stream reports lines.
  std::vector<std::pair<std::int64_t, std::int64_t>> steps;
  TCSVLoader lines;
  // Only OnProgress is set, so loading must also work without a row handler. The pairs are (lines
  // in all, lines done): three lines give 3/1, 3/2 and 3/3.
  lines.OnProgress = [&](TCSVLoader&, std::int64_t total, std::int64_t pos) { steps.emplace_back(total, pos); };
  TMemoryStream stream;
  stream.Bytes() = "a\nb\nc";
  lines.LoadFromStream(stream);
  EXPECT_EQ(steps, (std::vector<std::pair<std::int64_t, std::int64_t>>{{3, 1}, {3, 2}, {3, 3}}));
}

// The encoding is decided for the whole text, not line by line. In the "1252" case the byte E9 is
// followed by a comma, which UTF-8 does not allow, so nothing is converted and even the pair C3 A9
// in the second line stays two characters. A byte order mark is dropped and does not become part
// of the first field.
TEST(CSVLoader, Utf8IsConvertedAndSingleByteTextKept) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string first;
  } cases[] = {
      {"utf8", "Caf\xC3\xA9,1\r\n", "Caf\xE9"},
      {"bom", "\xEF\xBB\xBF" "Name,Code\r\n", "Name"},
      {"1252", "Caf\xE9,1\r\n\xC3\xA9t\xE9,2\r\n", "Caf\xE9"},
      {"ascii", "plain,1\r\n", "plain"},
  };
  test::TempFolder dir("csv");
  for (const Case& c : cases) {
    const std::string file = dir.path() + "/" + c.name + ".csv";
    WriteFileAtomic(file, c.bytes);
    std::vector<Fields> rows;
    TCSVLoader loader;
    loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields& f) { rows.push_back(f); };
    loader.LoadFromFile(file);
    ASSERT_FALSE(rows.empty()) << c.name;
    EXPECT_EQ(rows[0][0], c.first) << c.name;
  }
  // The 1252 file's second line, valid UTF-8 on its own, stays 1252.
  EXPECT_EQ(ParseAll(cases[2].bytes)[1][0], "\xC3\xA9t\xE9");
}

TEST(CSVLoader, RefusesAnOverLongLineWithItsNumber) {
  test::TempFolder dir("csv");
  const std::string file = dir.path() + "/long.csv";
  WriteFileAtomic(file, "a,b\r\nc,d\r\n" + std::string(3000, 'x') + "\r\nlast\r\n");
  for (bool fromFile : {true, false}) {
    TCSVLoader loader;
    loader.MaxLineLength = 2048;
    int rows = 0;
    loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields&) { ++rows; };
    try {
      if (fromFile) {
        loader.LoadFromFile(file);
      } else {
        TMemoryStream stream;
        // The stream gets the same bytes as the file, so only the way of loading differs.
        stream.Bytes() = ReadWholeFile(file);
        loader.LoadFromStream(stream);
      }
      ADD_FAILURE() << "no error";
    } catch (const ECSVError& e) {
      EXPECT_NE(std::string(e.what()).find("Line 3 "), std::string::npos) << e.what();
    }
    EXPECT_EQ(rows, fromFile ? 2 : 0);
  }
  // A grid keeps nothing of a refused text.
  TCSVGrid grid;
  // The first two lines are within the limit, yet the grid must not keep them as a header and a
  // row.
  EXPECT_THROW(grid.LoadFromFile(file, 2048), ECSVError);
  EXPECT_EQ(grid.ColumnCount(), 0);
  EXPECT_EQ(grid.RowCount(), 0);
  // The default limit takes a line just below 1 MB.
  const std::string big(kDefaultCSVMaxLineLength - 10, 'y');
  EXPECT_EQ(ParseAll(big)[0][0].size(), big.size());
}

// Records by RFC 4180, read from a file so that records crossing the
// reader's blocks are covered too; the limit is in bytes of the record.
TEST(CSVLoader, ReadsRecordsByRfc4180) {
  struct Case {
    const char* name;
    std::string text;
    // Compared only for a case that is read; a refused case leaves it empty.
    std::vector<Fields> rows;
    int refusedLine;  // 0: read
  } cases[] = {
      {"line break", "a,\"one\r\ntwo\",b\r\nc\r\n", {{"a", "one\r\ntwo", "b"}, {"c"}}, 0},
      {"bare LF", "\"x\ny\"\nz\n", {{"x\ny"}, {"z"}}, 0},
      {"doubled quote", "\"say \"\"hi\"\"\",2\r\n", {{"say \"hi\"", "2"}}, 0},
      {"separator", "\"a,b\",\"c\r\n,d\"\r\n", {{"a,b", "c\r\n,d"}}, 0},
      {"empty last", "a,b,\r\n\"q\",\r\n", {{"a", "b"}, {"q"}}, 0},
      {"too long", "h\r\nok\r\n\"" + std::string(200, 'x') + "\r\n" + std::string(200, 'y') + "\"\r\n", {}, 3},
      {"long line", "h\r\n" + std::string(500, 'z') + "\r\n", {}, 2},
  };
  test::TempFolder dir("csv");
  for (const Case& c : cases) {
    const std::string file = dir.path() + "/rfc.csv";
    WriteFileAtomic(file, c.text);
    std::vector<Fields> rows;
    std::vector<int> numbers;
    TCSVLoader loader;
    // In "too long" no single line has more than 201 bytes, but the quoted record has 1 + 200 + 2
    // + 200 + 1 = 404, so it is the whole record that breaks the limit.
    loader.MaxLineLength = 300;
    loader.OnRow = [&](TCSVLoader&, int line, bool&, const Fields& f) {
      rows.push_back(f);
      numbers.push_back(line);
    };
    if (c.refusedLine) {
      try {
        loader.LoadFromFile(file);
        ADD_FAILURE() << c.name << ": read";
      } catch (const ECSVError& e) {
        EXPECT_NE(std::string(e.what()).find("Line " + std::to_string(c.refusedLine) + " "), std::string::npos)
            << c.name << ": " << e.what();
      }
      continue;
    }
    loader.LoadFromFile(file);
    EXPECT_EQ(rows, c.rows) << c.name;
    // The number counts records, not physical lines: in "line break" the first record covers two
    // lines of the file, and "c" is still number 2.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << c.name;
  }
  // A quoted line break whose CR and LF fall into two blocks of the reader.
  std::string text = "\"" + std::string((1 << 16) - 2, 'p') + "\r\nq\",end\r\nnext\r\n";
  const std::string file = dir.path() + "/split.csv";
  WriteFileAtomic(file, text);
  std::vector<Fields> rows;
  TCSVLoader loader;
  loader.OnRow = [&](TCSVLoader&, int, bool&, const Fields& f) { rows.push_back(f); };
  loader.LoadFromFile(file);
  ASSERT_EQ(rows.size(), 2u);
  // The quote and the 65,534 letters fill bytes 0 to 65,534. The CR is therefore byte 65,535, the
  // last of a 65,536-byte block, and the LF opens the next one; both must survive in the field.
  EXPECT_EQ(rows[0].at(0).substr(rows[0][0].size() - 3), "\r\nq");
  EXPECT_EQ(rows[0].at(1), "end");
  EXPECT_EQ(rows[1], Fields{"next"});
}

// Column names and looked-up values are compared without regard to case, and the first matching
// row wins. An empty key, value or column name finds nothing, just like an unknown one.
TEST(CSVGrid, HeaderColumnsAndLookups) {
  const TCSVGrid grid = GridOf("Key,Name,Code\r\nus,United States,840\r\nfr,France,250\r\nFR,Twice,999\r\n");
  EXPECT_EQ(grid.ColumnCount(), 3);
  // The header is not counted, so row 0 is the "us" line.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.IndexOfColumn("name"), 1);
  EXPECT_EQ(grid.IndexOfColumn("none"), -1);
  struct Case {
    const char *key, *value, *column, *expected;
  } cases[] = {
      {"Key", "us", "Code", "840"},
      {"key", "FR", "name", "France"},  // case ignored, first of two rows
      {"Name", "United States", "Key", "us"},
      {"Key", "de", "Code", "<none:>"},
      {"Key", "", "Code", "<none:>"},
      {"", "us", "Code", "<none:>"},
      {"Key", "us", "", "<none:>"},
      {"Missing", "us", "Code", "<none:>"},
      {"Key", "us", "Missing", "<none:>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(grid, c.key, c.value, c.column), c.expected) << c.key << "/" << c.value;
}

TEST(CSVGrid, RaggedRowsKeepOneValuePerRow) {
  // A short row, then a row longer than the header, then a normal one.
  const TCSVGrid grid = GridOf("A,B,C\na1\na2,b2,c2,d2\na3,b3,c3\n");
  ASSERT_EQ(grid.ColumnCount(), 4);
  for (int i = 0; i < grid.ColumnCount(); ++i) EXPECT_EQ(grid.GetColumn(i).Count(), 3) << i;
  EXPECT_EQ(Find(grid, "A", "a3", "B"), "b3");
  EXPECT_EQ(Find(grid, "A", "a1", "C"), "");
  EXPECT_EQ(grid.GetColumn(3).Name, "");
  // The fourth column appears only with the second data row. It is filled with "" before and after
  // "d2", so that an index means the same row in every column.
  EXPECT_EQ(grid.GetColumn(3).Values(), (Fields{"", "d2", ""}));
}

TEST(CSVGrid, RepeatedHeaderTrailingDelimiterAndBlankLines) {
  // "a" twice: one column "a" with the first field's values; the repeated
  // position goes to an unnamed column made by the first data row.
  const TCSVGrid grid = GridOf("a,b,a,\n1,2,3,\n\n4,5,6\n");
  ASSERT_EQ(grid.ColumnCount(), 3);
  EXPECT_EQ(grid.GetColumn(0).Values(), (Fields{"1", "", "4"}));
  EXPECT_EQ(grid.GetColumn(2).Values(), (Fields{"3", "", "6"}));
  EXPECT_EQ(grid.RowCount(), 3);  // the blank line is a row of empty values
  EXPECT_EQ(Find(grid, "a", "4", "b"), "5");

  TCSVGrid columns;
  // Names are trimmed and compared without case, so "X" returns the existing index 0. Empty names
  // are not merged: each call adds another column.
  EXPECT_EQ(columns.AddColumn(" x "), 0);
  EXPECT_EQ(columns.AddColumn("X"), 0);
  EXPECT_EQ(columns.AddColumn(""), 1);
  EXPECT_EQ(columns.AddColumn(""), 2);
  EXPECT_EQ(columns.GetColumn(0).Name, "x");
}

TEST(CSVGrid, LoadsFilesAndReadsNothingFromAMissingOne) {
  test::TempFolder dir("csv");
  const std::string file = dir.path() + "/c.csv";
  WriteFileAtomic(file, "RVName,Code\r\n\"C\xC3\xB4te d'Ivoire\",384\r\n");
  TCSVGrid grid;
  grid.LoadFromFile(file);
  EXPECT_EQ(Find(grid, "RVName", "C\xF4te d'Ivoire", "Code"), "384");
  // Loading into a filled grid replaces its content, so a missing file leaves it empty and not
  // with the earlier rows.
  grid.LoadFromFile(dir.path() + "/none.csv");
  EXPECT_EQ(grid.ColumnCount(), 0);
  EXPECT_EQ(grid.RowCount(), 0);
}

}  // namespace
}  // namespace rv
