/*
 * Checks the binary form of a data grid, from single bytes to whole files. Small grids are
 * compared with bytes written out by hand, and a separate Python reader decodes the streams, so
 * that a mistake shared by saver and loader cannot hide. A saved block is a 24-byte header
 * followed by the body, which is stored as it is or compressed depending on its size; the loader
 * also takes a body without the header. The last tests feed it streams with false counts and
 * sizes, which must raise, leave the grid unchanged and cost little memory.
 */
#include "core/data/DataGrid.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/HexText.h"
#include "testsupport/TempFolder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/base/PackedStrings.h"
#include "core/data/tests/PythonReader.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

// US closes each value and RS closes the row, so a row holding only "a" is three bytes long.
const std::string US(1, kValueEnd);
const std::string RS(1, kRowEnd);

using test::Hex;

// Takes two digits for each byte and ignores an odd last digit. Anything that is not a hex number
// makes stoi throw.
std::string Unhex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// What the independent Python reader (struct and zlib only) makes of the
// grid's stream, as one JSON line.
std::string DecodeWithPython(TRVDataGrid& grid) {
  TMemoryStream out;
  grid.SaveToStream(out);
  return RunPythonReader("grid_stream.py", "", out.Bytes());
}

bool Has(const std::string& json, const std::string& piece) { return json.find(piece) != std::string::npos; }

// A fingerprint of a grid's whole content.
std::string Content(TRVDataGrid& g) {
  TMemoryStream s;
  g.SaveToStream(s);
  // Streams under 20000 bytes also go to the fuzz seeds, so comparing grids has this side effect.
  if (s.Size() < 20000) test::AddFuzzSeed("grid", s.Bytes());
  return s.Bytes();
}

// B2 goes in before A1 and has one value for three columns. The saved stream therefore shows both
// the sorting by key and that a short row is not padded.
void FillSmallGrid(TRVDataGrid& g) {
  g.Name = "G";
  g.SetNullValue(std::string(1, kNullChar));
  g.AddColumn("", "ModelNumber", dtString);
  g.AddColumn("", "DashCode", dtString);
  const int qty = g.AddColumn("Master_General", "Qty", dtInteger);
  g.GetColumn(qty).TableKind = 1;
  g.SetKeyCount(2);
  g.AddRow({"B2"}, true);
  g.AddRow({"A1", "-", "5"}, true);
}

TEST(DataGridStream, ExactBytesOfASmallGrid) {
  TRVDataGrid g;
  FillSmallGrid(g);
  // Name, NullValue, 3 columns, 2 rows, the columns, the rows in key order
  // (the short one as it stands), KeyCount 2.
  const std::string body =
      "8847" "88ac" "03000000" "02000000"
      "80" "d8" "4d6f64656c4e756d626572" "0100"
      "80" "c0" "44617368436f6465" "0100"
      "f0" "4d61737465725f47656e6572616c" "98" "517479" "0201"
      "0800" "41311f2d1f351f1e"
      "0400" "42321f1e"
      "02000000";
  TMemoryStream out;
  g.SaveToStream(out);
  // The header is the tag QCMP, a flag of 0 for a stored body, and the body size twice: 0x50 is 80
  // bytes.
  EXPECT_EQ(Hex(out.Bytes()), "51434d50" "00000000" "5000000000000000" "5000000000000000" + body);

  const std::string json = DecodeWithPython(g);
  EXPECT_TRUE(Has(json, "\"flag\": 0")) << json;
  EXPECT_TRUE(Has(json, "\"size\": 80")) << json;
  EXPECT_TRUE(Has(json, "\"body_hex\": \"" + body + "\"")) << json;
  EXPECT_TRUE(Has(json, "\"columns\": [[\"\", \"ModelNumber\", 1, 0], [\"\", \"DashCode\", 1, 0], "
                        "[\"Master_General\", \"Qty\", 2, 1]]"))
      << json;
  EXPECT_TRUE(Has(json, "\"rows\": [\"A1\\u001f-\\u001f5\\u001f\\u001e\", \"B2\\u001f\\u001e\"]")) << json;
  EXPECT_TRUE(Has(json, "\"key_count\": 2")) << json;
  EXPECT_TRUE(Has(json, "\"null\": \"\\u00ac\"")) << json;
}

// One column "" / "F" and one row of rowBytes bytes: the body is 21 bytes
// plus the row.
void FillOneRow(TRVDataGrid& g, std::size_t rowBytes) {
  // The 21 bytes are 1 + 1 for the empty name and null value, 4 + 4 for the counts, 1 + 2 + 2 for
  // the column, 2 for the row length and 4 for the key count. The row's two end marks count in
  // rowBytes, which must be at least 2. A row that needs the long length form makes the body
  // larger than this sum.
  g.AddColumn("", "F", dtString);
  g.AddRow({std::string(rowBytes - 2, 'x')});
}

TEST(DataGridStream, CompressedFrom16384BodyBytes) {
  const struct {
    std::size_t body;
    std::int32_t flag;
  } cases[] = {{16383, 0}, {16384, -1}, {60000, -1}};
  for (const auto& c : cases) {
    TRVDataGrid g;
    FillOneRow(g, c.body - 21);
    TMemoryStream out;
    g.SaveToStream(out);
    // The flag follows the four-byte tag. The size after it is that of the uncompressed body,
    // whether the flag is 0 or -1.
    out.SetPosition(4);
    EXPECT_EQ(out.ReadI32(), c.flag) << c.body;
    EXPECT_EQ(out.ReadI64(), static_cast<std::int64_t>(c.body));
    const std::string json = DecodeWithPython(g);
    EXPECT_TRUE(Has(json, "\"size\": " + std::to_string(c.body))) << json;
    EXPECT_TRUE(Has(json, "\"flag\": " + std::to_string(c.flag))) << json;
    TRVDataGrid back;
    out.SetPosition(0);
    back.LoadFromStream(out);
    EXPECT_EQ(back.GetRows().GetRowText(0), g.GetRows().GetRowText(0));
    EXPECT_EQ(out.Position(), out.Size()) << "the stream is left after the block";
  }
}

TEST(DataGridStream, LargeGridRoundTripsThroughSeveralInflateChunks) {
  TRVDataGrid g;
  g.AddColumn("", "K", dtString);
  g.AddColumn("T", "V", dtString);
  g.SetKeyCount(1);
  g.BeginUpdate();
  // 7919 and 20011 share no factor, so the keys are distinct but out of order: key0, key7919,
  // key15838, key3746. The values run from 0 to 49 characters.
  for (int i = 0; i < 20000; ++i) g.AddRow({"key" + std::to_string(i * 7919 % 20011), std::string(i % 50, 'a' + i % 26)}, true);
  g.EndUpdate();
  TMemoryStream out;
  g.SaveToStream(out);
  // Skips the tag and the flag to reach the body size.
  out.SetPosition(8);
  ASSERT_GT(out.ReadI64(), 512 * 1024) << "the body spans several inflate chunks";
  out.SetPosition(0);
  TRVDataGrid back;
  back.LoadFromStream(out);
  ASSERT_EQ(back.RowCount(), g.RowCount());
  for (int r = 0; r < g.RowCount(); ++r) ASSERT_EQ(back.GetRows().GetRowText(r), g.GetRows().GetRowText(r)) << r;
  EXPECT_TRUE(Has(DecodeWithPython(g), "\"flag\": -1"));
}

TEST(DataGridStream, LongRowUsesTheLongLengthForm) {
  TRVDataGrid g;
  FillOneRow(g, 70000);
  const std::string json = DecodeWithPython(g);
  // 70000 does not fit the two-byte length, whose largest value is 65535, so the row takes the
  // longer form.
  EXPECT_TRUE(Has(json, "\"row_length_forms\": [\"long\"]")) << json;
  EXPECT_TRUE(Has(json, "\"rows\": [\"len:70000\"]")) << json;
  TMemoryStream out;
  g.SaveToStream(out);
  out.SetPosition(0);
  TRVDataGrid back;
  back.LoadFromStream(out);
  EXPECT_EQ(back.GetRows().GetRowText(0).size(), 70000u);
}

TEST(DataGridStream, NoColumnsMeansNoRows) {
  TRVDataGrid g;
  g.AddRow({}, true);
  g.AddRow({}, true);
  ASSERT_EQ(g.RowCount(), 2);
  // Saving drops both rows, in step with the loader, which refuses rows without columns.
  const std::string json = DecodeWithPython(g);
  EXPECT_TRUE(Has(json, "\"columns\": []")) << json;
  EXPECT_TRUE(Has(json, "\"rows\": []")) << json;
}

TEST(DataGridStream, RoundTripAndPlainBody) {
  TRVDataGrid g;
  FillSmallGrid(g);
  g.GetColumn(2).TableKind = 2;
  TMemoryStream block;
  g.SaveToStream(block);
  const std::string plain = block.Bytes().substr(24);  // the stored body alone
  for (const std::string& bytes : {block.Bytes(), plain}) {
    TMemoryStream in(bytes);
    TRVDataGrid back;
    // The old column and row must vanish: loading replaces the content and does not merge into it.
    back.AddColumn("Old", "Column", dtString);
    back.AddRow({"old"});
    back.LoadFromStream(in);
    EXPECT_EQ(back.Name, "G");
    EXPECT_EQ(back.NullValue(), std::string(1, kNullChar));
    EXPECT_EQ(back.ColumnCount(), 3);
    EXPECT_EQ(back.KeyCount(), 2);
    EXPECT_EQ(back.RowCount(), 2);
    EXPECT_EQ(back.IndexOfColumn("Old", "Column"), -1);
    EXPECT_EQ(back.GetColumn(2).TableKind, 2);
    EXPECT_EQ(back.GetColumn(2).DataType, dtInteger);
    // One value is enough to search a grid with two keys, and case is ignored. B2 is row 1 because
    // the rows were saved in key order.
    EXPECT_EQ(back.FindRow({"b2"}), 1);
    EXPECT_EQ(back.GetCell(2, 0), "5");
  }
}

TEST(DataGridStream, FilesRoundTripAndAMissingFileRaises) {
  const test::TempFolder folder("rv_grid_file_");
  const std::filesystem::path dir = folder.path();
  const std::string file = (dir / "rates.srt").string();
  TRVDataGrid g;
  FillSmallGrid(g);
  g.SaveToFile(file);
  TRVDataGrid back;
  back.LoadFromFile(file);
  EXPECT_EQ(Content(back), Content(g));
  EXPECT_ANY_THROW(back.LoadFromFile((dir / "missing.srt").string()));
  // The failed load must leave the content of the earlier good load in place.
  EXPECT_EQ(Content(back), Content(g));
}

// The body is written by hand and announces three rows, of which the first and last have length
// zero. They take up a length in the stream but no row in the grid.
TEST(DataGridStream, ZeroLengthRowsAreSkipped) {
  TMemoryStream body;
  Norv_WritePackedStr("", body);
  Norv_WritePackedStr("", body);
  body.WriteI32(1);
  body.WriteI32(3);
  Norv_WritePackedStr("T", body);
  Norv_WritePackedStr("F", body);
  body.WriteU8(dtString);
  body.WriteU8(0);
  for (const std::string& row : {std::string(), "a" + US + RS, std::string()}) {
    Norv_WriteWordOrLong(static_cast<std::int32_t>(row.size()), body);
    body.WriteBytes(row);
  }
  body.WriteI32(0);
  body.SetPosition(0);
  TRVDataGrid g;
  g.LoadFromStream(body);
  EXPECT_EQ(g.RowCount(), 1);
}

struct THostileCase {
  const char* what;
  std::string bytes;
};

// Streams whose counts, lengths or sizes lie, made from a good small grid.
std::vector<THostileCase> HostileCases() {
  TRVDataGrid good;
  FillSmallGrid(good);
  TMemoryStream block;
  good.SaveToStream(block);
  const std::string body = block.Bytes().substr(24);
  // Overwrites four bytes of a copy of the good body with a little-endian value, leaving its
  // length as it was.
  const auto withInt = [&](std::size_t offset, std::int32_t value) {
    std::string b = body;
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return b;
  };
  // Writes the same size into both size fields, so the two never disagree; the size conflicts only
  // with the bytes that follow, or is itself impossible.
  const auto qcmp = [](std::int32_t flag, std::int64_t size, const std::string& rest) {
    TMemoryStream s;
    s.WriteBytes("QCMP");
    s.WriteI32(flag);
    s.WriteI64(size);
    s.WriteI64(size);
    s.WriteBytes(rest);
    return s.Bytes();
  };
  // The name and null value take two bytes each, which puts the counts at 4 and 8. From the end of
  // the 80-byte body, 4 bytes of key count, 6 of row B2 and 10 of row A1 lead back to offset 60.
  // Any change to FillSmallGrid has to be carried over here.
  const std::size_t columnCountAt = 4, rowCountAt = 8, keyCountAt = body.size() - 4;
  const std::size_t firstRowLengthAt = body.size() - 4 - 6 - 10;
  std::string longNegative = body;
  // ffff in the short length announces a four-byte length after it. Read little-endian, ffffff80
  // is negative, and the ffffff7f used further down is the largest positive value.
  longNegative.replace(firstRowLengthAt, 2, Unhex("ffff" "ffffff80"));
  // What a saver that kept the rows of a grid without columns would write:
  // a loader taking it would lose the rows on its own next save.
  TMemoryStream rowsOnly;
  Norv_WritePackedStr("G", rowsOnly);
  Norv_WritePackedStr("", rowsOnly);
  rowsOnly.WriteI32(0);
  rowsOnly.WriteI32(1);
  Norv_WriteWordOrLong(static_cast<std::int32_t>(("a" + US + RS).size()), rowsOnly);
  rowsOnly.WriteBytes("a" + US + RS);
  rowsOnly.WriteI32(0);
  std::string longHuge = body;
  longHuge.replace(firstRowLengthAt, 2, Unhex("ffff" "ffffff7f"));
  // Each case breaks one thing. With a row count of 3, the loader takes the bytes of the key count
  // for another row. The block announcing 1 << 28 bytes holds only 100, while deflate expands by
  // little more than a thousand to one, so the size can be refused before any memory is reserved.
  return {
      {"negative column count", withInt(columnCountAt, -1)},
      {"huge column count", withInt(columnCountAt, 0x7FFFFFFF)},
      {"negative row count", withInt(rowCountAt, -5)},
      {"huge row count", withInt(rowCountAt, 0x40000000)},
      {"one row too many", withInt(rowCountAt, 3)},
      {"negative key count", withInt(keyCountAt, -1)},
      {"negative long row length", longNegative},
      {"huge long row length", longHuge},
      {"truncated body", body.substr(0, body.size() - 1)},
      {"packed name longer than the stream", std::string("\x78\x7F\x7F\x7F\x8F", 5)},
      {"stored block larger than the stream", qcmp(0, 1 << 30, body)},
      {"compressed block announcing 1 TiB", qcmp(-1, std::int64_t(1) << 40, "xx")},
      {"compressed block announcing more than zlib can give", qcmp(-1, 1 << 28, std::string(100, 'x'))},
      {"negative block size", qcmp(0, -1, body)},
      {"damaged zlib body", qcmp(-1, 80, std::string(40, 'z'))},
      {"empty input", std::string()},
      {"rows without columns", rowsOnly.Bytes()},
  };
}

TEST(DataGridStream, HostileStreamsAreRefusedAndLeaveTheGridAsItWas) {
  for (const auto& c : HostileCases()) {
    TRVDataGrid g;
    FillSmallGrid(g);
    // The streams derive from this same small grid, so without a changed cell a partly taken load
    // could leave the content looking untouched.
    g.SetCell(2, 0, "changed");
    const std::string before = Content(g);
    TMemoryStream in(c.bytes);
    // Neither bad_alloc nor length_error derives from runtime_error, so a count that reached an
    // allocation fails here.
    EXPECT_THROW(g.LoadFromStream(in), std::runtime_error) << c.what;
    EXPECT_EQ(Content(g), before) << c.what;
  }
}

// Loads each hostile stream within a small address-space allowance and
// answers how many were not refused with a stream error (a bad_alloc counts:
// it means a count or size was trusted for an allocation).
int LoadUnderAddressLimit(const std::vector<THostileCase>& cases) {
  // The first number in statm is the size of the whole address space in pages. If it cannot be
  // read, pages stays 0 and the limit is 64 MiB in all, not 64 MiB above current use.
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (64u << 20);
  rlimit rl;
  // Lowering the hard limit as well cannot be undone by an ordinary process, so this function
  // belongs in a child process that ends afterwards.
  rl.rlim_cur = rl.rlim_max = limit;
  ::setrlimit(RLIMIT_AS, &rl);
  int failures = 0;
  for (const auto& c : cases) {
    TRVDataGrid g;
    TMemoryStream in(c.bytes);
    try {
      g.LoadFromStream(in);
      // Reached only when the load did not raise, which counts as a failure for these streams.
      ++failures;
    } catch (const std::bad_alloc&) {
      ++failures;
    } catch (const std::exception&) {
    }
  }
  return failures;
}

TEST(DataGridStreamDeathTest, HostileStreamsNeedNoLargeAllocation) {
  // In this style the child starts the test program afresh and runs this test up to the exit
  // statement, so it builds its own cases before the limit applies.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto cases = HostileCases();
  // The number of failures becomes the exit status, so only 0 passes. _Exit skips static
  // destructors and exit handlers, which would otherwise run under the lowered limit.
  EXPECT_EXIT(std::_Exit(LoadUnderAddressLimit(cases)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rv
