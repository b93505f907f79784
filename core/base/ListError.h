// The error of a list asked for an index it does not hold.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace rv {

class EListError : public std::out_of_range {
public:
  using std::out_of_range::out_of_range;
};

// Raises EListError "List index out of bounds (<index>)" unless
// 0 <= index < count.
inline void CheckListIndex(long long index, std::size_t count) {
  if (index < 0 || static_cast<unsigned long long>(index) >= count)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace rv
