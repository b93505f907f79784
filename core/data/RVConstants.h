// What every program shares without behaviour of its own: the request, result
// and error codes of the request protocol with their names, the column, company,
// connection and edition types, the standard product fields and the small
// classifying routines around them.
#pragma once

#include "core/settings/CommunicationMode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/base/Guid.h"
#include "platform/text/FormatSettings.h"

namespace rv {

// ---- Request, result and error codes -------------------------------------
// A code is a 16-bit number; on the wire a request travels in 12 bits (the
// header puts $F000 plus the extended header's length into the same field),
// so everything that names a code looks at its low 12 bits only.
constexpr std::uint16_t REQUEST_BASE = 1000;
constexpr std::uint16_t REQUEST_CALLBACKRESPONSE = 1001;
constexpr std::uint16_t REQUEST_GETVERSION = 1002;
constexpr std::uint16_t REQUEST_LOGON = 1003;
constexpr std::uint16_t REQUEST_LOGOFF = 1004;
constexpr std::uint16_t REQUEST_STARTSYSTEM = 1005;
constexpr std::uint16_t REQUEST_STOPSYSTEM = 1006;
constexpr std::uint16_t REQUEST_CREATEDATABASE = 1007;
constexpr std::uint16_t REQUEST_DELETEDATABASE = 1008;
constexpr std::uint16_t REQUEST_OPTIMIZEDATABASE = 1009;
constexpr std::uint16_t REQUEST_RETRIEVEUSERINFO = 1010;
constexpr std::uint16_t REQUEST_RETRIEVEFILE = 1011;
constexpr std::uint16_t REQUEST_SENDFILE = 1012;
constexpr std::uint16_t REQUEST_OPENQUOTESHEET = 1013;
constexpr std::uint16_t REQUEST_RETRIEVE_PRODUCTLIST = 1014;
constexpr std::uint16_t REQUEST_GETSERVERTIME = 1015;
constexpr std::uint16_t REQUEST_DELETEPRODUCTS = 1016;
constexpr std::uint16_t REQUEST_CHANGEDATABASE = 1017;
constexpr std::uint16_t REQUEST_RETRIEVEFILELIST = 1018;
constexpr std::uint16_t REQUEST_RETRIEVEFILEINFO = 1019;
constexpr std::uint16_t REQUEST_RETRIEVEPRODUCTS = 1020;
constexpr std::uint16_t REQUEST_GETSYSTEMINFO = 1021;
constexpr std::uint16_t REQUEST_RETRIEVERATES = 1022;
constexpr std::uint16_t REQUEST_CHECKMASTERSYNC = 1023;
constexpr std::uint16_t REQUEST_GETAVAILABLEDBS = 1024;
constexpr std::uint16_t REQUEST_GETADDRESSDATA = 1025;
constexpr std::uint16_t REQUEST_GETCOMPANYNAMES = 1026;
constexpr std::uint16_t REQUEST_GETCONTACTNAMES = 1028;
constexpr std::uint16_t REQUEST_SETPRODUCTS = 1029;
constexpr std::uint16_t REQUEST_SETRATES = 1030;
constexpr std::uint16_t REQUEST_SETADDRESSES = 1031;
constexpr std::uint16_t REQUEST_ADD_ADDRESS = 1032;
constexpr std::uint16_t REQUEST_RETRIEVEUSERDEFLIST = 1033;
constexpr std::uint16_t REQUEST_SETPICTURE = 1035;
constexpr std::uint16_t REQUEST_DELETEPICTURE = 1036;
constexpr std::uint16_t REQUEST_DELETEADDRESS = 1037;
constexpr std::uint16_t REQUEST_STOP_RVSYSTEM = 1040;
constexpr std::uint16_t REQUEST_START_RVSYSTEM = 1041;
constexpr std::uint16_t REQUEST_RETRIEVEFORM = 1042;
constexpr std::uint16_t REQUEST_RETRIEVEUSERPREFS = 1043;
constexpr std::uint16_t REQUEST_RETRIEVEADDRESSLISTS = 1044;
constexpr std::uint16_t REQUEST_RETRIEVE_USERNAMES = 1045;
constexpr std::uint16_t REQUEST_ADDNEWUSER = 1046;
constexpr std::uint16_t REQUEST_RETRIEVE_SYSTEMVERSIONLIST = 1047;
constexpr std::uint16_t REQUEST_REACTIVATEADDRESS = 1048;
constexpr std::uint16_t REQUEST_RETRIEVE_CATEGORIES = 1049;
constexpr std::uint16_t REQUEST_UPDATE_CATEGORIES = 1050;
constexpr std::uint16_t REQUEST_ADD_CATEGORY = 1051;
constexpr std::uint16_t REQUEST_DELETE_CATEGORIES = 1052;
constexpr std::uint16_t REQUEST_DUPLICATE_DATABASE = 1053;
constexpr std::uint16_t REQUEST_DELETE_QUOTES = 1054;
constexpr std::uint16_t REQUEST_RENAME_DATABASE = 1055;
constexpr std::uint16_t REQUEST_EXPORT_MASTER = 1056;
constexpr std::uint16_t REQUEST_REPAIR_DATABASE = 1057;
constexpr std::uint16_t REQUEST_BACKUP_DATABASE = 1058;
constexpr std::uint16_t REQUEST_RESTORE_DATABASE = 1059;
constexpr std::uint16_t REQUEST_CREATE_CUSTOMSHEET = 1060;
constexpr std::uint16_t REQUEST_GET_TEMPLATES = 1061;
constexpr std::uint16_t REQUEST_MERGE_DATABASES = 1062;
constexpr std::uint16_t REQUEST_SYNC_PREPARE = 1063;
constexpr std::uint16_t REQUEST_SYNC_EXECUTE = 1064;
constexpr std::uint16_t REQUEST_SYNC_VIEWITEM = 1065;
constexpr std::uint16_t REQUEST_GET_DBSIZES = 1066;
constexpr std::uint16_t REQUEST_UPDATE_USER = 1067;
constexpr std::uint16_t REQUEST_GET_QUOTELIST = 1068;
constexpr std::uint16_t REQUEST_UPDATE_GETINFO = 1069;
constexpr std::uint16_t REQUEST_UPDATE_CHANGEINFO = 1070;
constexpr std::uint16_t REQUEST_SYSTEM_REBOOT = 1071;
constexpr std::uint16_t REQUEST_SYSTEM_SAVE = 1072;
constexpr std::uint16_t REQUEST_SYSTEM_LOAD = 1073;
constexpr std::uint16_t REQUEST_DELETE_USERDEF = 1074;
constexpr std::uint16_t REQUEST_RETRIEVE_PRODUCTLISTS = 1075;
constexpr std::uint16_t REQUEST_RETRIEVE_RETAIL_PRODUCTS = 1076;
constexpr std::uint16_t REQUEST_IMPORT_ADDRESSES = 1077;
constexpr std::uint16_t REQUEST_IMPORT_DATA = 1078;
constexpr std::uint16_t REQUEST_GET_LOG = 1080;
constexpr std::uint16_t REQUEST_BACKUP_CHANGEINFO = 1081;
constexpr std::uint16_t REQUEST_BACKUP_GETINFO = 1082;
constexpr std::uint16_t REQUEST_ADMIN_STARTBACKUP = 1083;
constexpr std::uint16_t REQUEST_XMLFEED_CHANGEINFO = 1084;
constexpr std::uint16_t REQUEST_XMLFEED_GETINFO = 1085;
constexpr std::uint16_t REQUEST_ADMIN_STARTXMLFEED = 1086;
constexpr std::uint16_t REQUEST_ADMIN_RUNNINGTASKS = 1087;
constexpr std::uint16_t REQUEST_GET_UPDATEUSERS = 1088;
constexpr std::uint16_t REQUEST_TASKS_GETAVAILABLE = 1089;
constexpr std::uint16_t REQUEST_TASKS_GETRUNNING = 1090;
constexpr std::uint16_t REQUEST_TASKS_GETINFO = 1091;
constexpr std::uint16_t REQUEST_TASKS_CHANGEINFO = 1092;
constexpr std::uint16_t REQUEST_TASKS_START = 1093;
constexpr std::uint16_t REQUEST_TASKS_GETLOG = 1094;
constexpr std::uint16_t REQUEST_TASKS_CLEARLOG = 1095;
constexpr std::uint16_t REQUEST_TASKS_CANCEL = 1096;
constexpr std::uint16_t REQUEST_RUN_QUERY = 1097;
constexpr std::uint16_t REQUEST_GET_STANDARDFIELDS = 1098;
constexpr std::uint16_t REQUEST_CHANGE_SERVERPORT = 1099;
constexpr std::uint16_t REQUEST_GET_SERVERPORT = 1100;
constexpr std::uint16_t REQUEST_GETTABLENAMES = 1102;
constexpr std::uint16_t REQUEST_DELETESHEETS = 1103;
constexpr std::uint16_t REQUEST_RENAME_CUSTOMSHEET = 1104;
constexpr std::uint16_t REQUEST_USE_COMMONDEFAULTS = 1105;
constexpr std::uint16_t REQUEST_GET_COMMONDEFAULTS = 1106;
constexpr std::uint16_t REQUEST_SET_COMMONDEFAULT = 1107;
constexpr std::uint16_t REQUEST_ADMIN_DISCONNECT_USER = 1108;
constexpr std::uint16_t REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED = 1115;
constexpr std::uint16_t REQUEST_RETRIEVE_EXCHANGERATES = 1116;
constexpr std::uint16_t REQUEST_ENUM_MASTER_PICS = 1117;
constexpr std::uint16_t REQUEST_SELECT_ALT_PICTURE = 1118;
constexpr std::uint16_t REQUEST_HTTP_COMMAND = 1119;
constexpr std::uint16_t REQUEST_ADMIN_DISCONNECT_ORPHANS = 1121;
constexpr std::uint16_t REQUEST_UPDATE_HISTORY = 1122;
constexpr std::uint16_t REQUEST_GET_SERVER_VAR = 1123;
constexpr std::uint16_t REQUEST_SET_SERVER_VAR = 1124;
constexpr std::uint16_t REQUEST_GET_EXTRA_CLIENT_VAR = 1125;
constexpr std::uint16_t REQUEST_SET_EXTRA_CLIENT_VAR = 1126;
constexpr std::uint16_t REQUEST_SERVER_APPTYPE = 1127;
constexpr std::uint16_t RESULT_OK = 2000;
constexpr std::uint16_t RESULT_USER_LOGGEDON = 2001;
constexpr std::uint16_t RESULT_LIST_UPTODATE = 2002;
constexpr std::uint16_t RESULT_FILETIMES_MATCH = 2003;
constexpr std::uint16_t RESULT_DATA_UPDATED = 2004;
constexpr std::uint16_t RESULT_DATA_ADDED = 2005;
constexpr std::uint16_t RESULT_PROGRESS_UPDATE = 2007;
constexpr std::uint16_t RESULT_VERSIONS_MATCH = 2008;
constexpr std::uint16_t RESULT_USER_EXISTS = 2009;
constexpr std::uint16_t RESULT_CATEGORY_EXISTS = 2010;
constexpr std::uint16_t RESULT_TABLE_RESTRUCTURED = 2015;
constexpr std::uint16_t RESULT_NEWDB = 2016;
constexpr std::uint16_t RESULT_USERPREFS_OLDFILE = 2017;
constexpr std::uint16_t RESULT_USERPREFS_INVALIDFILE = 2018;
constexpr std::uint16_t RESULT_TASK_DELAYED = 2019;
constexpr std::uint16_t RESULT_NO_VALUE = 2020;
constexpr std::uint16_t ERROR_GENERICERROR = 3001;
constexpr std::uint16_t ERROR_REMOTECONNECT = 3002;
constexpr std::uint16_t ERROR_REMOTECOMMLOST = 3003;
constexpr std::uint16_t ERROR_INVALIDREQUEST = 3004;
constexpr std::uint16_t ERROR_INVALIDUSER = 3005;
constexpr std::uint16_t ERROR_INVALIDPASSWORD = 3006;
constexpr std::uint16_t ERROR_DLL_UNINITIALIZED = 3007;
constexpr std::uint16_t ERROR_USERDISABLED = 3008;
constexpr std::uint16_t ERROR_INVALID_DATABASE = 3009;
constexpr std::uint16_t ERROR_DATABASE_INACCESSIBLE = 3010;
constexpr std::uint16_t ERROR_USER_NOTLOGGEDON = 3011;
constexpr std::uint16_t ERROR_NOADMINRIGHTS = 3012;
constexpr std::uint16_t ERROR_INVALIDFILENAME = 3013;
constexpr std::uint16_t ERROR_UNFINISHED_PROCEDURE = 3014;
constexpr std::uint16_t ERROR_CANNOT_FIND_DATABASE = 3015;
constexpr std::uint16_t ERROR_CANNOT_FIND_QUOTEDATA = 3016;
constexpr std::uint16_t ERROR_CANNOT_OPEN_FORMFILE = 3017;
constexpr std::uint16_t ERROR_CANNOT_RETRIEVE_DATA = 3018;
constexpr std::uint16_t ERROR_INCORRECT_FORMNAME = 3019;
constexpr std::uint16_t ERROR_INVALID_TABLELIST = 3020;
constexpr std::uint16_t ERROR_UNHANDLED_INFOTYPE = 3021;
constexpr std::uint16_t ERROR_OUTOFSYNC_OLDCLIENTFILE = 3022;
constexpr std::uint16_t ERROR_OUTOFSYNC_OLDSERVERFILE = 3023;
constexpr std::uint16_t ERROR_INVALID_ITEM = 3024;
constexpr std::uint16_t ERROR_INVALID_DATABASENAME = 3025;
constexpr std::uint16_t ERROR_DATABASE_EXISTS = 3026;
constexpr std::uint16_t ERROR_CANNOT_CREATEDIRECTORY = 3027;
constexpr std::uint16_t ERROR_DATABASEINUSE = 3028;
constexpr std::uint16_t ERROR_CANNOT_FIND_TABLE = 3029;
constexpr std::uint16_t ERROR_INVALID_REVISED_DATE = 3030;
constexpr std::uint16_t ERROR_CANNOT_DELETE_FILE = 3031;
constexpr std::uint16_t ERROR_INVALIDADDRESSTYPE = 3032;
constexpr std::uint16_t ERROR_QUERY_NOT_LIVE = 3033;
constexpr std::uint16_t ERROR_CANNOT_FIND_ADDRESS = 3034;
constexpr std::uint16_t ERROR_SYSTEM_SUSPENDED = 3035;
constexpr std::uint16_t ERROR_MISSING_REVISED_DATE = 3036;
constexpr std::uint16_t ERROR_CANNOT_INIT_SERVER = 3037;
constexpr std::uint16_t ERROR_DATABASE_NOT_ENABLED = 3038;
constexpr std::uint16_t ERROR_USER_LOCKED = 3039;
constexpr std::uint16_t ERROR_INVALID_PARAMS = 3040;
constexpr std::uint16_t ERROR_INVALID_UPDATETIMES = 3041;
constexpr std::uint16_t ERROR_NONEXISTENT_PRODUCT = 3042;
constexpr std::uint16_t ERROR_OLD_CLIENTEXE = 3043;
constexpr std::uint16_t ERROR_NEWER_CLIENTEXE = 3044;
constexpr std::uint16_t ERROR_LOCKING_DATABASE = 3045;
constexpr std::uint16_t ERROR_OLD_CALL = 3046;
constexpr std::uint16_t ERROR_NONEXISTENT_TASK = 3047;
constexpr std::uint16_t ERROR_CANNOT_DISCONNECT_SELF = 3048;
constexpr std::uint16_t ERROR_CANNOT_SET_SERVER_VAR = 3053;// Answered by every operation the abstract data interface leaves open; it has
// no name of its own and is named as an unknown result.
constexpr std::uint16_t RESULT_NOT_IMPLEMENTED = 2006;

// "<decimal code> - <name>"; the name comes from the low 12 bits, an unknown
// code is named by its thousand: "Unknown Request", "Unknown Result",
// "Unknown Error" or "Unknown Constant".
std::string RequestCodeToStr(std::uint16_t code);
// The bare name of a code (its low 12 bits), empty when it has none.
std::string_view RequestCodeName(std::uint16_t code);

// True for 2000-3999: the engine answered (success or error).
constexpr bool IsReplyCode(std::int32_t code) { return code / 2000 == 1; }
// True for 2000-2999: the engine answered with success.
constexpr bool IsResultCode(std::int32_t code) { return code / 1000 == 2; }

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

// ---- Module globals -----------------------------------------------------------
// Set once when a program starts (before any request thread runs) and only
// read afterwards.
struct TRVScreenDPI {
  int PixelsPerInchX = 96;
  int PixelsPerInchY = 96;
  double RatioX = 1.0;  // PixelsPerInchX / 96
  double RatioY = 1.0;
};
extern TRVScreenDPI RVScreenDPI;
// The display's pixels per inch, read by the GUI layer (headless programs
// keep 96).
void InitScreenDPI(int pixelsPerInchX, int pixelsPerInchY);

// The application's date format and separator ("dd-MMM-yy" and '-' at start;
// the client shell replaces them by the regional ones when asked), the
// regional short date format found at start, and the flag choosing between
// the two.
extern std::string RVDateFormat;
extern char RVDateSeparator;
extern std::string ClientDateFormat;
extern char ClientDateSeparator;
extern bool RVUseClientDateFormat;
extern const std::string_view RVDefaultUserName;  // "RVEnterprise User"
// Takes the regional short date format and separator from the user's
// settings (the program's start-up calls it once).
void InitClientDateFormat(const TFormatSettings& user);

}  // namespace rv
