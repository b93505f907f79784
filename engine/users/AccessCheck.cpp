/*
 * Finds the caller among the logged-on users, then weighs the required right against that user's
 * definition or current database.
 */
#include "engine/users/AccessCheck.h"
#include "core/codes/RequestCodes.h"

namespace rv {

int CheckRequestRight(const TRVUserList& users, const TRVUserDefList& defs, const TRVUserID& caller,
                      TRVRequestRight right) {
  // Answered before the lookup, so a request that needs no right also passes for a caller who is
  // not logged on.
  if (right == TRVRequestRight::rrNone) return RESULT_OK;
  const TRVUserPtr user = users.FindUser(caller, caller.Origin());
  if (!user) return ERROR_USER_NOTLOGGEDON;
  switch (right) {
    case TRVRequestRight::rrAdministrator: return defs.CheckAdministrator(user->UserName);
    case TRVRequestRight::rrDatabase: {
      const std::string db = user->GetDatabaseName();
      // No current database: the answer the handlers give for it.
      if (db.empty()) return ERROR_CANNOT_FIND_DATABASE;
      return defs.CheckDatabaseAccess(user->UserName, db);
    }
    case TRVRequestRight::rrDatabaseFuncs:
    case TRVRequestRight::rrCustomSheets: {
      // Administrator also grants rrDatabaseFuncs, while rrCustomSheets depends on
      // AllowCustomQuoteCreation alone.
      const auto def = defs.GetEffectiveDef(user->UserName);
      if (!def) return ERROR_INVALIDUSER;
      if (right == TRVRequestRight::rrCustomSheets) return def->AllowCustomQuoteCreation ? RESULT_OK : ERROR_NOADMINRIGHTS;
      return def->Administrator || def->AllowDatabaseFuncs ? RESULT_OK : ERROR_NOADMINRIGHTS;
    }
    // Other rights need only an existing definition.
    default: return defs.FindName(user->UserName) ? RESULT_OK : ERROR_INVALIDUSER;
  }
}

TRVSystemManager::TAccessCheck MakeAccessCheck(const TRVUserList& users, const TRVUserDefList& defs) {
  // Captures both lists by reference and ignores the request code, so the decision rests on caller
  // and right.
  return [&users, &defs](const TRVUserID& caller, std::uint16_t, TRVRequestRight right) {
    return CheckRequestRight(users, defs, caller, right);
  };
}

}  // namespace rv
