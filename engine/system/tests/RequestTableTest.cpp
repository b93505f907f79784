// The request table against the rules the codes had before they were
// gathered into one table: the old constants and the old lock, host-only,
// read-only and right lists, captured once.
#include "core/codes/RequestTable.h"

#include <gtest/gtest.h>

#include <set>

#include "core/codes/RequestCodes.h"
#include "engine/system/SystemManager.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

// One code with the answers expected for it. A failed comparison does not say whether the row or
// the live table is the one mistaken.
struct TOldRow {
  std::uint16_t Code;
  const char* Name;
  // 1072 runs alone, 1014 may run beside other shared requests, and 1002 goes in even while 1072
  // runs.
  TRVLockClass Lock;
  // What Dispatch demands of a caller that is not the host. rrNone asks for nothing, so 1003 is
  // open to a caller who has not logged on yet; any other value goes to the access check.
  TRVRequestRight Right;
  // Dispatch refuses such a code to callers without HostCall, before their right is looked at. It
  // is set in the rows for 1072 and 1073 and in no other.
  bool HostOnly;
  // Separate from Lock: 1097 is shared and read-only, 1103 is free and not read-only. No exclusive
  // row is marked read-only.
  bool ReadOnly;
};

// Expected values are spelled out instead of being read from the live table, so a changed rule
// shows up as a failed expectation; a rule changed on purpose needs its row changed too. The order
// of rows has no effect, since the tests loop over them or put their codes in a set. The gaps
// matter: 1027, 1034, 1038, 1039, 1079, 1101, 1109 to 1114 and 1120 have no row, and
// CodesWithoutANameStayUnnamed takes codes without a row, up to 1199, to be nameless. A new named
// code in that range therefore needs a row.
constexpr TOldRow kOldRows[] = {
    {1000, "REQUEST_BASE", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1001, "REQUEST_CALLBACKRESPONSE", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1002, "REQUEST_GETVERSION", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1003, "REQUEST_LOGON", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, false},
    {1004, "REQUEST_LOGOFF", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, false},
    {1005, "REQUEST_STARTSYSTEM", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1006, "REQUEST_STOPSYSTEM", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1007, "REQUEST_CREATEDATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1008, "REQUEST_DELETEDATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1009, "REQUEST_OPTIMIZEDATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1010, "REQUEST_RETRIEVEUSERINFO", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1011, "REQUEST_RETRIEVEFILE", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1012, "REQUEST_SENDFILE", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, false},
    {1013, "REQUEST_OPENQUOTESHEET", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1014, "REQUEST_RETRIEVE_PRODUCTLIST", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1015, "REQUEST_GETSERVERTIME", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1016, "REQUEST_DELETEPRODUCTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1017, "REQUEST_CHANGEDATABASE", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1018, "REQUEST_RETRIEVEFILELIST", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1019, "REQUEST_RETRIEVEFILEINFO", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1020, "REQUEST_RETRIEVEPRODUCTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1021, "REQUEST_GETSYSTEMINFO", TRVLockClass::lcFree, TRVRequestRight::rrAdministrator, false, true},
    {1022, "REQUEST_RETRIEVERATES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1023, "REQUEST_CHECKMASTERSYNC", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1024, "REQUEST_GETAVAILABLEDBS", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1025, "REQUEST_GETADDRESSDATA", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1026, "REQUEST_GETCOMPANYNAMES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1028, "REQUEST_GETCONTACTNAMES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1029, "REQUEST_SETPRODUCTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1030, "REQUEST_SETRATES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1031, "REQUEST_SETADDRESSES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1032, "REQUEST_ADD_ADDRESS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1033, "REQUEST_RETRIEVEUSERDEFLIST", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1035, "REQUEST_SETPICTURE", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1036, "REQUEST_DELETEPICTURE", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1037, "REQUEST_DELETEADDRESS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1040, "REQUEST_STOP_RVSYSTEM", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1041, "REQUEST_START_RVSYSTEM", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1042, "REQUEST_RETRIEVEFORM", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1043, "REQUEST_RETRIEVEUSERPREFS", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1044, "REQUEST_RETRIEVEADDRESSLISTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1045, "REQUEST_RETRIEVE_USERNAMES", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1046, "REQUEST_ADDNEWUSER", TRVLockClass::lcShared, TRVRequestRight::rrNone, false, false},
    {1047, "REQUEST_RETRIEVE_SYSTEMVERSIONLIST", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1048, "REQUEST_REACTIVATEADDRESS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1049, "REQUEST_RETRIEVE_CATEGORIES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1050, "REQUEST_UPDATE_CATEGORIES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1051, "REQUEST_ADD_CATEGORY", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1052, "REQUEST_DELETE_CATEGORIES", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1053, "REQUEST_DUPLICATE_DATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1054, "REQUEST_DELETE_QUOTES", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1055, "REQUEST_RENAME_DATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1056, "REQUEST_EXPORT_MASTER", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1057, "REQUEST_REPAIR_DATABASE", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1058, "REQUEST_BACKUP_DATABASE", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1059, "REQUEST_RESTORE_DATABASE", TRVLockClass::lcShared, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1060, "REQUEST_CREATE_CUSTOMSHEET", TRVLockClass::lcExclusive, TRVRequestRight::rrCustomSheets, false, false},
    {1061, "REQUEST_GET_TEMPLATES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1062, "REQUEST_MERGE_DATABASES", TRVLockClass::lcExclusive, TRVRequestRight::rrDatabaseFuncs, false, false},
    {1063, "REQUEST_SYNC_PREPARE", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1064, "REQUEST_SYNC_EXECUTE", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1065, "REQUEST_SYNC_VIEWITEM", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1066, "REQUEST_GET_DBSIZES", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1067, "REQUEST_UPDATE_USER", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1068, "REQUEST_GET_QUOTELIST", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1069, "REQUEST_UPDATE_GETINFO", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1070, "REQUEST_UPDATE_CHANGEINFO", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, false},
    {1071, "REQUEST_SYSTEM_REBOOT", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, false, false},
    {1072, "REQUEST_SYSTEM_SAVE", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, true, false},
    {1073, "REQUEST_SYSTEM_LOAD", TRVLockClass::lcExclusive, TRVRequestRight::rrLoggedOn, true, false},
    {1074, "REQUEST_DELETE_USERDEF", TRVLockClass::lcFree, TRVRequestRight::rrAdministrator, false, false},
    {1075, "REQUEST_RETRIEVE_PRODUCTLISTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1076, "REQUEST_RETRIEVE_RETAIL_PRODUCTS", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, true},
    {1077, "REQUEST_IMPORT_ADDRESSES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1078, "REQUEST_IMPORT_DATA", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1080, "REQUEST_GET_LOG", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1081, "REQUEST_BACKUP_CHANGEINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1082, "REQUEST_BACKUP_GETINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1083, "REQUEST_ADMIN_STARTBACKUP", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1084, "REQUEST_XMLFEED_CHANGEINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1085, "REQUEST_XMLFEED_GETINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1086, "REQUEST_ADMIN_STARTXMLFEED", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1087, "REQUEST_ADMIN_RUNNINGTASKS", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1088, "REQUEST_GET_UPDATEUSERS", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, true},
    {1089, "REQUEST_TASKS_GETAVAILABLE", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1090, "REQUEST_TASKS_GETRUNNING", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1091, "REQUEST_TASKS_GETINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1092, "REQUEST_TASKS_CHANGEINFO", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1093, "REQUEST_TASKS_START", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1094, "REQUEST_TASKS_GETLOG", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1095, "REQUEST_TASKS_CLEARLOG", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1096, "REQUEST_TASKS_CANCEL", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1097, "REQUEST_RUN_QUERY", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1098, "REQUEST_GET_STANDARDFIELDS", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1099, "REQUEST_CHANGE_SERVERPORT", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1100, "REQUEST_GET_SERVERPORT", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1102, "REQUEST_GETTABLENAMES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1103, "REQUEST_DELETESHEETS", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, false},
    {1104, "REQUEST_RENAME_CUSTOMSHEET", TRVLockClass::lcFree, TRVRequestRight::rrCustomSheets, false, false},
    {1105, "REQUEST_USE_COMMONDEFAULTS", TRVLockClass::lcShared, TRVRequestRight::rrNone, false, true},
    {1106, "REQUEST_GET_COMMONDEFAULTS", TRVLockClass::lcShared, TRVRequestRight::rrNone, false, true},
    {1107, "REQUEST_SET_COMMONDEFAULT", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1108, "REQUEST_ADMIN_DISCONNECT_USER", TRVLockClass::lcShared, TRVRequestRight::rrAdministrator, false, false},
    {1115, "REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED", TRVLockClass::lcFree, TRVRequestRight::rrNone, false, true},
    {1116, "REQUEST_RETRIEVE_EXCHANGERATES", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1117, "REQUEST_ENUM_MASTER_PICS", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1118, "REQUEST_SELECT_ALT_PICTURE", TRVLockClass::lcShared, TRVRequestRight::rrDatabase, false, false},
    {1119, "REQUEST_HTTP_COMMAND", TRVLockClass::lcFree, TRVRequestRight::rrLoggedOn, false, false},
    {1121, "REQUEST_ADMIN_DISCONNECT_ORPHANS", TRVLockClass::lcShared, TRVRequestRight::rrAdministrator, false, false},
    {1122, "REQUEST_UPDATE_HISTORY", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1123, "REQUEST_GET_SERVER_VAR", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, true},
    {1124, "REQUEST_SET_SERVER_VAR", TRVLockClass::lcShared, TRVRequestRight::rrAdministrator, false, false},
    {1125, "REQUEST_GET_EXTRA_CLIENT_VAR", TRVLockClass::lcShared, TRVRequestRight::rrNone, false, true},
    {1126, "REQUEST_SET_EXTRA_CLIENT_VAR", TRVLockClass::lcShared, TRVRequestRight::rrLoggedOn, false, false},
    {1127, "REQUEST_SERVER_APPTYPE", TRVLockClass::lcShared, TRVRequestRight::rrNone, false, true},
};

// Walks the rows and asks the live table about each. Expectations do not stop the test, so one run
// reports every rule that differs, and the code or name streamed into the messages tells the row.
// It looks in one direction: a code that the live table knows but kOldRows lacks is not visited
// here. The next test catches such a code, if it has a name and lies from 1000 to 1199.
TEST(RequestTableFixture, EveryOldCodeKeepsItsNumberNameAndRules) {
  for (const auto& old : kOldRows) {
    EXPECT_EQ(RequestCodeName(old.Code), old.Name) << old.Code;
    // For 1003 the text is "1003 - REQUEST_LOGON". The manager puts the same text in its traces
    // and in replies, for instance after "System locked by", so a change in its form would reach
    // the clients.
    EXPECT_EQ(RequestCodeToStr(old.Code), std::to_string(old.Code) + " - " + old.Name);
    // The four rules are checked apart, so a failure shows which one moved. The Handler field has
    // no column in the rows; a later test covers it.
    const TRVRequestInfo& info = RequestInfo(old.Code);
    EXPECT_EQ(info.Lock, old.Lock) << old.Name;
    EXPECT_EQ(info.Right, old.Right) << old.Name;
    EXPECT_EQ(info.HostOnly, old.HostOnly) << old.Name;
    EXPECT_EQ(info.ReadOnly, old.ReadOnly) << old.Name;
  }
  // The constants the code uses keep their numbers.
  EXPECT_EQ(REQUEST_LOGON, 1003);
  EXPECT_EQ(REQUEST_SERVER_APPTYPE, 1127);
  // 1129 has no row above, so the loop did not cover it and this line alone fixes its number.
  EXPECT_EQ(REQUEST_GET_USERCONTROLS, 1129);
}

// The other half of the check on names: codes that have no row must have no name either.
// RequestCodeName answers them with an empty name, and RequestCodeToStr still gives a readable
// text. Together with the test before it, this ties the set of named codes from 1000 to 1199
// exactly to the rows.
TEST(RequestTableFixture, CodesWithoutANameStayUnnamed) {
  std::set<std::uint16_t> named;
  for (const auto& old : kOldRows) named.insert(old.Code);
  for (std::uint16_t code = 1000; code < 1200; ++code)
    if (!named.count(code)) {
      EXPECT_EQ(RequestCodeName(code), "") << code;
      // For the gap at 1027 the text is "1027 - Unknown Request"; the number stays in it, so a
      // trace still shows which code was asked for.
      EXPECT_EQ(RequestCodeToStr(code), std::to_string(code) + " - Unknown Request");
    }
  // 1129 has a constant but no name of its own; its rules are the default.
  const TRVRequestInfo& controls = RequestInfo(REQUEST_GET_USERCONTROLS);
  // Default means the shared lock and a logged-on caller, the same pair the last test expects of
  // codes outside the table.
  EXPECT_EQ(controls.Lock, TRVLockClass::lcShared);
  EXPECT_EQ(controls.Right, TRVRequestRight::rrLoggedOn);
}

// The codes the server answered itself, and the replaced ones it refused,
// when it kept them as lists of its own.
TEST(RequestTableFixture, TheServerAnswersItsOwnAndTheReplacedCodesAsItDidBefore) {
  // Where a request is answered is kept apart from its lock and right, so the expected handlers
  // are written here as two sets. Together they hold 22 codes: the five named here and the eight
  // from 1089 to 1096 go to the server, nine are obsolete, and no code is in both. A code in
  // neither set is expected to go to the engine.
  std::set<std::uint16_t> server = {1040, 1041, 1071, 1099, 1100};
  for (std::uint16_t code = 1089; code <= 1096; ++code) server.insert(code);
  // 1088 lies between the obsolete codes and the server's run from 1089 and is in neither set, so
  // it is expected to be rhEngine.
  const std::set<std::uint16_t> obsolete = {1069, 1070, 1081, 1082, 1083, 1084, 1085, 1086, 1087};
  // Starts one below the first code and goes on past the last row, so codes with no row, 999 and
  // 1199 among them, must be rhEngine too. A changed default for unknown codes would fail here.
  for (std::uint16_t code = 999; code < 1200; ++code) {
    const TRVRequestHandler expected = server.count(code)     ? TRVRequestHandler::rhServer
                                       : obsolete.count(code) ? TRVRequestHandler::rhObsolete
                                                              : TRVRequestHandler::rhEngine;
    EXPECT_EQ(RequestInfo(code).Handler, expected) << code;
  }
}

// Checks two things about codes without a row: the rules they fall back to, and that those rules
// keep a stranger out of a handler. The manager is a local one with no engine, access check or
// staged client version, so nothing but the default rules decides, and the manager shared by the
// entry points is not touched.
TEST(RequestTableFixture, CodesOutsideTheTableAreRefusedAsBefore) {
  TRVSystemManager manager;
  for (std::uint16_t code : {std::uint16_t{999}, std::uint16_t{1128}, std::uint16_t{1130}, std::uint16_t{4000}}) {
    const TRVRequestInfo& info = RequestInfo(code);
    EXPECT_EQ(info.Lock, TRVLockClass::lcShared) << code;
    EXPECT_EQ(info.Right, TRVRequestRight::rrLoggedOn) << code;
    EXPECT_FALSE(info.HostOnly || info.ReadOnly) << code;
    // Without a handler Dispatch would answer ERROR_INVALIDREQUEST before it looked at the right,
    // and the check below would pass for the wrong reason. With one that answers RESULT_OK, any
    // other result shows the request was turned away. All four codes are below 4096, so each has
    // its own slot in the handler table.
    manager.SetHandler(code, [](const TRVUserID&, TStream&, TStream&) { return int{RESULT_OK}; });
  }
  // The check relies on a default caller not being a host call, as HostCall would skip the right
  // check and let the handler answer RESULT_OK. With no access check installed, DefaultRefusal
  // answers ERROR_USER_NOTLOGGEDON for rrLoggedOn.
  TRVUserID caller;
  TMemoryStream request, reply;
  // Handlers exist, but a caller who is not known cannot get past the
  // logged-on right those codes need.
  for (std::uint16_t code : {std::uint16_t{1128}, std::uint16_t{1130}})
    EXPECT_NE(manager.ExecuteRequest(caller, code, &request, reply, nullptr, nullptr), RESULT_OK) << code;
}

}  // namespace
}  // namespace rv
