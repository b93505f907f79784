// The text form in which field values travel in grids, and back.
#pragma once

#include "core/base/Guid.h"
#include "core/data/RVConstants.h"
#include "platform/db/Table.h"

#include <string>
#include <string_view>

namespace rv {

// GUIDs are stored as their 16-byte memory layout.
db::Value GuidValue(const TGUID& guid);
// The GUID of a stored value; all-zero when it holds no 16 bytes.
TGUID GuidOfValue(const db::Value& value);
// The GUID of a (trimmed) braced text; all-zero when it is none.
TGUID GuidOfText(std::string_view text);

// The cell text of field i of the table's current record: date and
// date-time fields as the day number (FloatToStr), '' when empty; 16-byte
// fields as the braced GUID text (the all-zero GUID's text when the bytes
// are no GUID); every other field its text form.
std::string FieldText(db::Table& table, int field);
// The same for a value of a field so described (query results).
std::string ValueText(const db::FieldDesc& field, const db::Value& value);

// The same text made safe for a grid's row buffer: the value and row end
// bytes ($1F, $1E) become blanks, so a stored value cannot split its row.
std::string GridSafeText(std::string text);
// The stored text itself when it is already its grid-safe cell text (a
// text value of a field shown as its text, without $1F or $1E), so loads
// can pass it on uncopied; nullptr when it must go through GridSafeText.
const std::string* StoredTextAsIs(const db::FieldDesc& field, const db::Value& value);

// Sets field i of the table's edit buffer from a cell text read as the grid
// column's type: the null mark "¬" ($AC, trimmed) leaves the field as it
// is, a blank text clears it; numbers take the trimmed text, a Boolean "~"
// is False, a date-time is read as a day number, a GUID as its braced text
// (the all-zero GUID when it is none); other types take the text as it is.
// A text the field refuses clears it.
void SetFieldFromText(db::Table& table, int field, TRVDataType dataType, const std::string& text);
// Whether the text that SetFieldFromText stores for the cell fits the
// field: a sized text field takes at most its size in bytes (the table
// layer would cut a longer text).  The null mark and a blank text store no
// text and always fit.
bool TextFitsField(const db::FieldDesc& field, TRVDataType dataType, std::string_view text);

// The grid's date form of an import or batch value: '' for a blank text,
// the current local date-time for "now" (any case), else the date of a
// "yyyy-mm-dd" text as its day number ('' when it is none).
std::string DateTextToGridValue(const std::string& text);

}  // namespace rv
