/*
 * Fetches the server's user list with one fallback request, and looks up a single definition by
 * fetching the whole list anew and handing the match to the caller's object through Assign.
 */
#include "admin/admin_core/AdminUsers.h"

#include <stdexcept>

#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"

namespace rv {

void FetchUserDefs(TRVClientPort& port, TRVUserDefList& list) {
  try {
    port.RetrieveUserDefList(list, false);
  } catch (const std::exception&) {
    port.RetrieveUserDefList(list, true);  // a server without the packed list
  }
}

void LoadUserDef(TRVClientPort& port, const std::string& name, TRVUserDef& userDef) {
  TRVUserDefList list;
  FetchUserDefs(port, list);
  const TRVUserDefPtr found = list.FindName(name);
  if (!found) throw std::runtime_error("Cannot find " + name);
  userDef.Assign(*found, true);
}

}  // namespace rv
