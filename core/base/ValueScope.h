// A variable set for the life of a scope and put back on every way out of
// it, a return or an exception.  Flags that keep a routine from running
// twice at once and pointers to the work in hand are set this way, so that
// no early return leaves them set.  The value the scope found is the one it
// puts back, not a fixed one: a scope entered again inside another leaves
// the outer one's value as it was.
#pragma once

#include <type_traits>
#include <utility>

namespace rv {

template <typename T>
class TValueScope {
public:
  TValueScope(T& target, std::type_identity_t<T> value) : target_(target), saved_(std::exchange(target, std::move(value))) {}
  ~TValueScope() { target_ = std::move(saved_); }
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;

private:
  T& target_;
  T saved_;
};

}  // namespace rv
