// The error every text-to-number, text-to-date and formatting routine of
// this layer raises for input it cannot convert.
#pragma once

#include <stdexcept>

namespace rv {

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace rv
