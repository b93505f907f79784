// The user page without its window: what it shows of a user or group
// definition, and what its Save sends.  The page holds the definition it
// loaded; a Save copies the fields into it and sends it under the name the
// server knows, with the password only when one was typed in this edit.
#pragma once

#include <string>

#include "engine/users/UserDefs.h"

namespace rv {

class IUserAccountsPort;

// The nine flags of the page, in the panel's order.
#define RV_USER_PAGE_FLAGS(X)                                      \
  X(Active, "Active")                                              \
  X(Administrator, "Administrator Rights")                         \
  X(CustomQuotes, "Allow Custom Quote Sheet Creation")             \
  X(PrefChanges, "Allow User to Change Preferences")               \
  X(DatabaseFuncs, "Allow Advanced Database Functions")            \
  X(MultiEdit, "Allow User to Use Multiple Edit Features.")        \
  X(EmailChanges, "Email Changes to User")                         \
  X(AltDefaults, "Allow Use of Alternate Defaults")                \
  X(EditMaster, "Allow Editing of Master Entry Sheet")

enum class TUserFlag {
#define RV_FLAG_ENUM(Name, Caption) Name,
  RV_USER_PAGE_FLAGS(RV_FLAG_ENUM)
#undef RV_FLAG_ENUM
};
inline constexpr int kUserFlagCount = 9;
const char* UserFlagCaption(TUserFlag flag);

struct TUserPageFields {
  std::string Name, FullName, Company, Telephone, Email;
  bool Flags[kUserFlagCount] = {};
  bool& Flag(TUserFlag f) { return Flags[static_cast<int>(f)]; }
  bool Flag(TUserFlag f) const { return Flags[static_cast<int>(f)]; }
};

// What the host knows of the server: whether it runs the "Changes Report"
// task and whether it is of the application type that edits the master
// sheet.
struct TUserPageServer {
  bool ChangesReport = false;
  bool MasterEditing = false;
};

class TUserPageModel {
public:
  TUserPageModel(IUserAccountsPort& port, TUserPageServer server) : port_(port), server_(server) {}

  void SetServer(TUserPageServer server) { server_ = server; }
  // Fetches the definition of name afresh ("Cannot find " + name).
  void Load(const std::string& name);

  const TRVUserDef& Definition() const { return def_; }
  const TUserPageFields& Fields() const { return fields_; }
  bool Visible(TUserFlag flag) const;
  // A member's flags come from its group: the page does not edit them.
  bool FlagsEditable() const { return def_.Group.empty(); }

  // The password the next Save sends ("Change Password"); Cancel and Load
  // forget it.
  void SetNewPassword(std::string password) { newPassword_ = std::move(password); }
  bool HasNewPassword() const { return !newPassword_.empty(); }
  void Cancel() { newPassword_.clear(); }

  // Copies fields into the definition and sends it under knownName (1067),
  // then the change-report choice (1091, 1092) and the master-sheet right
  // (1126) when the page shows them.  The name the definition now has.
  std::string Save(const std::string& knownName, const TUserPageFields& fields);

private:
  IUserAccountsPort& port_;
  TUserPageServer server_;
  TRVUserDef def_;
  TUserPageFields fields_;
  bool altDefaultsVisible_ = false;
  std::string newPassword_;
};

}  // namespace rv
