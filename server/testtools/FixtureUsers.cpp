// Writes a users file for the server's client tests, or reads one back:
//   rv_fixture_users <RVUsers.bin> <name>:<password>[:admin|:view@<db>|:none@<db>] ...
//   rv_fixture_users --read <RVUsers.bin> [<name>:<password>]
// "view@<db>" lets the user only view the sheets of that database,
// "none@<db>" gives no right on its sheets (the database still opens).
// Reading prints each user's name on a line of its own, then, when a name
// and password are given, "log-on ok" or "log-on refused".
#include <cstdio>
#include <string>
#include <vector>

#include "engine/users/UserDefs.h"

namespace {

int ReadBack(int argc, char** argv) {
  rv::TRVUserDefList defs;
  defs.LoadFromFile(argv[2]);
  std::vector<std::string> names;
  defs.GetNames(names);
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  if (argc > 3) {
    const std::string spec = argv[3];
    const std::size_t colon = spec.find(':');
    const bool ok = colon != std::string::npos && defs.CheckLogOn(spec.substr(0, colon), spec.substr(colon + 1));
    std::printf("log-on %s\n", ok ? "ok" : "refused");
  }
  return 0;
}

}  // namespace

// Narrows the user's sheet rights on one database: "view@<db>" or "none@<db>".
bool NarrowRights(rv::TRVUserDef& def, const std::string& spec) {
  const std::size_t at = spec.find('@');
  if (at == std::string::npos) return false;
  const std::string kind = spec.substr(0, at), database = spec.substr(at + 1);
  if (kind != "view" && kind != "none") return false;
  def.Rights.AddDatabase(database);
  rv::TRVUserDatabaseRights& rights = def.Rights.GetItem(def.Rights.IndexOfDatabase(database));
  // Mode 0 with no items: no sheet is included.
  rights.EditList.Mode = rights.PictureList.Mode = 0;
  if (kind == "none") rights.ViewList.Mode = 0;
  return true;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--read") return ReadBack(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: rv_fixture_users <file> <name>:<password>[:admin] ...\n");
    return 2;
  }
  rv::TRVUserDefList defs;
  for (int i = 2; i < argc; ++i) {
    const std::string spec = argv[i];
    const std::size_t first = spec.find(':');
    if (first == std::string::npos) return 2;
    const std::size_t second = spec.find(':', first + 1);
    const std::string name = spec.substr(0, first);
    const std::string password = spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    defs.AddUser(name, password);
    if (second == std::string::npos) continue;
    const std::string extra = spec.substr(second + 1);
    if (extra == "admin")
      defs.FindName(name)->Administrator = true;
    else if (!NarrowRights(*defs.FindName(name), extra))
      return 2;
  }
  defs.SaveToFile(argv[1]);
  return 0;
}
