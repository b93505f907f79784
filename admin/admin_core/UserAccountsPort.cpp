/*
 * Maps the account commands' port onto the client port, mostly one call for one call. Its own
 * additions are a second try at the user list, the per-user name of the EditMaster setting, and
 * leaving out results its callers do not ask for. Errors of the client port otherwise pass through
 * unchanged.
 */
#include "admin/admin_core/UserAccountsPort.h"

#include "core/codes/RequestCodes.h"
#include "core/data/SheetList.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

constexpr const char* kUserDefsSection = "UserDefs";

// The getter and the setter both build the name here, so they meet at the same entry: user "demo"
// gives "demo.EditMaster" in the UserDefs section.
std::string EditMasterName(const std::string& user) { return user + ".EditMaster"; }

}  // namespace

void TClientUserAccountsPort::RetrieveUsers(TRVUserDefList& list) {
  try {
    port_.RetrieveUserDefList(list, false);
  } catch (const ERVServerError& e) {
    // Older servers know only the uncompressed request.
    if (e.ResultCode != ERROR_INVALIDREQUEST) throw;
    // Reached only after an invalid-request reply; an error of this second try goes to the caller.
    port_.RetrieveUserDefList(list, true);
  }
}

void TClientUserAccountsPort::UpdateUser(const std::string& name, const TRVUserDef& def,
                                         const std::string& newPassword) {
  port_.UpdateUser(name, def, newPassword);
}

void TClientUserAccountsPort::AddNewUser(const std::string& name, const std::string& password, bool administrator,
                                         bool isGroup) {
  port_.AddNewUser(name, password, administrator, isGroup, {}, {}, {}, {});
}

void TClientUserAccountsPort::DeleteUser(const std::string& name) { port_.DeleteUserDef(name); }

void TClientUserAccountsPort::GetSheets(TRVQuoteInfoList& list) { port_.GetQuoteList(list); }

bool TClientUserAccountsPort::UseCommonDefaults() { return port_.UseCommonDefaults(); }

std::string TClientUserAccountsPort::ApplicationType() {
  std::string text;
  port_.GetServerApplicationType(text);
  return text;
}

bool TClientUserAccountsPort::GetEditMaster(const std::string& user) {
  return port_.GetExtraClientVarBool(kUserDefsSection, EditMasterName(user), true);
}

void TClientUserAccountsPort::SetEditMaster(const std::string& user, bool value) {
  port_.SetExtraClientVarBool(kUserDefsSection, EditMasterName(user), value);
}

void TClientUserAccountsPort::GetTaskValues(const std::string& task, std::string& values, std::string& schedule) {
  // Received but dropped. The schedule is kept because SetTaskValues sends it along with the
  // values, so a caller changing only the values must hand it back.
  std::string descriptions;
  port_.TasksGetInfo(task, descriptions, values, schedule);
}

void TClientUserAccountsPort::SetTaskValues(const std::string& task, const std::string& values,
                                            const std::string& schedule) {
  port_.TasksChangeInfo(task, values, schedule);
}

}  // namespace rv
