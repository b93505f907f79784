// Which other users' defaults files a user may take instead of their own:
// the server lists "<user>_defaults.ini" files, and only those of existing,
// enabled users other than the caller are offered.
#pragma once

#include <string>
#include <vector>

namespace rv {

struct TAlternateUser {
  std::string Name;
  std::string FullName;
  bool Enabled = false;
};

// The offered users, sorted by name ignoring case, each trimmed.  fileNames
// may carry folders (only the bare name counts); a user name with a folder
// separator in it is no user's and is passed over.
std::vector<TAlternateUser> ListAlternateUsers(const std::vector<std::string>& fileNames,
                                               const std::vector<TAlternateUser>& users, const std::string& self);

}  // namespace rv
