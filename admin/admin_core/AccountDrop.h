// Which drops the tree takes between accounts, and what a taken drop does.
// A node is given by its texts from the root down and its image number;
// the window checks that the two are different nodes.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_core/UserAccounts.h"

namespace rv {

struct TTreeNodePath {
  std::vector<std::string> Texts;  // root first
  int Image = -1;
};

// The images of a database node: enabled and disabled.
inline constexpr int kDatabaseEnabledImage = 3;
inline constexpr int kDatabaseDisabledImage = 6;
inline constexpr const char* kUsersNodeText = "Users";

// Both nodes lie below "Users" (exact text) and are not the same node.
bool AccountDropAccepted(const TTreeNodePath& dragged, const TTreeNodePath& target, bool sameNode);

// What a drop sends.
enum class TDropAction { Nothing, Account, Database };
TDropAction ClassifyAccountDrop(const TTreeNodePath& dragged, const TTreeNodePath& target);

// Runs the drop through accounts: an account onto an account, or a
// database onto another database of the same user; Joined asks for the
// tree to be rebuilt, Copied for the target's image to be refreshed.
TAccountDrop PerformAccountDrop(TUserAccounts& accounts, const TTreeNodePath& dragged, const TTreeNodePath& target);

}  // namespace rv
