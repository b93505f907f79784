// Comma-separated text: TCSVLoader splits lines into fields and hands each
// line to a handler, from a file or a stream; TCSVGrid keeps a whole CSV
// text as named columns and answers lookups (the value of one column in the
// row where another column holds a given value).
//
// Line rules (ParseLine): the line is trimmed; a delimiter outside double
// quotes ends a field, which is trimmed; a double quote toggles quoting and
// is not kept, two in a row inside quotes give one; the last field is kept
// only when it is not empty (so "a,b," gives two fields), trimmed too.
// Records follow RFC 4180: a line break inside double quotes belongs to
// the field (kept as written, CR LF or LF), so one record may span lines.
// LineNumber and the row events count records.
//
// Text is Windows-1252 inside.  A file or stream that is UTF-8 (it starts
// with the byte-order mark, or holds valid UTF-8 with characters beyond
// ASCII) is converted line by line as it is read.
//
// Input is bounded: a record longer than MaxLineLength bytes is refused
// with ECSVError naming the line it starts on, before more of it is kept
// in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class TStream;

class ECSVError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kDefaultCSVMaxLineLength = 1024 * 1024;

class TCSVLoader {
public:
  using TRowEvent = std::function<void(TCSVLoader& sender, int lineNumber, bool& goOn,
                                       const std::vector<std::string>& fields)>;
  using TProgressEvent = std::function<void(TCSVLoader& sender, std::int64_t total, std::int64_t position)>;

  using TRowViewsEvent = std::function<void(TCSVLoader& sender, int lineNumber, bool& goOn,
                                            const std::vector<std::string_view>& fields)>;

  TRowEvent OnRow;
  // The same fields as views, valid during the call only: for handlers
  // that copy the fields anyway (the grid).  Called before OnRow.
  TRowViewsEvent OnRowViews;
  TProgressEvent OnProgress;
  // 1-based number of the line being parsed.
  int LineNumber = 0;
  // Set at the start of a load; a handler clears it to stop.
  bool Continue = true;
  char Delimiter = ',';
  // The longest record accepted, in bytes as read (before any conversion).
  std::size_t MaxLineLength = kDefaultCSVMaxLineLength;

  // Splits one line and calls OnRow with its fields.
  void ParseLine(std::string_view line);
  // Nothing when the file does not exist; a file that cannot be read
  // raises EStreamError.  Progress is reported in bytes of the file.
  void LoadFromFile(const std::string& fileName);
  // The stream's text from its position to its end; progress is reported
  // in lines.
  void LoadFromStream(TStream& stream);

private:
  void SplitFields(std::string_view line);
  // The field at line[i] holds a double quote: the walk up to the end of
  // that field, its text gathered in quoted_; answers where the next field
  // starts.
  std::size_t QuotedField(std::string_view line, std::size_t i);
  void LineTooLong() const;
  void DeliverLine(std::string_view raw, bool utf8);

  std::vector<std::string_view> views_;  // into the line or quoted_
  std::string quoted_;                   // never outgrows the line: views stay valid
  std::vector<std::string> fields_;      // reused from line to line, keeping their room
  std::string converted_;
};

// One column of a grid: its name and one value per data row.  The values
// sit one after the other in one buffer: a grid of a large file keeps no
// allocation per value.
class TCSVColumn {
public:
  explicit TCSVColumn(std::string name = {}) : Name(std::move(name)) {}
  std::string Name;

  int Count() const { return static_cast<int>(ends_.size()); }
  std::string_view Value(int row) const {
    const std::size_t r = static_cast<std::size_t>(row);
    const std::size_t begin = r == 0 ? 0 : ends_.at(r - 1);
    return std::string_view(text_).substr(begin, ends_.at(r) - begin);
  }
  std::vector<std::string> Values() const;
  void Add(std::string_view value) {
    text_.append(value);
    ends_.push_back(text_.size());
  }
  // Room for a column that will grow by factor (from a partial load).
  void ReserveGrowth(double factor) {
    text_.reserve(static_cast<std::size_t>(static_cast<double>(text_.size()) * factor));
    ends_.reserve(static_cast<std::size_t>(static_cast<double>(ends_.size()) * factor));
  }
  // Empty values until the column holds count of them.
  void PadTo(int count) {
    if (count > Count()) ends_.resize(static_cast<std::size_t>(count), text_.size());
  }

private:
  std::string text_;
  std::vector<std::size_t> ends_;  // where each value ends in text_
};

class TCSVGrid {
public:
  // A trimmed non-empty name reuses the column of that name (ignoring
  // case); an empty name always appends an unnamed column.  A column added
  // after data rows holds "" for each of them, so every column keeps one
  // value per data row.
  int AddColumn(std::string_view name);
  // The first column of that name ignoring case; -1 when none.
  int IndexOfColumn(std::string_view name) const;
  TCSVColumn& GetColumn(int index) { return *columns_.at(static_cast<std::size_t>(index)); }
  const TCSVColumn& GetColumn(int index) const { return *columns_.at(static_cast<std::size_t>(index)); }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return rowCount_; }
  void Clear();

  // Result is emptied first.  False when a name or the key value is empty,
  // a column is missing, or no row's key equals keyValue (ignoring case);
  // else Result is the result column's value in the first such row.
  bool Lookup(std::string_view keyColumn, std::string_view keyValue, std::string& result,
              std::string_view resultColumn) const;

  // Replace the content: line 1 is the header (one column per field),
  // every later line one data row.
  void LoadFromStream(TStream& stream, std::size_t maxLineLength = kDefaultCSVMaxLineLength);
  void LoadFromFile(const std::string& fileName, std::size_t maxLineLength = kDefaultCSVMaxLineLength);

private:
  void AddRow(int lineNumber, const std::vector<std::string_view>& fields);
  void Load(const std::function<void(TCSVLoader&)>& read, std::size_t maxLineLength);

  std::vector<std::unique_ptr<TCSVColumn>> columns_;
  int rowCount_ = 0;
};

}  // namespace rv
