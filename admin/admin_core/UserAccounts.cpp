/*
 * Carries out the account commands: reads the current definitions from the server, asks the
 * administrator where a question is due, changes a private copy and sends the whole definition
 * back. Lookups and rule checks raise before the update is sent, so a missing name or a wrong kind
 * of account leaves the server unchanged. The port and the prompts are held by reference and must
 * outlive TUserAccounts.
 */
#include "admin/admin_core/UserAccounts.h"

#include "admin/admin_core/UserAccountsPort.h"
#include "core/base/NorvError.h"
#include "core/base/TextTrim.h"
#include "engine/users/PasswordHash.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

ENorvError CannotFind(const std::string& name) { return ENorvError("Cannot find " + name); }

}  // namespace

std::string DeleteAccountQuestion(const std::string& name) {
  return "Are you sure you want to delete " + name + " from the system?";
}
std::string RemoveFromGroupQuestion(const std::string& user, const std::string& group) {
  return "Are you sure you want to remove " + Quoted(user) + " from the " + Quoted(group) + " group?";
}
std::string JoinGroupQuestion(const std::string& user, const std::string& group) {
  return "What would you like to add " + Quoted(user) + " to group " + Quoted(group) + "?";
}
std::string CopyAttributesQuestion(const std::string& from, const std::string& to) {
  return "Do you want to copy all attributes from " + Quoted(from) + " to " + Quoted(to) + "?";
}

// Names what a click will do, not the present state, so an enabled database reads "Disable".
std::string DatabaseToggleCaption(bool enabled, const std::string& database) {
  return (enabled ? "Disable " : "Enable ") + database;
}

std::unique_ptr<TRVUserDef> FindDefinition(const TRVUserDefList& list, const std::string& name) {
  const TRVUserDefPtr found = list.FindName(name);
  if (!found) throw CannotFind(name);
  // A copy, so edits do not reach the definition the list shares, and the result outlives the
  // list. Passing true takes the name over too, where CopyAttributes passes false to keep the
  // target's own.
  auto copy = std::make_unique<TRVUserDef>();
  copy->Assign(*found, true);
  return copy;
}

std::unique_ptr<TRVUserDef> LoadDefinition(IUserAccountsPort& port, const std::string& name) {
  TRVUserDefList list;
  port.RetrieveUsers(list);
  return FindDefinition(list, name);
}

void CopyAttributes(TRVUserDef& target, const TRVUserDef& source) { target.Assign(source, false); }

void JoinGroup(TRVUserDef& user, const TRVUserDef& group) {
  // Both checks come before the first change, so user is untouched when either raises.
  if (!group.IsGroup) throw ENorvError(group.Name + " is not a group");
  if (user.IsGroup) throw ENorvError("A group cannot join a group");
  CopyAttributes(user, group);
  user.Group = group.Name;
}

void CopyDatabaseRights(TRVUserDef& def, const std::string& from, const std::string& to) {
  const int source = def.Rights.IndexOfDatabase(from);
  if (source < 0) throw CannotFind(from);
  const int target = def.Rights.IndexOfDatabase(to);
  if (target < 0) throw CannotFind(to);
  TRVUserDatabaseRights& entry = def.Rights.GetItem(target);
  // The assignment below replaces the entire entry, name included. Copying "Demo" to "Live"
  // without putting the name back would leave two entries called "Demo" and none called "Live".
  const std::string name = entry.DatabaseName;
  entry = def.Rights.GetItem(source);
  entry.DatabaseName = name;
}

std::optional<std::string> TUserAccounts::NewUser(bool administrator) {
  if (!prompts_.AcceptLicence()) return std::nullopt;
  std::string name;
  if (!prompts_.AskNewName("User", name)) return std::nullopt;
  name = Trim(name);
  // Never the user's name: a password no one can guess, shown once.
  const std::string password = RandomPassword(kInitialPasswordLength);
  port_.AddNewUser(name, password, administrator, false);
  // Reached only when the request succeeded: if AddNewUser raises, no acceptance is recorded and
  // no password is shown for a user that does not exist.
  prompts_.RecordLicence();
  prompts_.ShowInitialPassword(name, password);
  return name;
}

std::optional<std::string> TUserAccounts::NewGroup(const std::string& placeholder) {
  std::string name;
  if (!prompts_.AskNewName("Group", name)) return std::nullopt;
  name = Trim(name);
  // The last two arguments are the administrator and the group flag, so a group is made without
  // administrator rights.
  port_.AddNewUser(name, placeholder, false, true);
  return name;
}

bool TUserAccounts::DeleteWithWarning(const std::string& name) {
  if (!prompts_.Confirm(DeleteAccountQuestion(name))) return false;
  port_.DeleteUser(name);
  return true;
}

bool TUserAccounts::DeleteUser(const std::string& name) { return DeleteWithWarning(name); }

bool TUserAccounts::DeleteGroup(const std::string& name) {
  TRVUserDefList list;
  port_.RetrieveUsers(list);
  // Members are the users whose Group matches name, ignoring case. They are gathered before the
  // question, since a group without members needs only the plain warning.
  std::vector<std::string> members;
  for (const TRVUserDefPtr& def : list.Snapshot())
    if (!def->IsGroup && SameText(def->Group, name)) members.push_back(def->Name);
  if (members.empty()) return DeleteWithWarning(name);
  switch (prompts_.AskDeleteGroup(name)) {
    case TDeleteGroupChoice::Cancel:
      return false;
    case TDeleteGroupChoice::DeleteUsers: {
      prompts_.Busy(true);
      try {
        // Members go first and the group last. With members A, B and C, a failure at B leaves A
        // deleted while B, C and the group remain, so the command can be repeated for the rest.
        for (const std::string& member : members) port_.DeleteUser(member);
      } catch (...) {
        prompts_.Busy(false);
        throw;
      }
      prompts_.Busy(false);
      break;
    }
    case TDeleteGroupChoice::KeepUsers:
      break;
  }
  // The server clears the Group of the members it keeps.
  port_.DeleteUser(name);
  return true;
}

bool TUserAccounts::RemoveFromGroup(const std::string& name) {
  std::unique_ptr<TRVUserDef> def = LoadDefinition(port_, name);
  // A user outside any group gets no question and no request.
  if (def->Group.empty()) return false;
  if (!prompts_.AskYesNo(RemoveFromGroupQuestion(def->Name, def->Group))) return false;
  def->Group.clear();
  port_.UpdateUser(name, *def, {});
  return true;
}

TAccountDrop TUserAccounts::DropOnAccount(const std::string& dragged, const std::string& target) {
  TRVUserDefList list;
  port_.RetrieveUsers(list);
  std::unique_ptr<TRVUserDef> source = FindDefinition(list, dragged);
  std::unique_ptr<TRVUserDef> destination = FindDefinition(list, target);
  // Only a user dropped on a group can join. Answering No there does not end the command but leads
  // to the copy question, whose direction is the reverse: joining updates the dragged account,
  // copying updates the target.
  if (!source->IsGroup && destination->IsGroup &&
      prompts_.AskYesNo(JoinGroupQuestion(source->Name, destination->Name))) {
    JoinGroup(*source, *destination);
    port_.UpdateUser(dragged, *source, {});
    return TAccountDrop::Joined;
  }
  if (!prompts_.AskYesNo(CopyAttributesQuestion(dragged, target))) return TAccountDrop::Nothing;
  CopyAttributes(*destination, *source);
  port_.UpdateUser(target, *destination, {});
  return TAccountDrop::Copied;
}

bool TUserAccounts::DropOnDatabase(const std::string& owner, const std::string& dragged, const std::string& target) {
  TRVUserDefList list;
  port_.RetrieveUsers(list);
  if (!prompts_.AskYesNo(CopyAttributesQuestion(dragged, target))) return false;
  std::unique_ptr<TRVUserDef> def = FindDefinition(list, owner);
  // Raises when the owner lacks an entry for either database, and then no update is sent.
  CopyDatabaseRights(*def, dragged, target);
  port_.UpdateUser(def->Name, *def, {});
  return true;
}

bool TUserAccounts::ToggleDatabase(const std::string& owner, const std::string& database) {
  std::unique_ptr<TRVUserDef> def = LoadDefinition(port_, owner);
  const int index = def->Rights.IndexOfDatabase(database);
  if (index < 0) throw CannotFind(database);
  TRVUserDatabaseRights& entry = def->Rights.GetItem(index);
  // Any non-zero access becomes 0, and 0 becomes 1: an entry at 2 goes to 0 and, toggled again, to
  // 1 rather than back to 2.
  entry.Access = entry.Access != 0 ? 0 : 1;
  port_.UpdateUser(def->Name, *def, {});
  // entry refers into def, which lives until the return, so this is the new value and is reached
  // only when the update did not raise.
  return entry.Access != 0;
}

}  // namespace rv
