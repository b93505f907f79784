// The failures of system calls, reported one way.  The message of a failed
// call says what was done, the path it was done to and the system's own text
// for the error, once:
//   Cannot write file "/srv/quote.pdf": No space left on device
// A caller that adds its own context catches ESystemError and passes its
// text on as it stands: the text already names the action and the path, so
// a second "cannot write" in front of it would only say it twice.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/stream/Stream.h"

namespace rv {

// The system's text for an errno value ("No such file or directory").
std::string SystemText(int error);

// "what \"path\": text"; without a path "what: text".
std::string SystemErrorText(std::string_view what, std::string_view path, int error);
// The same for an error the standard library reports (std::filesystem).
std::string SystemErrorText(std::string_view what, std::string_view path, const std::error_code& error);

// A failed system call on a file or a folder.  It is a stream error, so
// that the readers and writers that catch those see it as before.
class ESystemError : public EStreamError {
public:
  ESystemError(std::string_view what, std::string_view path, int error)
      : EStreamError(SystemErrorText(what, path, error)), error_(error), path_(path) {}
  int Error() const { return error_; }
  const std::string& Path() const { return path_; }

private:
  int error_;
  std::string path_;
};

// Raises ESystemError for the last failed call (errno unless given).
[[noreturn]] void ThrowSystemError(std::string_view what, std::string_view path, int error = errno);

}  // namespace rv
