#include "core/base/CheckDigits.h"

#include <cstddef>

namespace rv {

namespace {

int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// length: the code's length with its check digit.  oddWeight: the weight of
// positions 1, 3, 5, ... from the left (the even ones weigh 4 - oddWeight),
// chosen so that the digit next to the check digit weighs 3.
std::string SetGS1CheckDigit(std::string_view code, std::size_t length, int oddWeight) {
  std::string s(code);
  if (s.size() == length - 1) s += '0';
  if (s.size() < length) return std::string(code);
  int sum = 0;
  for (std::size_t i = 0; i + 1 < length; ++i) sum += DigitValue(s[i]) * (i % 2 == 0 ? oddWeight : 4 - oddWeight);
  const int check = (10 - sum % 10) % 10;
  return s.substr(0, length - 1) + static_cast<char>('0' + check);
}

}  // namespace

std::string SetUPCACheckDigit(std::string_view code) { return SetGS1CheckDigit(code, 12, 3); }
std::string SetEAN13CheckDigit(std::string_view code) { return SetGS1CheckDigit(code, 13, 1); }
std::string SetGTIN14CheckDigit(std::string_view code) { return SetGS1CheckDigit(code, 14, 3); }

std::string SetISBN10CheckDigit(std::string_view code) {
  if (code.size() != 9 && code.size() != 10) return std::string(code);
  int sum = 0;
  for (std::size_t i = 0; i < 9; ++i) sum += DigitValue(code[i]) * static_cast<int>(10 - i);
  const int check = 11 - sum % 11;
  const char digit = check == 10 ? 'X' : check == 11 ? '0' : static_cast<char>('0' + check);
  return std::string(code.substr(0, 9)) + digit;
}

}  // namespace rv
