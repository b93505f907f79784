// What every program shares without behaviour of its own: the request, result
// and error codes (core/codes), the column, company,
// connection and edition types, the standard product fields and the small
// classifying routines around them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/base/Guid.h"
#include "core/codes/RequestCodes.h"

namespace rv {

// ---- Column and field types ------------------------------------------------
// The numbers are stored in the data-grid stream.
enum TRVDataType : std::uint8_t {
  dtUnknown = 0,
  dtString = 1,
  dtInteger = 2,
  dtBoolean = 3,
  dtFloat = 4,
  dtCurrency = 5,
  dtDateTime = 6,
  dtPicture = 7,
  dtMemo = 8,
  dtAutoInc = 9,
  dtGUID = 10,
  dtBlob = 11,
  dtInt64 = 12,
  dtXML = 13,
};
constexpr int kDataTypeCount = 14;

// The type name product XML writes for a column type ("" for dtUnknown and
// for numbers outside the enumeration).
std::string_view DataTypeXMLName(TRVDataType type);

// ---- Companies, connections, editions --------------------------------------
enum TRVCompanyType : std::uint8_t {
  ctUnknown = 0,
  ctVendorLC = 1,
  ctVendorDomestic = 2,
  ctUSRep = 3,
  ctOverseasAgent = 4,
  ctBank = 5,
  ctManufacturer = 6,
  ctFactory = 7,
  ctCustomsBroker = 8,
  ctBeneficiary = 9,
};
constexpr int kCompanyTypeCount = 10;

// The enumeration names "ctUnknown" ... "ctBeneficiary".
extern const std::array<std::string_view, kCompanyTypeCount> CompanyTypeNames;
// The short words product-table address fields are built from
// (Addr + word + Company/Contact); empty for ctUnknown and ctBeneficiary.
extern const std::array<std::string_view, kCompanyTypeCount> CompanyTypeShortNames;

// 0-9 for a text equal, ignoring case after trimming, to one of the names
// "ctUnknown" ... "ctBeneficiary"; -1 otherwise.
std::int32_t StrToCompanyType(std::string_view text);
// The same as a byte: -1 becomes 255.
std::uint8_t StrToCompanyTypeDef(std::string_view text);
// The name at index - 1 (callers pass the company type plus 1); empty outside
// 1..10.
std::string CompanyTypeToStr(int index);

// The company-type GUID that address rows store the type as: all zero but
// its first 32-bit part, which holds the type number.
TGUID MakeCompanyTypeGUID(std::uint8_t type);
// The low byte of the first part.
std::uint8_t CompanyTypeOfGUID(const TGUID& guid);
std::string CompanyTypeGUIDToStr(const TGUID& guid);

enum TRVVersionType : std::uint8_t { vtFull = 0, vtRetailSpecific = 1 };

// ---- Typed values of cells ---------------------------------------------------
using TRVFieldValue = std::variant<std::string, std::int32_t, bool, double, TGUID, std::int64_t>;
// The text read as the column type wants it: dtInteger/dtAutoInc an int32,
// dtInt64 an int64, dtFloat/dtCurrency/dtDateTime a double (tolerant reader),
// each 0 for the empty text and EConvertError for a text that is no number;
// dtBoolean true for a text beginning with T, Y, t or y; dtGUID the GUID of
// the text, zeros when it is none; any other type the text itself.
TRVFieldValue StrToVariantOfType(std::string_view text, TRVDataType type);

// ---- Standard product fields ------------------------------------------------
struct TRVStdField {
  std::string_view Name;
  TRVDataType DataType;
  int Size;  // characters for strings, 0 for the other types
};
constexpr int kStdFieldCount = 16;
// In their fixed order (index 0-15); the sheet creates links for the ones it
// lacks and orders its table definitions by this table.
extern const std::array<TRVStdField, kStdFieldCount> RVStdFieldNames;
// The index of a standard field name (ignoring case), -1 when it is none.
int IndexOfStdField(std::string_view name);

// "MainPicture" for 0, "Picture_01" ... "Picture_08" for 1-8, else "".
std::string PictureFieldName(int n);
constexpr int kMaxPictureIndex = 8;

// Compares two 8-byte sheet versions by their second 32-bit half: the major
// (low 16 bits) first, then the minor (high 16 bits), both unsigned.
// Positive when a is newer.
std::int32_t CompareFileVersions(std::uint64_t a, std::uint64_t b);

// The user name of a caller that gives none.
inline constexpr std::string_view RVDefaultUserName = "RVEnterprise User";

}  // namespace rv
