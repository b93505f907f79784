// The rights check of the request dispatcher, on the engine's logged-on
// users and user definitions: the one place where a request's required
// right (none, logged on, a right on the caller's database, administrator)
// is decided for a caller.
#pragma once

#include "engine/system/SystemManager.h"
#include "engine/users/LoggedOnUsers.h"
#include "engine/users/UserDefs.h"

namespace rv {

// RESULT_OK when the caller has the right; ERROR_USER_NOTLOGGEDON when it
// is not logged on through this connection; ERROR_NOADMINRIGHTS without
// administration rights; ERROR_INVALID_DATABASE or
// ERROR_DATABASE_INACCESSIBLE without access to its current database;
// ERROR_INVALIDUSER when its definition is gone.
int CheckRequestRight(const TRVUserList& users, const TRVUserDefList& defs, const TRVUserID& caller,
                      TRVRequestRight right);

// The check in the form TRVSystemManager::SetAccessCheck takes; both lists
// must outlive the manager's use of it.
TRVSystemManager::TAccessCheck MakeAccessCheck(const TRVUserList& users, const TRVUserDefList& defs);

}  // namespace rv
