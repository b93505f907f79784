#include "output/export/CSVUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>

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

// Splits the stream's text from its position into lines ended by CR LF,
// LF or CR and calls emit(line, bytesConsumed) for each; emit answers
// false to stop.  A line is never held longer than maxLength bytes: the
// line is refused as soon as it grows past it.
template <class Emit>
void ReadLines(TStream& stream, std::size_t maxLength, Emit emit) {
  constexpr std::size_t kBlock = 1 << 16;
  std::string block(kBlock, '\0');
  std::string partial;
  bool skipLF = false;
  std::int64_t base = 0;
  int line = 1;
  for (;;) {
    const std::size_t n = stream.Read(block.data(), kBlock);
    if (n == 0) break;
    std::size_t i = 0;
    if (skipLF) {
      if (block[0] == '\n') i = 1;
      skipLF = false;
    }
    while (i < n) {
      std::size_t j = i;
      while (j < n && block[j] != '\n' && block[j] != '\r') ++j;
      if (j == n) {
        if (partial.size() + (n - i) > maxLength) RefuseLine(line, maxLength);
        partial.append(block, i, n - i);
        break;
      }
      std::string_view text(block.data() + i, j - i);
      if (!partial.empty()) {
        partial.append(text);
        text = partial;
      }
      if (text.size() > maxLength) RefuseLine(line, maxLength);
      std::size_t end = j + 1;
      if (block[j] == '\r') {
        if (end < n) {
          if (block[end] == '\n') ++end;
        } else {
          skipLF = true;
        }
      }
      if (!emit(text, base + static_cast<std::int64_t>(end))) return;
      partial.clear();
      ++line;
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
bool IsUtf8Text(TStream& stream, std::size_t maxLength, std::int64_t& lineCount) {
  bool bom = false, first = true, valid = true, beyondAscii = false;
  lineCount = 0;
  ReadLines(stream, maxLength, [&](std::string_view line, std::int64_t) {
    if (first && line.starts_with(kUtf8Bom)) bom = true;
    first = false;
    ++lineCount;
    if (valid && !beyondAscii)
      beyondAscii = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (valid && !IsValidUtf8(line)) valid = false;
    return true;
  });
  return bom || (valid && beyondAscii);
}

bool FileExists(const std::string& fileName) {
  struct stat st{};
  return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// ---- the loader ---------------------------------------------------------------------

void TCSVLoader::SplitFields(std::string_view line) {
  fields_.clear();
  line = TrimBlanks(line);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == Delimiter && !quoted) {
      fields_.emplace_back(TrimBlanks(field));
      field.clear();
    } else if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else {
      field += c;
    }
  }
  // The last field is trimmed like the others: a blank after the last
  // delimiter would otherwise stay in that column's values alone.
  if (!field.empty()) fields_.emplace_back(TrimBlanks(field));
}

void TCSVLoader::ParseLine(std::string_view line) {
  SplitFields(line);
  if (OnRow) OnRow(*this, LineNumber, Continue, fields_);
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

void TCSVLoader::LoadFromFile(const std::string& fileName) {
  if (!FileExists(fileName)) return;
  TFileStream file(fileName, TFileMode::fmOpenRead);
  const std::int64_t size = file.Size();
  std::int64_t lines = 0;
  const bool utf8 = IsUtf8Text(file, MaxLineLength, lines);
  file.SetPosition(0);
  LineNumber = 1;
  Continue = true;
  ReadLines(file, MaxLineLength, [&](std::string_view line, std::int64_t consumed) {
    DeliverLine(line, utf8);
    if (!Continue) return false;
    ++LineNumber;
    if (OnProgress) OnProgress(*this, size, consumed);
    return true;
  });
}

void TCSVLoader::LoadFromStream(TStream& stream) {
  const std::int64_t start = stream.Position();
  std::int64_t lines = 0;
  const bool utf8 = IsUtf8Text(stream, MaxLineLength, lines);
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

int TCSVGrid::AddColumn(std::string_view name) {
  const std::string_view trimmed = TrimBlanks(name);
  if (!trimmed.empty()) {
    const int existing = IndexOfColumn(trimmed);
    if (existing >= 0) return existing;
  }
  auto column = std::make_unique<TCSVColumn>(std::string(trimmed));
  // Rows read before this column existed hold nothing in it.
  column->Values.resize(static_cast<std::size_t>(rowCount_));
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
  const std::vector<std::string>& keys = columns_[static_cast<std::size_t>(key)]->Values;
  for (std::size_t row = 0; row < keys.size(); ++row) {
    if (!SameText(keys[row], keyValue)) continue;
    result = columns_[static_cast<std::size_t>(res)]->Values.at(row);
    return true;
  }
  return false;
}

void TCSVGrid::AddRow(int lineNumber, const std::vector<std::string>& fields) {
  if (lineNumber == 1) {
    for (const std::string& f : fields) AddColumn(f);
    rowCount_ = 0;
    return;
  }
  // A field beyond the known columns gets a new unnamed one, which holds
  // "" for the rows before (AddColumn); columns beyond the line's last
  // field get "" for this row.
  while (columns_.size() < fields.size()) columns_.push_back(std::make_unique<TCSVColumn>());
  for (auto& column : columns_) column->Values.resize(static_cast<std::size_t>(rowCount_));
  ++rowCount_;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    std::vector<std::string>& values = columns_[i]->Values;
    if (i < fields.size()) values.push_back(fields[i]);
    else values.emplace_back();
  }
  assert(std::all_of(columns_.begin(), columns_.end(),
                     [&](const auto& c) { return c->Count() == rowCount_; }));
}

void TCSVGrid::Load(const std::function<void(TCSVLoader&)>& read, std::size_t maxLineLength) {
  Clear();
  TCSVLoader loader;
  loader.MaxLineLength = maxLineLength;
  loader.OnRow = [this](TCSVLoader&, int lineNumber, bool&, const std::vector<std::string>& fields) {
    AddRow(lineNumber, fields);
  };
  read(loader);
}

void TCSVGrid::LoadFromStream(TStream& stream, std::size_t maxLineLength) {
  Load([&](TCSVLoader& loader) { loader.LoadFromStream(stream); }, maxLineLength);
}

void TCSVGrid::LoadFromFile(const std::string& fileName, std::size_t maxLineLength) {
  Load([&](TCSVLoader& loader) { loader.LoadFromFile(fileName); }, maxLineLength);
}

}  // namespace rv
