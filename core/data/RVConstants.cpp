/*
 * Holds the shared name tables for column types, company types and standard product fields, with
 * the conversions that rest on them. Lookups from text walk a table and return the position, so a
 * table's order is its numbering and has to match the enumerations in the header. Numbers outside
 * a table give an empty text, and names that are not found give -1.
 */
#include "core/data/RVConstants.h"

#include <algorithm>
#include <cstdio>

#include "core/data/DataGridBytes.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

std::string_view DataTypeXMLName(TRVDataType type) {
  static constexpr std::string_view kNames[kDataTypeCount] = {
      "",      "string", "integer", "boolean", "float", "currency", "datetime",
      "picture", "text", "integer", "guid",    "blob",  "largeint", "xml"};
  // Widened to unsigned so that one comparison catches every number past the table: 13 gives
  // "xml", 14 gives the empty text. The names do not map back to one type, since dtInteger and
  // dtAutoInc share "integer".
  const unsigned t = type;
  return t < kDataTypeCount ? kNames[t] : std::string_view{};
}

const std::array<std::string_view, kCompanyTypeCount> CompanyTypeNames = {
    "ctUnknown",       "ctVendorLC", "ctVendorDomestic", "ctUSRep",         "ctOverseasAgent",
    "ctBank",          "ctManufacturer", "ctFactory",    "ctCustomsBroker", "ctBeneficiary"};

const std::array<std::string_view, kCompanyTypeCount> CompanyTypeShortNames = {
    "", "VendorLC", "VendorDom", "USRep", "OverseasAgent", "Bank", "Manu", "Factory", "Customs", ""};

std::int32_t StrToCompanyType(std::string_view text) {
  const std::string_view t = TrimControl(text);
  for (int i = 0; i < kCompanyTypeCount; ++i)
    if (SameText(t, CompanyTypeNames[i])) return i;
  return -1;
}

std::uint8_t StrToCompanyTypeDef(std::string_view text) {
  return static_cast<std::uint8_t>(StrToCompanyType(text));
}

std::string CompanyTypeToStr(int index) {
  // Index 0 and anything above 10 give the empty text, so an unknown type stays harmless here: 255
  // from StrToCompanyTypeDef arrives as 256.
  if (index < 1 || index > kCompanyTypeCount) return {};
  return std::string(CompanyTypeNames[index - 1]);
}

TGUID MakeCompanyTypeGUID(std::uint8_t type) {
  TGUID g;
  g.D1 = type;
  return g;
}

std::uint8_t CompanyTypeOfGUID(const TGUID& guid) { return static_cast<std::uint8_t>(guid.D1 & 0xFF); }

// The added 1 meets the 1-based index of CompanyTypeToStr: a first part of 5 becomes index 6,
// which reads entry 5, "ctBank".
std::string CompanyTypeGUIDToStr(const TGUID& guid) { return CompanyTypeToStr(CompanyTypeOfGUID(guid) + 1); }

// The type of each returned expression picks the variant's alternative, so both arms of a
// conditional must have the wanted type; that is why the int64 zero is spelled out. Only the empty
// text counts as 0.
TRVFieldValue StrToVariantOfType(std::string_view text, TRVDataType type) {
  switch (type) {
    case dtInteger:
    case dtAutoInc:
      return text.empty() ? 0 : StrToInt(text);
    case dtInt64:
      return text.empty() ? std::int64_t{0} : StrToInt64(text);
    case dtBoolean:
      return !text.empty() && (text[0] == 'T' || text[0] == 'Y' || text[0] == 't' || text[0] == 'y');
    case dtFloat:
    case dtCurrency:
    case dtDateTime:
      return text.empty() ? 0.0 : StrToFloatTolerant(text);
    case dtGUID: {
      TGUID g;
      // A failed parse resets the GUID, so the result does not depend on what the parser left in
      // it.
      if (!TryStringToGUID(TrimControl(text), g)) g = TGUID{};
      return g;
    }
    default:
      return std::string(text);
  }
}

// The row count must stay equal to kStdFieldCount. A missing row would still compile and leave an
// empty name at the end, which IndexOfStdField would then match for an empty text.
const std::array<TRVStdField, kStdFieldCount> RVStdFieldNames = {{
    {"ModelNumber", dtString, 16},
    {"DashCode", dtString, 16},
    {"stdProductName", dtString, 40},
    {"stdLastAuthor", dtString, 16},
    {"stdBatchNumber", dtString, 16},
    {"stdRVStatus", dtInteger, 0},
    {"stdLastRevised", dtDateTime, 0},
    {"stdLastQuoted", dtDateTime, 0},
    {"stdDecimalPlacesFloat", dtInteger, 0},
    {"stdDecimalPlacesCurrency", dtInteger, 0},
    {"stdDBStatusCode", dtInteger, 0},
    {"stdNotes", dtMemo, 0},
    {"stdNeedMasterReview", dtBoolean, 0},
    {"stdNeedRatesReview", dtBoolean, 0},
    {"stdVersion", dtInteger, 0},
    {"stdEditVersion", dtInt64, 0},
}};

int IndexOfStdField(std::string_view name) {
  for (int i = 0; i < kStdFieldCount; ++i)
    if (SameText(name, RVStdFieldNames[i].Name)) return i;
  return -1;
}

std::string PictureFieldName(int n) {
  if (n == 0) return "MainPicture";
  if (n < 1 || n > kMaxPictureIndex) return {};
  char buf[16];
  // The longest result, "Picture_08", takes 11 bytes with its terminator, so 16 are enough while
  // the index limit holds.
  std::snprintf(buf, sizeof buf, "Picture_%02d", n);
  return buf;
}

// The halves must be split before comparing, because the minor number sits above the major one.
// With upper halves 0x00050002 and 0x00010003 the majors are 2 and 3, so the result is -1 although
// the first number is larger. Both differences stay within 65535 either way and cannot overflow.
std::int32_t CompareFileVersions(std::uint64_t a, std::uint64_t b) {
  const auto half = [](std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); };
  const std::uint32_t ha = half(a), hb = half(b);
  const std::int32_t majorA = ha & 0xFFFF, majorB = hb & 0xFFFF;
  if (majorA != majorB) return majorA - majorB;
  return static_cast<std::int32_t>(ha >> 16) - static_cast<std::int32_t>(hb >> 16);
}

}  // namespace rv
