// Names of the files that carry a user's name (the event log, the three
// option files).  User names arrive from the log-on dialog and from the
// server, so a name builds a path only when it is fit for one.
#pragma once

#include <string>

namespace rv {

// A character a user name may hold (what the log-on edits let through).
bool IsUserNameChar(char c);

// Not empty, and only ASCII letters, digits, blanks, "(", ")" and "_".
bool IsUserFileName(const std::string& name);

}  // namespace rv
