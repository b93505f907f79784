// Writes a users file for the server's client tests, or reads one back:
//   rv_fixture_users <RVUsers.bin> <name>:<password>[:admin] ...
//   rv_fixture_users --read <RVUsers.bin> [<name>:<password>]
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
    if (second != std::string::npos && spec.substr(second + 1) == "admin") defs.FindName(name)->Administrator = true;
  }
  defs.SaveToFile(argv[1]);
  return 0;
}
