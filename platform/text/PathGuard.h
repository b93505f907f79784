// The path guard: every name or relative path that comes from outside (the
// wire, a file, a script, an archive entry, a setting a user can edit) is
// resolved through here against the folder it belongs to, and refused when
// it would lead out of that folder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rv {

class EPathRefused : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TNameCase {
  Exact,          // components are used as given
  IgnoreCase,     // components are found in their folder ignoring case
};

// Resolves outsideName (Windows or native separators) below folder and
// returns folder + "/" + the clean relative path.  Refuses with EPathRefused:
// an empty name (or one naming only the folder itself), an absolute path, a
// drive letter ("C:..."), any ".." component, a NUL byte, and a path whose
// existing part leads out of folder through a symbolic link.  The parts that
// do not exist yet (a file about to be written) are accepted as long as
// everything that exists stays inside.
//
// The check is made at the moment of the call: a caller that must be safe
// against someone swapping in a link afterwards opens with O_NOFOLLOW too.
std::string ResolveInside(const std::string& folder, std::string_view outsideName,
                          TNameCase nameCase = TNameCase::Exact);

// Whether a name from outside is one plain path component, fit to be joined
// to a folder as it is: not blank, no "/" or "\", not "." or "..", no
// control characters.
bool IsOnePathComponent(std::string_view name);

}  // namespace rv
