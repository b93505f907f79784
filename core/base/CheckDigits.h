// Check digits of the article numbers that products carry.  Each routine
// takes a code as text and returns it with the correct check digit in the
// last place:
//   UPC-A (12 digits), EAN-13 (13) and GTIN-14 (14): the GS1 modulus-10
//   digit, the data digit next to the check digit weighing 3.  A code one
//   digit short gets the digit appended; a shorter code comes back
//   unchanged; a longer one is cut to its length with the digit recomputed.
//   ISBN-10: the modulus-11 check character ("X" for 10); only codes of 9
//   or 10 characters are handled, others come back unchanged.
// A character that is not a digit counts as 0.
#pragma once

#include <string>
#include <string_view>

namespace rv {

std::string SetUPCACheckDigit(std::string_view code);
std::string SetEAN13CheckDigit(std::string_view code);
std::string SetGTIN14CheckDigit(std::string_view code);
std::string SetISBN10CheckDigit(std::string_view code);

}  // namespace rv
