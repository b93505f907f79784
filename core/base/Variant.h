// A plain variant value for the name/value lists: empty (unassigned), a
// Boolean, an integer, a floating-point number or a text.  Date-times travel
// as doubles.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace rv {

using TVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

inline bool VarIsEmpty(const TVariant& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace rv
