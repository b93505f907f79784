// The bodies that carry user definitions (engine/protocol/BodyFields.h
// tells how a body is described): the caller's own definition (1010), the
// list of definitions (1033, 1115) and a changed definition (1067).  A
// definition travels in its record form without header and password; the
// version is the one the request asked for (engine/protocol/SessionBodies.h).
#pragma once

#include <cstdint>
#include <string>

#include "engine/protocol/CommonBodies.h"
#include "engine/users/UserDefs.h"

namespace rv {

struct TRetrieveUserInfoReply {
  int Version = 5;
  TBodyRef<TRVUserDef> User{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object(
        "User", User, [this](TStream& s, const TRVUserDef& def) { def.SaveToStream(s, true, Version, false, false); },
        [](TStream& s, TRVUserDef& def) { def.LoadFromStream(s, true); });
  }
};

// 1115 compresses the list, 1033 does not.
struct TUserDefListReply {
  int Version = 5;
  bool Compressed = true;
  TBodyRef<TRVUserDefList> List{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Object(
        "List", List, [this](TStream& s, TRVUserDefList& list) { list.SaveToStream(s, true, Version, Compressed, false); },
        [this](TStream& s, TRVUserDefList& list) { list.LoadFromStream(s, Compressed); });
  }
};

// The record travels without the definition's password: the stored one
// stays unless NewPassword (a password the administrator just typed) is
// given, which then fills the record's password field.
struct TUpdateUserRequest {
  static constexpr std::uint16_t Code = REQUEST_UPDATE_USER;
  std::string Name{};
  TBodyRef<TRVUserDef> User{};
  std::string NewPassword{};
  template <class TIo>
  void Fields(TIo& io) {
    io.Text("Name", Name);
    io.Object(
        "User", User,
        [this](TStream& s, const TRVUserDef& def) {
          if (NewPassword.empty()) return def.SaveToStream(s, true, 5, false, false);
          TRVUserDef withPassword;
          withPassword.Assign(def, true);
          withPassword.Password = NewPassword;
          withPassword.SaveToStream(s, true, 5, false, true);
        },
        [](TStream& s, TRVUserDef& def) { def.LoadFromStream(s, true); });
  }
};

}  // namespace rv
