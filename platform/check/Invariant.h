// Checked invariants, as one pair of tools:
//
//   RV_ASSERT(cond)   a condition that holds unless the code itself is wrong.
//                     Checked in debug and test builds (RV_CHECK_INVARIANTS,
//                     on unless the build is a release build): a failure
//                     prints where and what, and aborts.  Compiled out in
//                     release builds, so it must have no side effects.
//   RV_ALWAYS(cond)   a condition that should hold but that release code
//   RV_NEVER(cond)    still handles: the expression is the condition's
//                     value, so it goes into an if; debug and test builds
//                     abort when it turns out otherwise.
//
//     if (RV_NEVER(position > size)) position = size;
#pragma once

namespace rv {

// Prints "<file>:<line>: invariant failed: <text>" to stderr and aborts.
[[noreturn]] void InvariantFailed(const char* file, int line, const char* text) noexcept;

}  // namespace rv

#if defined(RV_CHECK_INVARIANTS)
#define RV_ASSERT(cond) ((cond) ? (void)0 : ::rv::InvariantFailed(__FILE__, __LINE__, #cond))
#define RV_ALWAYS(cond) ((cond) ? true : (::rv::InvariantFailed(__FILE__, __LINE__, #cond), false))
#define RV_NEVER(cond) ((cond) ? (::rv::InvariantFailed(__FILE__, __LINE__, "!(" #cond ")"), true) : false)
#else
#define RV_ASSERT(cond) ((void)0)
#define RV_ALWAYS(cond) static_cast<bool>(cond)
#define RV_NEVER(cond) static_cast<bool>(cond)
#endif
