// Replacing and deleting user definitions.  A definition is never changed
// in place: a changed copy takes its slot in the list, so requests reading
// the old one meanwhile see it whole.
#include <algorithm>

#include "core/base/TextTrim.h"
#include "engine/core/Engine.h"
#include "engine/users/UserBodies.h"
#include "engine/core/EngineHandlers.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

std::shared_ptr<TRVUserDef> CopyOf(const TRVUserDef& def) {
  auto copy = std::make_shared<TRVUserDef>();
  copy->Assign(def, true);
  copy->Password = def.Password;
  return copy;
}

// What the record brings into the stored definition.  Only an
// administrator replaces the flags, rights, group and name; a user changes
// his own password and contact fields.  An empty password keeps the stored
// one (records sent by clients carry none).
void ApplyRecord(TRVUserDef& def, const TRVUserDef& record, bool administrator) {
  if (administrator) {
    const std::string password = def.Password;
    def.Assign(record, true);
    def.Name = Trim(record.Name).empty() ? def.Name : Trim(record.Name);
    def.Password = password;
  } else {
    def.FullName = record.FullName;
    def.CompanyName = record.CompanyName;
    def.Telephone = record.Telephone;
    def.Email = record.Email;
  }
  if (!record.Password.empty()) def.SetPassword(record.Password);
}

}  // namespace

void TRVEngine::SaveUsersFile() {
  const std::string usersFile = adminDir_ + "RVUsers.bin";
  BackupUsersFile(usersFile, adminDir_ + "Backups/", kDefaultUsersBackupCount);
  userDefs_.SaveToFile(usersFile);
}
int TRVEngine::UpdateUser(const TRVUserID& id, const std::string& userName, const TRVUserDef& record) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller); result != RESULT_OK) return result;
  const bool administrator = userDefs_.CheckAdministrator(id.UserName) == RESULT_OK;
  const std::string name = Trim(userName);
  if (!administrator && !SameText(name, Trim(id.UserName))) return ERROR_NOADMINRIGHTS;
  // The built-in account is the engine's own, not a stored definition.
  if (SameText(name, kServerAccountName)) return ERROR_INVALIDUSER;
  const TRVUserDefPtr stored = userDefs_.FindName(name);
  if (!stored) return ERROR_INVALIDUSER;
  const std::shared_ptr<TRVUserDef> changed = CopyOf(*stored);
  ApplyRecord(*changed, record, administrator);
  // A new name may not take another definition's or the built-in one's.
  if (!SameText(changed->Name, stored->Name)) {
    const TRVUserDefPtr other = userDefs_.FindName(changed->Name);
    if (SameText(changed->Name, kServerAccountName) || (other && other != stored)) return ERROR_INVALIDUSER;
  }
  changed->CompareAgainstList(databases_.Available());
  for (int i = 0; i < changed->Rights.Count(); ++i) {
    changed->Rights.GetItem(i).ObsoleteSheets = obsoleteSheets_;
    changed->Rights.GetItem(i).DeletedSheets = deletedSheets_;
  }
  if (!userDefs_.Replace(stored, changed)) return ERROR_INVALIDUSER;
  SaveUsersFile();
  return RESULT_OK;
}

int TRVEngine::DeleteUserDef(const TRVUserID& id, const std::string& userName) {
  TRVUserPtr caller;
  if (const int result = GetUser(id, caller, true); result != RESULT_OK) return result;
  const std::string name = Trim(userName);
  if (SameText(name, Trim(id.UserName)) || SameText(name, kServerAccountName)) return ERROR_INVALIDUSER;
  const TRVUserDefPtr stored = userDefs_.FindName(name);
  if (!stored || userDefs_.Remove(stored) < 0) return ERROR_INVALIDUSER;
  if (stored->IsGroup)
    for (const TRVUserDefPtr& member : userDefs_.Snapshot())
      if (SameText(member->Group, name)) {
        const std::shared_ptr<TRVUserDef> changed = CopyOf(*member);
        changed->Group.clear();
        userDefs_.Replace(member, changed);
      }
  SaveUsersFile();
  return RESULT_OK;
}

void RegisterUserDefHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  using R = TStream;
  manager.SetHandler(REQUEST_UPDATE_USER, [e](const TRVUserID& id, R& request, R&) {
    TRVUserDef record;
    TUpdateUserRequest update{.User = record};
    ReadBody(request, update);
    return e->UpdateUser(id, update.Name, record);
  });
  manager.SetHandler(REQUEST_DELETE_USERDEF, [e](const TRVUserID& id, R& request, R&) {
    TDeleteUserDefRequest deletion;
    ReadBody(request, deletion);
    return e->DeleteUserDef(id, deletion.Name);
  });
}

}  // namespace rv
