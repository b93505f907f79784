#include "output/export/CSVUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/check/Invariant.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

[[noreturn]] void RefuseLine(int lineNumber, std::size_t limit) {
  throw ECSVError("Line " + std::to_string(lineNumber) + " of the CSV text is longer than " +
                  std::to_string(limit) + " bytes.");
}

// The first CR or LF of buf[from, n), or n.
std::size_t LineEnd(const char* buf, std::size_t from, std::size_t n) {
  const void* lf = std::memchr(buf + from, '\n', n - from);
  const std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buf) : n;
  const void* cr = std::memchr(buf + from, '\r', end - from);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - buf) : end;
}

bool IsAscii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// Splits the stream's text from its position into records and calls
// emit(record, bytesConsumed) for each; emit answers false to stop.  A
// record ends at a line end (CR LF, LF or CR) outside double quotes: one
// inside them belongs to the quoted field and is kept as it was written
// (RFC 4180).  Quote state follows every double quote of the record, which
// is how the field splitter reads them too (a doubled quote toggles twice).
// A record is never held longer than maxLength bytes: it is refused, with
// the number of the line it starts on, as soon as it grows past it.
template <class Emit>
void ReadLines(TStream& stream, std::size_t maxLength, Emit emit) {
  constexpr std::size_t kBlock = 1 << 16;
  std::string block(kBlock, '\0');
  std::string partial;
  bool skipLF = false;     // the block ended on a CR: a LF first in the next belongs to it
  bool quotedCR = false;   // ... and that CR was inside quotes, so the LF is kept too
  bool inQuotes = false;
  std::int64_t base = 0;
  int line = 1, recordLine = 1;
  for (;;) {
    const std::size_t n = stream.Read(block.data(), kBlock);
    if (n == 0) break;
    std::size_t i = 0;
    if (skipLF) {
      if (block[0] == '\n') {
        i = 1;
        if (quotedCR) partial += '\n';
      }
      skipLF = quotedCR = false;
    }
    while (i < n) {
      const std::size_t j = LineEnd(block.data(), i, n);
      for (const char* q = block.data() + i; (q = static_cast<const char*>(std::memchr(q, '"', block.data() + j - q)));
           ++q)
        inQuotes = !inQuotes;
      if (j == n) {
        if (partial.size() + (n - i) > maxLength) RefuseLine(recordLine, maxLength);
        partial.append(block, i, n - i);
        break;
      }
      std::size_t end = j + 1;
      bool crAtBlockEnd = false;
      if (block[j] == '\r') {
        if (end < n) {
          if (block[end] == '\n') ++end;
        } else {
          crAtBlockEnd = true;
        }
      }
      ++line;
      if (inQuotes) {
        // The line break is part of a quoted field: the record goes on.
        if (partial.size() + (end - i) > maxLength) RefuseLine(recordLine, maxLength);
        partial.append(block, i, end - i);
        skipLF = quotedCR = crAtBlockEnd;
        i = end;
        continue;
      }
      std::string_view text(block.data() + i, j - i);
      if (!partial.empty()) {
        partial.append(text);
        text = partial;
      }
      if (text.size() > maxLength) RefuseLine(recordLine, maxLength);
      skipLF = crAtBlockEnd;
      if (!emit(text, base + static_cast<std::int64_t>(end))) return;
      partial.clear();
      recordLine = line;
      i = end;
    }
    base += static_cast<std::int64_t>(n);
  }
  if (!partial.empty()) emit(std::string_view(partial), base);
}

// A text is taken as UTF-8 when it starts with the byte-order mark, or
// when every line is valid UTF-8 and one holds a byte beyond ASCII: plain
// ASCII reads the same either way, and 1252 text beyond ASCII is almost
// never valid UTF-8.
struct TTextScan {
  bool bom = false, valid = true, beyondAscii = false;
  std::int64_t lines = 0;
  bool Utf8() const { return bom || (valid && beyondAscii); }
};

// countLines reads the whole text; otherwise reading stops once it is
// known that the text is no UTF-8.
TTextScan ScanText(TStream& stream, std::size_t maxLength, bool countLines) {
  TTextScan scan;
  ReadLines(stream, maxLength, [&](std::string_view line, std::int64_t) {
    if (scan.lines++ == 0 && line.starts_with(kUtf8Bom)) scan.bom = true;
    if (scan.valid && !scan.bom && !IsAscii(line)) {
      scan.beyondAscii = true;
      scan.valid = IsValidUtf8(line);
    }
    return countLines || (scan.valid && !scan.bom);
  });
  return scan;
}

bool FileExists(const std::string& fileName) {
  struct stat st{};
  return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- the loader ---------------------------------------------------------------------

std::size_t TCSVLoader::QuotedField(std::string_view line, std::size_t i) {
  const std::size_t start = quoted_.size();
  bool quoted = false;
  while (i < line.size()) {
    const char c = line[i];
    if (c == Delimiter && !quoted) break;
    if (c != '"') {
      // Up to the next quote inside quotes, else up to a delimiter or quote.
      std::size_t j = i + 1;
      if (quoted) {
        const void* q = std::memchr(line.data() + j, '"', line.size() - j);
        j = q ? static_cast<std::size_t>(static_cast<const char*>(q) - line.data()) : line.size();
      } else {
        while (j < line.size() && line[j] != Delimiter && line[j] != '"') ++j;
      }
      quoted_.append(line.substr(i, j - i));
      i = j;
    } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
      quoted_ += '"';
      i += 2;
    } else {
      quoted = !quoted;
      ++i;
    }
  }
  const std::string_view text(quoted_.data() + start, quoted_.size() - start);
  // The last field of the line is kept only when not empty.
  if (i < line.size() || !text.empty()) views_.push_back(TrimBlanks(text));
  return i < line.size() ? i + 1 : line.size();
}

// Fields without double quotes are sliced from the line as they are; a
// field with one takes the walk of QuotedField.  The last field is kept
// only when not empty, and is trimmed like the others: a blank after the
// last delimiter would otherwise stay in that column's values alone.
void TCSVLoader::SplitFields(std::string_view line) {
  line = TrimBlanks(line);
  views_.clear();
  quoted_.clear();
  quoted_.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t j = i;
    while (j < line.size() && line[j] != Delimiter && line[j] != '"') ++j;
    if (j == line.size()) {
      views_.push_back(TrimBlanks(line.substr(i)));
      break;
    }
    if (line[j] == '"') {
      i = QuotedField(line, i);
      continue;
    }
    views_.push_back(TrimBlanks(line.substr(i, j - i)));
    i = j + 1;
  }
}

void TCSVLoader::ParseLine(std::string_view line) {
  SplitFields(line);
  if (OnRowViews) OnRowViews(*this, LineNumber, Continue, views_);
  if (!OnRow) return;
  fields_.resize(views_.size());
  for (std::size_t i = 0; i < views_.size(); ++i) fields_[i].assign(views_[i]);
  OnRow(*this, LineNumber, Continue, fields_);
}

void TCSVLoader::DeliverLine(std::string_view raw, bool utf8) {
  if (!utf8) {
    ParseLine(raw);
    return;
  }
  if (LineNumber == 1 && raw.starts_with(kUtf8Bom)) raw.remove_prefix(kUtf8Bom.size());
  converted_ = Utf8OrWin1252ToWin1252(raw);
  ParseLine(converted_);
}

// Whether the file is UTF-8 is settled at its first line beyond ASCII:
// the lines before it read the same either way.  That line and the rest of
// the file are then scanned once, so an ASCII file is read only once.
void TCSVLoader::LoadFromFile(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  TFileStream file(fileName, TFileMode::fmOpenRead);
  const std::int64_t size = file.Size();
  bool settled = false, utf8 = false;
  LineNumber = 1;
  Continue = true;
  ReadLines(file, MaxLineLength, [&](std::string_view line, std::int64_t consumed) {
    if (!settled && !IsAscii(line)) {
      settled = true;
      TFileStream rest(fileName, TFileMode::fmOpenRead);
      rest.SetPosition(consumed);
      utf8 = (LineNumber == 1 && line.starts_with(kUtf8Bom)) ||
             (IsValidUtf8(line) && ScanText(rest, MaxLineLength, false).valid);
    }
    DeliverLine(line, utf8);
    if (!Continue) return false;
    ++LineNumber;
    if (OnProgress) OnProgress(*this, size, consumed);
    return true;
  });
}

void TCSVLoader::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  const TTextScan scan = ScanText(stream, MaxLineLength, true);
  const bool utf8 = scan.Utf8();
  const std::int64_t lines = scan.lines;
  stream.SetPosition(start);
  LineNumber = 1;
  Continue = true;
  ReadLines(stream, MaxLineLength, [&](std::string_view line, std::int64_t) {
    DeliverLine(line, utf8);
    if (!Continue) return false;
    if (OnProgress) OnProgress(*this, lines, LineNumber);
    ++LineNumber;
    return true;
  });
}

// ---- the grid -----------------------------------------------------------------------

std::vector<std::string> TCSVColumn::Values() const {
  std::vector<std::string> values;
  values.reserve(ends_.size());
  for (int i = 0; i < Count(); ++i) values.emplace_back(Value(i));
  return values;
}

int TCSVGrid::AddColumn(std::string_view name) {
  const std::string_view trimmed = TrimBlanks(name);
  if (!trimmed.empty()) {
    const int existing = IndexOfColumn(trimmed);
    if (existing >= 0) return existing;
  }
  auto column = std::make_unique<TCSVColumn>(std::string(trimmed));
  // Rows read before this column existed hold nothing in it.
  column->PadTo(rowCount_);
  columns_.push_back(std::move(column));
  return static_cast<int>(columns_.size()) - 1;
}

int TCSVGrid::IndexOfColumn(std::string_view name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

void TCSVGrid::Clear() {
  columns_.clear();
  rowCount_ = 0;
}

bool TCSVGrid::Lookup(std::string_view keyColumn, std::string_view keyValue, std::string& result,
                      std::string_view resultColumn) const {
  result.clear();
  if (keyColumn.empty() || keyValue.empty() || resultColumn.empty()) return false;
  const int key = IndexOfColumn(keyColumn);
  const int res = IndexOfColumn(resultColumn);
  if (key < 0 || res < 0) return false;
  const TCSVColumn& keys = *columns_[static_cast<std::size_t>(key)];
  for (int row = 0; row < keys.Count(); ++row) {
    if (!SameText(keys.Value(row), keyValue)) continue;
    result = columns_[static_cast<std::size_t>(res)]->Value(row);
    return true;
  }
  return false;
}

void TCSVGrid::AddRow(int lineNumber, const std::vector<std::string_view>& fields) {
  if (lineNumber == 1) {
    for (std::string_view f : fields) AddColumn(f);
    rowCount_ = 0;
    return;
  }
  // A field beyond the known columns gets a new unnamed one, which holds
  // "" for the rows before; columns beyond the line's last field get ""
  // for this row.
  while (columns_.size() < fields.size()) {
    columns_.push_back(std::make_unique<TCSVColumn>());
    columns_.back()->PadTo(rowCount_);
  }
  ++rowCount_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i < fields.size()) columns_[i]->Add(fields[i]);
    else columns_[i]->PadTo(rowCount_);
  }
}

void TCSVGrid::Load(const std::function<void(TCSVLoader&)>& read, std::size_t maxLineLength) {
  Clear();
  TCSVLoader loader;
  loader.MaxLineLength = maxLineLength;
  loader.OnRowViews = [this](TCSVLoader&, int lineNumber, bool&, const std::vector<std::string_view>& fields) {
    AddRow(lineNumber, fields);
  };
  // Once a share of a large text is read, the columns get the room the
  // rest will need, so that their buffers are not copied as they grow.
  constexpr int kEstimateAfterRows = 4096;
  loader.OnProgress = [this, reserved = false](TCSVLoader&, std::int64_t total, std::int64_t position) mutable {
    if (reserved || rowCount_ < kEstimateAfterRows || position <= 0 || total <= position) return;
    reserved = true;
    const double growth = static_cast<double>(total) / static_cast<double>(position) * 1.05;
    for (auto& column : columns_) column->ReserveGrowth(growth);
  };
  try {
    read(loader);
    RV_ASSERT(std::all_of(columns_.begin(), columns_.end(), [&](const auto& c) { return c->Count() == rowCount_; }));
  } catch (...) {
    Clear();  // nothing half-read stays
    throw;
  }
}

void TCSVGrid::LoadFromStream(TStream& stream, std::size_t maxLineLength) {
  Load([&](TCSVLoader& loader) { loader.LoadFromStream(stream); }, maxLineLength);
}

void TCSVGrid::LoadFromFile(const std::string& fileName, std::size_t maxLineLength) {
  Load([&](TCSVLoader& loader) { loader.LoadFromFile(fileName); }, maxLineLength);
}

}  // namespace rv
