/*
 * Names request and reply codes from one constant table that the .def files expand into.
 * RequestCodeName searches the table, and RequestCodeToStr puts the decimal number in front,
 * falling back to a general name when the search finds nothing.
 */
#include "core/codes/RequestCodes.h"

#include <algorithm>
#include <iterator>

namespace rv {

namespace {

struct TCodeName {
  std::uint16_t Code;
  std::string_view Name;
};

// Sorted by code, as the .def files list them: looked up by binary search.
constexpr TCodeName kCodeNames[] = {
#define RV_REQUEST(Code, Name, Lock, Right, Host, Reads, Handler) {Code, #Name},
#define RV_UNNAMED_REQUEST(Code, Name, Lock, Right, Host, Reads, Handler)
#include "core/codes/RequestCodes.def"
#define RV_REPLY(Code, Name) {Code, #Name},
#include "core/codes/ReplyCodes.def"
};

// Binary search needs this order across both .def files, so every request code must come before
// the reply codes; a misplaced row stops the build.
static_assert(std::is_sorted(std::begin(kCodeNames), std::end(kCodeNames),
                             [](const TCodeName& a, const TCodeName& b) { return a.Code < b.Code; }),
              "the code tables list their rows by code");

}  // namespace

std::string_view RequestCodeName(std::uint16_t code) {
  // For example 0xF3E9 becomes 0x3E9, which is 1001.
  const std::uint16_t low = code & 0x0FFF;
  auto it = std::lower_bound(std::begin(kCodeNames), std::end(kCodeNames), low,
                             [](const TCodeName& e, std::uint16_t c) { return e.Code < c; });
  if (it != std::end(kCodeNames) && it->Code == low) return it->Name;
  return {};
}

std::string RequestCodeToStr(std::uint16_t code) {
  std::string result = std::to_string(code) + " - ";
  std::string_view name = RequestCodeName(code);
  if (!name.empty()) return result.append(name);
  // The group comes from the whole code, not its low 12 bits: 2006 / 1000 is 2, while 0xF000 and
  // above give 61 or more and end in the default.
  switch (code / 1000) {
    case 1: return result + "Unknown Request";
    case 2: return result + "Unknown Result";
    case 3: return result + "Unknown Error";
    default: return result + "Unknown Constant";
  }
}

}  // namespace rv
