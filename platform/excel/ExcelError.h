// The one error every workbook operation raises: a damaged package, a part
// that is not well-formed, a refused name, a bridge that failed.  The text
// names the part, sheet or setting concerned.
#pragma once

#include <stdexcept>

namespace rv {

class EExcelError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace rv
