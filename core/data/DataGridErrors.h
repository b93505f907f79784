// The errors of the in-memory table: an index outside a list, and a value the
// row format cannot hold.
#pragma once

#include <stdexcept>
#include <string>

#include "core/base/ListError.h"

namespace rv {

// A column, row or item index that does not exist raises the lists' index
// error, EListError "List index out of bounds (<index>)".
[[noreturn]] inline void RaiseListIndex(long long index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// A value that would break the row format (it holds $1E or $1F), or a grid
// operation used in a way the grid cannot serve.
class EDataGridError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace rv
