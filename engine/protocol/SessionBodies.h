// The bodies of the requests about the session, the users and the server's
// settings: version, log-on, the caller's database and sheet, new users,
// server and client variables, common defaults, reports and disconnections
// (BodyFields.h tells how a body is described).  User definitions travel in
// the bodies of engine/users/UserBodies.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/protocol/CommonBodies.h"

namespace rv {

// ---- 1002: the engine's version --------------------------------------------

struct TGetVersionRequest {
  static constexpr std::uint16_t Code = REQUEST_GETVERSION;
  std::int32_t Selector = 0;  // 0 the version's text, 1 its number
  template <class TIo>
  void Fields(TIo& io) {
    io.I32("Selector", Selector);
  }
};

struct TGetVersionReply {
  std::int32_t Selector = 0;  // the request's; another selector gets an empty body
  std::uint64_t Version = 0;
  std::string Text{};
  template <class TIo>
  void Fields(TIo& io) {
    if (Selector == 1) io.U64("Version", Version);
    if (Selector == 0) io.Text("Text", Text);
  }
};

// ---- 1003, 1004: log-on and log-off -------------------------------------------

struct TLogonRequest {
  static constexpr std::uint16_t Code = REQUEST_LOGON;
  std::string Password{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Password", Password);
  }
};

struct TLogonReply {
  bool IsAdministrator = false;
  std::vector<std::string> Databases{};  // the caller's, without their extension
  // Not on the wire: a reader that needs no databases stops after the flag.
  bool WithDatabases = true;
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("IsAdministrator", IsAdministrator);
    if (WithDatabases) io.Texts("Databases", Databases);
  }
};

using TLogoffRequest = TEmptyRequest<REQUEST_LOGOFF>;

// ---- 1013, 1017, 1023, 1024: the caller's sheet and database -------------------

struct TOpenQuoteSheetRequest {
  static constexpr std::uint16_t Code = REQUEST_OPENQUOTESHEET;
  std::string SheetName{};
  std::int64_t Version = 0;  // the caller's copy; the engine does not use it
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("SheetName", SheetName);
    io.I64("Version", Version);
  }
};

// An empty name changes to no database.
using TChangeDatabaseRequest = TNameRequest<REQUEST_CHANGEDATABASE>;
using TCheckMasterSyncRequest = TEmptyRequest<REQUEST_CHECKMASTERSYNC>;
// Answered with the names (TTextsReply).
using TGetAvailableDatabasesRequest = TEmptyRequest<REQUEST_GETAVAILABLEDBS>;

// ---- 1015, 1127, 1129: the server's clock, kind and user controls --------------

using TGetServerTimeRequest = TEmptyRequest<REQUEST_GETSERVERTIME>;

struct TGetServerTimeReply {
  double Now = 0;  // UTC
  template <class TIo>
  void Fields(TIo& io) {
    io.Double("Now", Now);
  }
};

// Both answered with a text (TTextReply).
using TServerAppTypeRequest = TEmptyRequest<REQUEST_SERVER_APPTYPE>;
using TGetUserControlsRequest = TEmptyRequest<REQUEST_GET_USERCONTROLS>;

// ---- 1010, 1033, 1115: which form of user definitions ----------------------------

// One byte asks for the current record form (version 5); the empty body of
// older clients for version 4.
template <std::uint16_t TCode>
struct TUserDefsRequest {
  static constexpr std::uint16_t Code = TCode;
  bool CurrentForm = true;  // whether the byte is there
  std::uint8_t Marker = 1;
  template <class TIo>
  void Fields(TIo& io) {
    CurrentForm = io.Present(1);
    if (CurrentForm) io.U8("Marker", Marker);
  }
  int Version() const { return CurrentForm ? 5 : 4; }
};

using TRetrieveUserInfoRequest = TUserDefsRequest<REQUEST_RETRIEVEUSERINFO>;
using TRetrieveUserDefListRequest = TUserDefsRequest<REQUEST_RETRIEVEUSERDEFLIST>;
using TRetrieveUserDefListCompressedRequest = TUserDefsRequest<REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED>;

// ---- 1045, 1046, 1074, 1088: users ---------------------------------------------------

// Answered with the names as lines (TLinesReply).
using TRetrieveUserNamesRequest = TEmptyRequest<REQUEST_RETRIEVE_USERNAMES>;

struct TAddNewUserRequest {
  static constexpr std::uint16_t Code = REQUEST_ADDNEWUSER;
  std::string Name{}, Password{};
  bool Administrator = false, IsGroup = false;
  std::string FullName{}, CompanyName{}, Telephone{}, Email{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.Text("Password", Password);
    io.Bool("Administrator", Administrator);
    io.Bool("IsGroup", IsGroup);
    io.Text("FullName", FullName);
    io.Text("CompanyName", CompanyName);
    io.Text("Telephone", Telephone);
    io.Text("Email", Email);
  }
};

using TDeleteUserDefRequest = TNameRequest<REQUEST_DELETE_USERDEF>;
// Answered with the bytes of the update-users list (TBytesReply).
using TGetUpdateUsersRequest = TEmptyRequest<REQUEST_GET_UPDATEUSERS>;

// ---- 1021, 1080: reports, answered with their text's bytes (TBytesReply) -------------

struct TGetSystemInfoRequest {
  static constexpr std::uint16_t Code = REQUEST_GETSYSTEMINFO;
  std::uint8_t What = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.U8("What", What);
  }
};

struct TGetLogRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_LOG;
  std::uint8_t Which = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.U8("Which", Which);
  }
};

// ---- 1108, 1121: disconnections ---------------------------------------------------------

struct TDisconnectUserRequest {
  static constexpr std::uint16_t Code = REQUEST_ADMIN_DISCONNECT_USER;
  std::string UserName{}, Address{};
  std::string InstanceID{};  // left out by older clients
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("UserName", UserName);
    io.Text("Address", Address);
    if (io.Present(1)) io.Text("InstanceID", InstanceID);
  }
};

using TDisconnectOrphansRequest = TEmptyRequest<REQUEST_ADMIN_DISCONNECT_ORPHANS>;

// ---- 1123-1126: server and client variables ---------------------------------------------

struct TGetServerVarRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_SERVER_VAR;
  std::string Name{};  // "Section\Key"
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Name", Name);
  }
};

struct TGetServerVarReply {
  std::string Value{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Value", Value);
  }
};

struct TSetServerVarRequest {
  static constexpr std::uint16_t Code = REQUEST_SET_SERVER_VAR;
  std::string Name{}, Value{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Name", Name);
    io.WordText("Value", Value);
  }
};

struct TGetExtraClientVarRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_EXTRA_CLIENT_VAR;
  std::string Section{}, Name{};
  std::uint8_t Kind = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Section", Section);
    io.Text("Name", Name);
    io.U8("Kind", Kind);
  }
};

// A client variable with its value: the reply of 1125, the request of 1126.
struct TExtraClientVar {
  std::string Section{}, Name{};
  std::uint8_t Kind = 0;
  std::string Value{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Section", Section);
    io.Text("Name", Name);
    io.U8("Kind", Kind);
    io.Text("Value", Value);
  }
};

struct TSetExtraClientVarRequest {
  static constexpr std::uint16_t Code = REQUEST_SET_EXTRA_CLIENT_VAR;
  TExtraClientVar Var{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Part("Var", Var);
  }
};

// ---- 1105-1107: common defaults -----------------------------------------------------------

using TUseCommonDefaultsRequest = TEmptyRequest<REQUEST_USE_COMMONDEFAULTS>;

struct TUseCommonDefaultsReply {
  bool Use = false;
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("Use", Use);
  }
};

// Answered with the defaults' lines (TTextsReply).
struct TGetCommonDefaultsRequest {
  static constexpr std::uint16_t Code = REQUEST_GET_COMMONDEFAULTS;
  std::string First{}, Second{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("First", First);
    io.Text("Second", Second);
  }
};

struct TSetCommonDefaultRequest {
  static constexpr std::uint16_t Code = REQUEST_SET_COMMONDEFAULT;
  std::string First{}, Second{}, Key{}, Value{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("First", First);
    io.Text("Second", Second);
    io.Text("Key", Key);
    io.Text("Value", Value);
  }
};

}  // namespace rv
