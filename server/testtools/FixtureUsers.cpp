// Writes a users file for the server's client tests:
//   rv_fixture_users <RVUsers.bin> <name>:<password>[:admin] ...
#include <cstdio>
#include <string>

#include "engine/users/UserDefs.h"

int main(int argc, char** argv) {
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
