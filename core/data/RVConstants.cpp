#include "core/data/RVConstants.h"

#include <algorithm>
#include <cstdio>

#include "core/data/DataGridBytes.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

struct TCodeName {
  std::uint16_t Code;
  std::string_view Name;
};

// Sorted by code: looked up by binary search.
constexpr TCodeName kCodeNames[] = {
  {1000, "REQUEST_BASE"},
  {1001, "REQUEST_CALLBACKRESPONSE"},
  {1002, "REQUEST_GETVERSION"},
  {1003, "REQUEST_LOGON"},
  {1004, "REQUEST_LOGOFF"},
  {1005, "REQUEST_STARTSYSTEM"},
  {1006, "REQUEST_STOPSYSTEM"},
  {1007, "REQUEST_CREATEDATABASE"},
  {1008, "REQUEST_DELETEDATABASE"},
  {1009, "REQUEST_OPTIMIZEDATABASE"},
  {1010, "REQUEST_RETRIEVEUSERINFO"},
  {1011, "REQUEST_RETRIEVEFILE"},
  {1012, "REQUEST_SENDFILE"},
  {1013, "REQUEST_OPENQUOTESHEET"},
  {1014, "REQUEST_RETRIEVE_PRODUCTLIST"},
  {1015, "REQUEST_GETSERVERTIME"},
  {1016, "REQUEST_DELETEPRODUCTS"},
  {1017, "REQUEST_CHANGEDATABASE"},
  {1018, "REQUEST_RETRIEVEFILELIST"},
  {1019, "REQUEST_RETRIEVEFILEINFO"},
  {1020, "REQUEST_RETRIEVEPRODUCTS"},
  {1021, "REQUEST_GETSYSTEMINFO"},
  {1022, "REQUEST_RETRIEVERATES"},
  {1023, "REQUEST_CHECKMASTERSYNC"},
  {1024, "REQUEST_GETAVAILABLEDBS"},
  {1025, "REQUEST_GETADDRESSDATA"},
  {1026, "REQUEST_GETCOMPANYNAMES"},
  {1028, "REQUEST_GETCONTACTNAMES"},
  {1029, "REQUEST_SETPRODUCTS"},
  {1030, "REQUEST_SETRATES"},
  {1031, "REQUEST_SETADDRESSES"},
  {1032, "REQUEST_ADD_ADDRESS"},
  {1033, "REQUEST_RETRIEVEUSERDEFLIST"},
  {1035, "REQUEST_SETPICTURE"},
  {1036, "REQUEST_DELETEPICTURE"},
  {1037, "REQUEST_DELETEADDRESS"},
  {1040, "REQUEST_STOP_RVSYSTEM"},
  {1041, "REQUEST_START_RVSYSTEM"},
  {1042, "REQUEST_RETRIEVEFORM"},
  {1043, "REQUEST_RETRIEVEUSERPREFS"},
  {1044, "REQUEST_RETRIEVEADDRESSLISTS"},
  {1045, "REQUEST_RETRIEVE_USERNAMES"},
  {1046, "REQUEST_ADDNEWUSER"},
  {1047, "REQUEST_RETRIEVE_SYSTEMVERSIONLIST"},
  {1048, "REQUEST_REACTIVATEADDRESS"},
  {1049, "REQUEST_RETRIEVE_CATEGORIES"},
  {1050, "REQUEST_UPDATE_CATEGORIES"},
  {1051, "REQUEST_ADD_CATEGORY"},
  {1052, "REQUEST_DELETE_CATEGORIES"},
  {1053, "REQUEST_DUPLICATE_DATABASE"},
  {1054, "REQUEST_DELETE_QUOTES"},
  {1055, "REQUEST_RENAME_DATABASE"},
  {1056, "REQUEST_EXPORT_MASTER"},
  {1057, "REQUEST_REPAIR_DATABASE"},
  {1058, "REQUEST_BACKUP_DATABASE"},
  {1059, "REQUEST_RESTORE_DATABASE"},
  {1060, "REQUEST_CREATE_CUSTOMSHEET"},
  {1061, "REQUEST_GET_TEMPLATES"},
  {1062, "REQUEST_MERGE_DATABASES"},
  {1063, "REQUEST_SYNC_PREPARE"},
  {1064, "REQUEST_SYNC_EXECUTE"},
  {1065, "REQUEST_SYNC_VIEWITEM"},
  {1066, "REQUEST_GET_DBSIZES"},
  {1067, "REQUEST_UPDATE_USER"},
  {1068, "REQUEST_GET_QUOTELIST"},
  {1069, "REQUEST_UPDATE_GETINFO"},
  {1070, "REQUEST_UPDATE_CHANGEINFO"},
  {1071, "REQUEST_SYSTEM_REBOOT"},
  {1072, "REQUEST_SYSTEM_SAVE"},
  {1073, "REQUEST_SYSTEM_LOAD"},
  {1074, "REQUEST_DELETE_USERDEF"},
  {1075, "REQUEST_RETRIEVE_PRODUCTLISTS"},
  {1076, "REQUEST_RETRIEVE_RETAIL_PRODUCTS"},
  {1077, "REQUEST_IMPORT_ADDRESSES"},
  {1078, "REQUEST_IMPORT_DATA"},
  {1080, "REQUEST_GET_LOG"},
  {1081, "REQUEST_BACKUP_CHANGEINFO"},
  {1082, "REQUEST_BACKUP_GETINFO"},
  {1083, "REQUEST_ADMIN_STARTBACKUP"},
  {1084, "REQUEST_XMLFEED_CHANGEINFO"},
  {1085, "REQUEST_XMLFEED_GETINFO"},
  {1086, "REQUEST_ADMIN_STARTXMLFEED"},
  {1087, "REQUEST_ADMIN_RUNNINGTASKS"},
  {1088, "REQUEST_GET_UPDATEUSERS"},
  {1089, "REQUEST_TASKS_GETAVAILABLE"},
  {1090, "REQUEST_TASKS_GETRUNNING"},
  {1091, "REQUEST_TASKS_GETINFO"},
  {1092, "REQUEST_TASKS_CHANGEINFO"},
  {1093, "REQUEST_TASKS_START"},
  {1094, "REQUEST_TASKS_GETLOG"},
  {1095, "REQUEST_TASKS_CLEARLOG"},
  {1096, "REQUEST_TASKS_CANCEL"},
  {1097, "REQUEST_RUN_QUERY"},
  {1098, "REQUEST_GET_STANDARDFIELDS"},
  {1099, "REQUEST_CHANGE_SERVERPORT"},
  {1100, "REQUEST_GET_SERVERPORT"},
  {1102, "REQUEST_GETTABLENAMES"},
  {1103, "REQUEST_DELETESHEETS"},
  {1104, "REQUEST_RENAME_CUSTOMSHEET"},
  {1105, "REQUEST_USE_COMMONDEFAULTS"},
  {1106, "REQUEST_GET_COMMONDEFAULTS"},
  {1107, "REQUEST_SET_COMMONDEFAULT"},
  {1108, "REQUEST_ADMIN_DISCONNECT_USER"},
  {1115, "REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED"},
  {1116, "REQUEST_RETRIEVE_EXCHANGERATES"},
  {1117, "REQUEST_ENUM_MASTER_PICS"},
  {1118, "REQUEST_SELECT_ALT_PICTURE"},
  {1119, "REQUEST_HTTP_COMMAND"},
  {1121, "REQUEST_ADMIN_DISCONNECT_ORPHANS"},
  {1122, "REQUEST_UPDATE_HISTORY"},
  {1123, "REQUEST_GET_SERVER_VAR"},
  {1124, "REQUEST_SET_SERVER_VAR"},
  {1125, "REQUEST_GET_EXTRA_CLIENT_VAR"},
  {1126, "REQUEST_SET_EXTRA_CLIENT_VAR"},
  {1127, "REQUEST_SERVER_APPTYPE"},
  {2000, "RESULT_OK"},
  {2001, "RESULT_USER_LOGGEDON"},
  {2002, "RESULT_LIST_UPTODATE"},
  {2003, "RESULT_FILETIMES_MATCH"},
  {2004, "RESULT_DATA_UPDATED"},
  {2005, "RESULT_DATA_ADDED"},
  {2007, "RESULT_PROGRESS_UPDATE"},
  {2008, "RESULT_VERSIONS_MATCH"},
  {2009, "RESULT_USER_EXISTS"},
  {2010, "RESULT_CATEGORY_EXISTS"},
  {2015, "RESULT_TABLE_RESTRUCTURED"},
  {2016, "RESULT_NEWDB"},
  {2017, "RESULT_USERPREFS_OLDFILE"},
  {2018, "RESULT_USERPREFS_INVALIDFILE"},
  {2019, "RESULT_TASK_DELAYED"},
  {2020, "RESULT_NO_VALUE"},
  {3001, "ERROR_GENERICERROR"},
  {3002, "ERROR_REMOTECONNECT"},
  {3003, "ERROR_REMOTECOMMLOST"},
  {3004, "ERROR_INVALIDREQUEST"},
  {3005, "ERROR_INVALIDUSER"},
  {3006, "ERROR_INVALIDPASSWORD"},
  {3007, "ERROR_DLL_UNINITIALIZED"},
  {3008, "ERROR_USERDISABLED"},
  {3009, "ERROR_INVALID_DATABASE"},
  {3010, "ERROR_DATABASE_INACCESSIBLE"},
  {3011, "ERROR_USER_NOTLOGGEDON"},
  {3012, "ERROR_NOADMINRIGHTS"},
  {3013, "ERROR_INVALIDFILENAME"},
  {3014, "ERROR_UNFINISHED_PROCEDURE"},
  {3015, "ERROR_CANNOT_FIND_DATABASE"},
  {3016, "ERROR_CANNOT_FIND_QUOTEDATA"},
  {3017, "ERROR_CANNOT_OPEN_FORMFILE"},
  {3018, "ERROR_CANNOT_RETRIEVE_DATA"},
  {3019, "ERROR_INCORRECT_FORMNAME"},
  {3020, "ERROR_INVALID_TABLELIST"},
  {3021, "ERROR_UNHANDLED_INFOTYPE"},
  {3022, "ERROR_OUTOFSYNC_OLDCLIENTFILE"},
  {3023, "ERROR_OUTOFSYNC_OLDSERVERFILE"},
  {3024, "ERROR_INVALID_ITEM"},
  {3025, "ERROR_INVALID_DATABASENAME"},
  {3026, "ERROR_DATABASE_EXISTS"},
  {3027, "ERROR_CANNOT_CREATEDIRECTORY"},
  {3028, "ERROR_DATABASEINUSE"},
  {3029, "ERROR_CANNOT_FIND_TABLE"},
  {3030, "ERROR_INVALID_REVISED_DATE"},
  {3031, "ERROR_CANNOT_DELETE_FILE"},
  {3032, "ERROR_INVALIDADDRESSTYPE"},
  {3033, "ERROR_QUERY_NOT_LIVE"},
  {3034, "ERROR_CANNOT_FIND_ADDRESS"},
  {3035, "ERROR_SYSTEM_SUSPENDED"},
  {3036, "ERROR_MISSING_REVISED_DATE"},
  {3037, "ERROR_CANNOT_INIT_SERVER"},
  {3038, "ERROR_DATABASE_NOT_ENABLED"},
  {3039, "ERROR_USER_LOCKED"},
  {3040, "ERROR_INVALID_PARAMS"},
  {3041, "ERROR_INVALID_UPDATETIMES"},
  {3042, "ERROR_NONEXISTENT_PRODUCT"},
  {3043, "ERROR_OLD_CLIENTEXE"},
  {3044, "ERROR_NEWER_CLIENTEXE"},
  {3045, "ERROR_LOCKING_DATABASE"},
  {3046, "ERROR_OLD_CALL"},
  {3047, "ERROR_NONEXISTENT_TASK"},
  {3048, "ERROR_CANNOT_DISCONNECT_SELF"},
  {3053, "ERROR_CANNOT_SET_SERVER_VAR"},};

static_assert(std::is_sorted(std::begin(kCodeNames), std::end(kCodeNames),
                             [](const TCodeName& a, const TCodeName& b) { return a.Code < b.Code; }));

}  // namespace

std::string_view RequestCodeName(std::uint16_t code) {
  const std::uint16_t low = code & 0x0FFF;
  auto it = std::lower_bound(std::begin(kCodeNames), std::end(kCodeNames), low,
                             [](const TCodeName& e, std::uint16_t c) { return e.Code < c; });
  if (it != std::end(kCodeNames) && it->Code == low) return it->Name;
  return {};
}

std::string RequestCodeToStr(std::uint16_t code) {
  std::string result = std::to_string(code) + " - ";
  std::string_view name = RequestCodeName(code);
  if (!name.empty()) return result.append(name);
  switch (code / 1000) {
    case 1: return result + "Unknown Request";
    case 2: return result + "Unknown Result";
    case 3: return result + "Unknown Error";
    default: return result + "Unknown Constant";
  }
}

std::string_view DataTypeXMLName(TRVDataType type) {
  static constexpr std::string_view kNames[kDataTypeCount] = {
      "",      "string", "integer", "boolean", "float", "currency", "datetime",
      "picture", "text", "integer", "guid",    "blob",  "largeint", "xml"};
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
  if (index < 1 || index > kCompanyTypeCount) return {};
  return std::string(CompanyTypeNames[index - 1]);
}

TGUID MakeCompanyTypeGUID(std::uint8_t type) {
  TGUID g;
  g.D1 = type;
  return g;
}

std::uint8_t CompanyTypeOfGUID(const TGUID& guid) { return static_cast<std::uint8_t>(guid.D1 & 0xFF); }

std::string CompanyTypeGUIDToStr(const TGUID& guid) { return CompanyTypeToStr(CompanyTypeOfGUID(guid) + 1); }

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
      if (!TryStringToGUID(TrimControl(text), g)) g = TGUID{};
      return g;
    }
    default:
      return std::string(text);
  }
}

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
  std::snprintf(buf, sizeof buf, "Picture_%02d", n);
  return buf;
}

std::int32_t CompareFileVersions(std::uint64_t a, std::uint64_t b) {
  const auto half = [](std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); };
  const std::uint32_t ha = half(a), hb = half(b);
  const std::int32_t majorA = ha & 0xFFFF, majorB = hb & 0xFFFF;
  if (majorA != majorB) return majorA - majorB;
  return static_cast<std::int32_t>(ha >> 16) - static_cast<std::int32_t>(hb >> 16);
}

TRVScreenDPI RVScreenDPI;

void InitScreenDPI(int pixelsPerInchX, int pixelsPerInchY) {
  RVScreenDPI.PixelsPerInchX = pixelsPerInchX > 0 ? pixelsPerInchX : 96;
  RVScreenDPI.PixelsPerInchY = pixelsPerInchY > 0 ? pixelsPerInchY : 96;
  RVScreenDPI.RatioX = RVScreenDPI.PixelsPerInchX / 96.0;
  RVScreenDPI.RatioY = RVScreenDPI.PixelsPerInchY / 96.0;
}

std::string RVDateFormat = "dd-MMM-yy";
char RVDateSeparator = '-';
std::string ClientDateFormat = "MM/dd/yyyy";
char ClientDateSeparator = '/';
bool RVUseClientDateFormat = false;
const std::string_view RVDefaultUserName = "RVEnterprise User";

void InitClientDateFormat(const TFormatSettings& user) {
  ClientDateFormat = user.ShortDateFormat;
  ClientDateSeparator = user.DateSeparator;
}

}  // namespace rv
