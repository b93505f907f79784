// The errors of the in-memory table: an index outside a list, and a value the
// row format cannot hold.
#pragma once

#include <stdexcept>
#include <string>

namespace rv {

// A column, row or item index that does not exist.
class EListIndexError : public std::out_of_range {
public:
  explicit EListIndexError(long long index)
      : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A value that would break the row format (it holds $1E or $1F), or a grid
// operation used in a way the grid cannot serve.
class EDataGridError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace rv
