#include "platform/stream/SystemError.h"

#include <cstring>

namespace rv {

std::string SystemText(int error) {
  // strerror_r, unlike strerror, is safe on every thread; the GNU form
  // answers a text that may or may not be the buffer.
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);
}

namespace {

std::string Compose(std::string_view what, std::string_view path, const std::string& text) {
  std::string message(what);
  if (!path.empty()) message.append(" \"").append(path).append("\"");
  return message.append(": ").append(text);
}

}  // namespace

std::string SystemErrorText(std::string_view what, std::string_view path, int error) {
  return Compose(what, path, SystemText(error));
}

std::string SystemErrorText(std::string_view what, std::string_view path, const std::error_code& error) {
  return Compose(what, path, error.message());
}

void ThrowSystemError(std::string_view what, std::string_view path, int error) {
  throw ESystemError(what, path, error);
}

}  // namespace rv
