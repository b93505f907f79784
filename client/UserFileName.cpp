/*
 * Tests each character against a short ASCII list, so a name with a dot, slash, colon or accented
 * letter is refused.
 */
#include "client/UserFileName.h"

namespace rv {

bool IsUserNameChar(char c) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const bool digit = c >= '0' && c <= '9';
  return letter || digit || c == ' ' || c == '(' || c == ')' || c == '_';
}

bool IsUserFileName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!IsUserNameChar(c)) return false;
  return true;
}

}  // namespace rv
