/*
 * Builds the message for a file that could not be started: StartErrorText picks the wording from
 * the errno, and LaunchErrorText joins it to the file's name.
 */
#include "launchers/launch_core/LaunchTexts.h"

#include <cerrno>

namespace rv {

std::string LaunchErrorText(std::string_view text, const std::string& file) {
  std::string out(text);
  out += kLaunchLineBreaks;
  return out + file;
}

std::string StartErrorText(int error, const std::string& file) {
  switch (error) {
    case ENOENT: return LaunchErrorText(kCannotFindFileText, file);
    case ENOTDIR: return LaunchErrorText(kCannotFindPathText, file);
    case ENOEXEC: return LaunchErrorText(kInvalidFileText, file);
    case ENOMEM:
    case EAGAIN: return LaunchErrorText(kOutOfResourcesText, file);
    // For error 13 the first part reads "Error 13running file:".
    default: return LaunchErrorText("Error " + std::to_string(error) + "running file:", file);
  }
}

}  // namespace rv
