/*
 * Converts field values between their stored form and the text that grids carry. Reading ends in
 * ValueText, which FieldText calls for a table's current record, and SetFieldFromText writes text
 * back, choosing the stored form by the grid column's type. TextFitsField repeats those choices
 * without touching a table, so a change to one must be made in the other.
 */
#include "engine/storage/RVFieldText.h"

#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "platform/db/DbError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"

#include <random>

namespace rv {

namespace {

constexpr char kNullMark = '\xAC';

bool IsDateType(db::FieldType t) {
  return t == db::FieldType::ftDate || t == db::FieldType::ftTime || t == db::FieldType::ftDateTime ||
         t == db::FieldType::ftTimeStamp;
}

}  // namespace

db::Value GuidValue(const TGUID& guid) {
  TMemoryStream s;
  WriteGUID(s, guid);
  return db::Value::Bytes(s.Bytes());
}

TGUID GuidOfValue(const db::Value& value) {
  if (value.Str().size() != 16) return TGUID{};
  TMemoryStream s(value.Str());
  return ReadGUID(s);
}

TGUID GuidOfText(std::string_view text) {
  TGUID guid;
  // A failed parse returns a fresh all-zero GUID, so nothing the parser may have left in the local
  // gets out.
  return TryStringToGUID(Trim(text), guid) ? guid : TGUID{};
}

std::string FieldText(db::Table& table, int field) { return ValueText(table.Field(field), table.Get(field)); }

std::string ValueText(const db::FieldDesc& f, const db::Value& v) {
  // Null is tested before the conversion, so an empty date stays blank and does not appear as a
  // day number.
  if (IsDateType(f.type)) return v.IsNull() ? std::string() : FloatToStr(v.AsFloat());
  if (f.type == db::FieldType::ftBytes && f.size == 16) return GUIDToString(GuidOfValue(v));
  return db::ValueToText(f.type, v);
}

const std::string* StoredTextAsIs(const db::FieldDesc& f, const db::Value& v) {
  // ValueText builds new text for dates and 16-byte fields, and a value of another kind has no
  // string to point to, so these cannot be passed on uncopied.
  if (v.kind() != db::Value::Kind::kText || IsDateType(f.type)) return nullptr;
  if (f.type == db::FieldType::ftBytes && f.size == 16) return nullptr;
  for (char ch : v.Str()) {
    if (ch == '\x1E' || ch == '\x1F') return nullptr;
  }
  // The pointer leads into the value, which must therefore outlive its use.
  return &v.Str();
}

std::string GridSafeText(std::string text) {
  for (char& c : text) {
    if (c == '\x1E' || c == '\x1F') c = ' ';
  }
  return text;
}

namespace {

// The trimmed text as a view: most texts are stored whole, so a trimmed
// copy is made only where it is stored.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && IsTrimmedByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmedByte(text.back())) text.remove_suffix(1);
  return text;
}

bool IsNumberColumn(TRVDataType dataType) {
  return dataType == dtInteger || dataType == dtFloat || dataType == dtCurrency || dataType == dtInt64;
}

}  // namespace

bool TextFitsField(const db::FieldDesc& field, TRVDataType dataType, std::string_view text) {
  if (!db::IsTextType(field.type) || !db::HasSize(field.type) || field.size <= 0) return true;
  const std::string_view trimmed = TrimmedView(text);
  if (trimmed.empty() || (trimmed.size() == 1 && trimmed[0] == kNullMark)) return true;
  // What SetFieldFromText stores as text: a number's trimmed text, the text
  // itself for the types it takes as they are.
  std::size_t stored = text.size();
  // For an integer column " 42 " counts as 2 bytes, because only the trimmed text is stored; for a
  // plain text column it counts as 4.
  if (IsNumberColumn(dataType))
    stored = trimmed.size();
  else if (dataType == dtDateTime || dataType == dtGUID || (dataType == dtBoolean && text == "~"))
    return true;
  return stored <= static_cast<std::size_t>(field.size);
}

void SetFieldFromText(db::Table& table, int field, TRVDataType dataType, const std::string& text) {
  const std::string_view trimmed = TrimmedView(text);
  // Tested before the blank case and before any write, so the field keeps its present content.
  if (trimmed.size() == 1 && trimmed[0] == kNullMark) return;
  if (trimmed.empty()) {
    table.Clear(field);
    return;
  }
  try {
    switch (dataType) {
      case dtInteger:
      case dtFloat:
      case dtCurrency:
      case dtInt64:
        table.SetText(field, std::string(trimmed));
        break;
      case dtBoolean:
        if (text == "~")
          table.Set(field, db::Value::Integer(0));
        else
          table.SetText(field, text);
        break;
      case dtDateTime:
        table.Set(field, db::Value::Float(StrToFloatTolerant(trimmed)));
        break;
      case dtGUID:
        table.Set(field, GuidValue(GuidOfText(trimmed)));
        break;
      default:
        table.SetText(field, text);
        break;
    }
  } catch (const std::exception&) {
    // The exception ends here, so one unreadable cell does not stop the caller from setting the
    // record's other fields.
    table.Clear(field);
  }
}

std::string DateTextToGridValue(const std::string& text) {
  if (Trim(text).empty()) return "";
  if (SameText(text, "now")) return FloatToStr(Now());
  // Ten characters are needed for the substr calls below to stay in range; anything after the
  // tenth is ignored.
  if (text.size() < 10) return "";
  std::int32_t y = 0, m = 0, d = 0;
  // "2024-03-15" gives 2024 from offset 0, 3 from offset 5 and 15 from offset 8; TryEncodeDate
  // then turns down impossible dates such as month 13.
  if (!TryStrToInt(text.substr(0, 4), y) || !TryStrToInt(text.substr(5, 2), m) ||
      !TryStrToInt(text.substr(8, 2), d))
    return "";
  TDateTime date = 0;
  if (!TryEncodeDate(y, m, d, date)) return "";
  return FloatToStr(date);
}

}  // namespace rv
