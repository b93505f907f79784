#include "admin/admin_core/AccountDrop.h"

namespace rv {
namespace {

bool BelowUsers(const TTreeNodePath& node) { return node.Texts.size() >= 2 && node.Texts[0] == kUsersNodeText; }

bool IsDatabaseNode(const TTreeNodePath& node) {
  return node.Image == kDatabaseEnabledImage || node.Image == kDatabaseDisabledImage;
}

}  // namespace

bool AccountDropAccepted(const TTreeNodePath& dragged, const TTreeNodePath& target, bool sameNode) {
  return !sameNode && BelowUsers(dragged) && BelowUsers(target);
}

TDropAction ClassifyAccountDrop(const TTreeNodePath& dragged, const TTreeNodePath& target) {
  if (!BelowUsers(dragged) || !BelowUsers(target)) return TDropAction::Nothing;
  if (target.Texts.size() == 2) return TDropAction::Account;
  // A database of a user outside any group, onto another of the same user.
  if (target.Texts.size() == 3 && IsDatabaseNode(target) && IsDatabaseNode(dragged) &&
      dragged.Texts.size() == 3 && dragged.Texts[1] == target.Texts[1])
    return TDropAction::Database;
  return TDropAction::Nothing;
}

TAccountDrop PerformAccountDrop(TUserAccounts& accounts, const TTreeNodePath& dragged, const TTreeNodePath& target) {
  switch (ClassifyAccountDrop(dragged, target)) {
    case TDropAction::Account:
      return accounts.DropOnAccount(dragged.Texts.back(), target.Texts.back());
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
