/*
 * Judges a drag in the tree from the texts and images of the two nodes alone and turns it into a
 * call on the accounts. Acceptance is looser than classification: a drop can be accepted and still
 * come out as Nothing, for instance onto a member shown inside a group. PerformAccountDrop
 * classifies the drop itself and does not rely on acceptance having been asked.
 */
#include "admin/admin_core/AccountDrop.h"

namespace rv {
namespace {

bool BelowUsers(const TAdminNodePath& node) { return node.Texts.size() >= 2 && node.Texts[0] == kUsersNode; }

bool IsDatabaseNode(const TAdminNodePath& node) {
  return node.Image == admin_image::kDatabase || node.Image == admin_image::kDatabaseDisabled;
}

}  // namespace

bool AccountDropAccepted(const TAdminNodePath& dragged, const TAdminNodePath& target, bool sameNode) {
  return !sameNode && BelowUsers(dragged) && BelowUsers(target);
}

TDropAction ClassifyAccountDrop(const TAdminNodePath& dragged, const TAdminNodePath& target) {
  if (!BelowUsers(dragged) || !BelowUsers(target)) return TDropAction::Nothing;
  if (target.Texts.size() == 2) return TDropAction::Account;
  // A database of a user outside any group, onto another of the same user.
  if (target.Texts.size() == 3 && IsDatabaseNode(target) && IsDatabaseNode(dragged) &&
      dragged.Texts.size() == 3 && dragged.Texts[1] == target.Texts[1])
    return TDropAction::Database;
  return TDropAction::Nothing;
}

TAccountDrop PerformAccountDrop(TUserAccounts& accounts, const TAdminNodePath& dragged, const TAdminNodePath& target) {
  switch (ClassifyAccountDrop(dragged, target)) {
    case TDropAction::Account:
      return accounts.DropOnAccount(dragged.Texts.back(), target.Texts.back());
    // Classification has proved three texts in each path, such as "Users", "Alice", "Orders", so
    // index 1 is the owner and the last text the database.
    case TDropAction::Database:
      return accounts.DropOnDatabase(dragged.Texts[1], dragged.Texts.back(), target.Texts.back())
                 ? TAccountDrop::Copied
                 : TAccountDrop::Nothing;
    case TDropAction::Nothing:
      break;
  }
  return TAccountDrop::Nothing;
}

}  // namespace rv
