// Which drops the tree takes between accounts, and what a taken drop does.
// A node is given as the tree's rules see it (AdminRoute.h); the window
// checks that the two are different nodes.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_core/AdminRoute.h"
#include "admin/admin_core/UserAccounts.h"

namespace rv {

// Both nodes lie below "Users" (exact text) and are not the same node.
bool AccountDropAccepted(const TAdminNodePath& dragged, const TAdminNodePath& target, bool sameNode);

// What a drop sends.
enum class TDropAction { Nothing, Account, Database };
TDropAction ClassifyAccountDrop(const TAdminNodePath& dragged, const TAdminNodePath& target);

// Runs the drop through accounts: an account onto an account, or a
// database onto another database of the same user; Joined asks for the
// tree to be rebuilt, Copied for the target's image to be refreshed.
TAccountDrop PerformAccountDrop(TUserAccounts& accounts, const TAdminNodePath& dragged, const TAdminNodePath& target);

}  // namespace rv
