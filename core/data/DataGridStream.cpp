// The binary form of a grid, the one form in which grids cross process and
// network boundaries.  Little-endian, inside a "QCMP" block:
//   Name, NullValue        packed strings
//   ColumnCount, RowCount  int32 (RowCount 0 when there are no columns, and
//                          a stream with rows but no columns is refused)
//   columns                definition order: TableName, FieldName (packed
//                          strings), DataType, TableKind (uint8)
//   rows                   current order: word-or-long length, the buffer
//   KeyCount               int32
// The input comes from the wire and from files, so every count and length is
// checked against the bytes that remain, and the grid is replaced only once
// the whole input has been read.
#include <memory>
#include <utility>

#include "core/base/PackedStrings.h"
#include "core/codec/QuickCompress.h"
#include "core/data/DataGrid.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

namespace {

struct TColumnImage {
  std::string Table, Field;
  std::uint8_t DataType = 0, TableKind = 0;
};

// Everything a stream holds, read before the grid is touched.
struct TGridImage {
  std::string Name, NullValue;
  std::vector<TColumnImage> Columns;
  std::vector<std::string> Rows;
  std::int32_t KeyCount = 0;
};

// The smallest column takes four bytes (two empty packed strings, two
// bytes), the smallest row two (its length).
constexpr std::size_t kMinColumnBytes = 4;
constexpr std::size_t kMinRowBytes = 2;
// zlib cannot expand a stream by more than about 1032 to 1.
constexpr std::int64_t kMaxDeflateRatio = 1032;

TGridImage ReadBody(TStream& in) {
  TGridImage g;
  g.Name = Norv_ReadPackedStr(in);
  g.NullValue = Norv_ReadPackedStr(in);
  const std::int32_t columnCount = in.ReadI32();
  const std::int32_t rowCount = in.ReadI32();
  g.Columns.resize(in.CheckCount(columnCount, kMinColumnBytes));
  for (auto& c : g.Columns) {
    c.Table = Norv_ReadPackedStr(in);
    c.Field = Norv_ReadPackedStr(in);
    c.DataType = in.ReadU8();
    c.TableKind = in.ReadU8();
  }
  // The format writes no rows without columns; a stream that holds some is
  // damaged, and loading its rows would lose them on the next save.
  if (columnCount == 0 && rowCount != 0)
    throw EStreamError("Data grid stream: " + std::to_string(rowCount) + " rows without columns");
  const std::size_t rows = in.CheckCount(rowCount, kMinRowBytes);
  g.Rows.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::int32_t length = Norv_ReadWordOrLong(in);
    if (length == 0) continue;  // an empty row adds nothing
    g.Rows.push_back(in.ReadBytes(length));
  }
  g.KeyCount = in.ReadI32();
  if (g.KeyCount < 0) throw EStreamError("Data grid stream: negative key count " + std::to_string(g.KeyCount));
  return g;
}

// Checks the block header's sizes against what the stream holds before the
// body is inflated or copied.
void CheckBlockHeader(TStream& in) {
  const std::int64_t start = in.Position();
  in.Seek(4, TSeekOrigin::soCurrent);
  const std::int32_t flag = in.ReadI32();
  const std::int64_t size = in.ReadI64();
  const std::int64_t size2 = in.ReadI64();
  const std::int64_t left = in.Remaining();
  in.SetPosition(start);
  const bool plausible = size >= 0 && size == size2 &&
                         ((flag == 0 && size <= left) || (flag == -1 && size <= left * kMaxDeflateRatio + 64));
  if (!plausible) throw EStreamError("Data grid stream: the compressed block announces an impossible size");
}

}  // namespace

void TRVDataGrid::SaveToStream(TStream& stream) {
  PostRow();
  TMemoryStream body;
  Norv_WritePackedStr(Name, body);
  Norv_WritePackedStr(nullValue_, body);
  const int columns = ColumnCount();
  body.WriteI32(columns);
  body.WriteI32(columns == 0 ? 0 : RowCount());
  for (int p = 0; p < columns; ++p) {
    const TRVDataColumn* c = columns_.AtPosition(p);
    Norv_WritePackedStr(c->TableName(), body);
    Norv_WritePackedStr(c->FieldName(), body);
    body.WriteU8(c->DataType);
    body.WriteU8(c->TableKind);
  }
  if (columns > 0) {
    // The rows make nearly all of the body: room for them at once (each
    // with its length of at most six bytes) spares the copies of growing.
    std::size_t rowBytes = sizeof(std::int32_t);
    for (int r = 0; r < RowCount(); ++r) rowBytes += rows_.RowRef(r).size() + 6;
    body.Bytes().reserve(body.Bytes().size() + rowBytes);
    for (int r = 0; r < RowCount(); ++r) {
      const std::string& row = rows_.RowRef(r);
      Norv_WriteWordOrLong(static_cast<std::int32_t>(row.size()), body);
      body.WriteBytes(row);
    }
  }
  body.WriteI32(keyCount_);
  QuickCompressStream(body, stream, true, -1);
}

void TRVDataGrid::LoadFromStream(TStream& stream) {
  TGridImage image;
  if (IsQuickCompressed(stream)) {
    CheckBlockHeader(stream);
    TMemoryStream body;
    QuickDecompressStream(stream, body);
    body.SetPosition(0);
    image = ReadBody(body);
  } else {
    image = ReadBody(stream);
  }

  // The whole input is read: replace the grid's content.
  Clear();
  RemoveAllColumns();
  nullValue_ = std::move(image.NullValue);
  Name = std::move(image.Name);
  columns_.SetUpdating(true);
  for (auto& c : image.Columns) {
    const int col = columns_.Add(c.Table, c.Field, static_cast<TRVDataType>(c.DataType));
    columns_.Get(col)->TableKind = c.TableKind;
  }
  columns_.SetUpdating(updating_);
  columns_.Sort();
  rows_.Swap(image.Rows, false);
  rows_.RecheckOrder();
  SetKeyCount(image.KeyCount);
}

void TRVDataGrid::SaveToFile(const std::string& fileName) {
  TMemoryStream out;
  SaveToStream(out);
  WriteFileAtomic(fileName, out.Bytes());
}

void TRVDataGrid::LoadFromFile(const std::string& fileName) {
  TMemoryStream in(ReadWholeFile(fileName));
  LoadFromStream(in);
}

}  // namespace rv
