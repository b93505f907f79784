#include "engine/users/AccessCheck.h"

namespace rv {

int CheckRequestRight(const TRVUserList& users, const TRVUserDefList& defs, const TRVUserID& caller,
                      TRVRequestRight right) {
  if (right == TRVRequestRight::rrNone) return 2000;
  const TRVUserPtr user = users.FindUser(caller, TRVCallerOrigin{caller.ConnectionID, false});
  if (!user) return 3011;
  switch (right) {
    case TRVRequestRight::rrAdministrator: return defs.CheckAdministrator(user->UserName);
    case TRVRequestRight::rrDatabase: {
      const std::string db = user->GetDatabaseName();
      if (db.empty()) return 3009;
      return defs.CheckDatabaseAccess(user->UserName, db);
    }
    default: return defs.FindName(user->UserName) ? 2000 : 3005;
  }
}

TRVSystemManager::TAccessCheck MakeAccessCheck(const TRVUserList& users, const TRVUserDefList& defs) {
  return [&users, &defs](const TRVUserID& caller, std::uint16_t, TRVRequestRight right) {
    return CheckRequestRight(users, defs, caller, right);
  };
}

}  // namespace rv
