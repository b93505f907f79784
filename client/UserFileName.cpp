#include "client/UserFileName.h"

namespace rv {

bool IsUserFileName(const std::string& name) {
  if (name.empty()) return false;
  for (const unsigned char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != ' ' && c != '(' && c != ')' && c != '_') return false;
  }
  return true;
}

}  // namespace rv
