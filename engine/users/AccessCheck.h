// The rights check of the request dispatcher, on the engine's logged-on
// users and user definitions: the one place where a request's required
// right (none, logged on, a right on the caller's database, administrator)
// is decided for a caller.
#pragma once

#include "engine/system/SystemManager.h"
#include "engine/users/LoggedOnUsers.h"
#include "engine/users/UserDefs.h"

namespace rv {

// 2000 when the caller has the right; 3011 when it is not logged on through
// this connection; 3012 without administration rights; 3009 or 3010
// without access to its current database; 3005 when its definition is gone.
int CheckRequestRight(const TRVUserList& users, const TRVUserDefList& defs, const TRVUserID& caller,
                      TRVRequestRight right);

// The check in the form TRVSystemManager::SetAccessCheck takes; both lists
// must outlive the manager's use of it.
TRVSystemManager::TAccessCheck MakeAccessCheck(const TRVUserList& users, const TRVUserDefList& defs);

}  // namespace rv
