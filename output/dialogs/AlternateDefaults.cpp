/*
 * Turns file names into a sorted list of selectable users. Each name loses its folder and its last
 * underscore part, and what is left is looked up among the known users; only enabled ones other
 * than the caller are kept.
 */
#include "output/dialogs/AlternateDefaults.h"

#include <algorithm>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

std::string BareName(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

const TAlternateUser* FindUser(const std::vector<TAlternateUser>& users, const std::string& name) {
  for (const TAlternateUser& user : users)
    if (SameText(user.Name, name)) return &user;
  return nullptr;
}

}  // namespace

std::vector<TAlternateUser> ListAlternateUsers(const std::vector<std::string>& fileNames,
                                               const std::vector<TAlternateUser>& users, const std::string& self) {
  std::vector<TAlternateUser> offered;
  for (const std::string& file : fileNames) {
    const std::string bare = BareName(file);
    // The last underscore is the cut, so user names may hold underscores themselves:
    // "john_doe_defaults.ini" gives "john_doe".
    const std::size_t cut = bare.rfind('_');
    if (cut == std::string::npos) continue;
    const std::string name = bare.substr(0, cut);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || SameText(name, self)) continue;
    const TAlternateUser* user = FindUser(users, name);
    if (!user || !user->Enabled) continue;
    // Name and full name come from the user record, so the spelling shown is the record's and not
    // the file's.
    offered.push_back({Trim(user->Name), Trim(user->FullName), true});
  }
  std::sort(offered.begin(), offered.end(),
            [](const TAlternateUser& a, const TAlternateUser& b) { return CompareText(a.Name, b.Name) < 0; });
  return offered;
}

}  // namespace rv
