// The texts a launcher shows the user, with their CR LF pairs, and the one
// mapping from a failed start's errno to them.
#pragma once

#include <string>
#include <string_view>

namespace rv {

inline constexpr std::string_view kLaunchLineBreaks = "\r\n\r\n";
inline constexpr std::string_view kErrorRunningText = "Error running file:";
inline constexpr std::string_view kCannotFindFileText = "Cannot find file:";
inline constexpr std::string_view kCannotFindPathText = "Cannot find path to file:";
inline constexpr std::string_view kInvalidFileText =
    "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
inline constexpr std::string_view kOutOfResourcesText = "Out of resources trying to run file:";
inline constexpr std::string_view kAlreadyRunningText = " is already running.";
inline constexpr std::string_view kLaunchTwiceText = " (should launch twice)";
inline constexpr std::string_view kErrorsFoundText = "Errors found: ";

// text + CR LF CR LF + file.
std::string LaunchErrorText(std::string_view text, const std::string& file);

// The text for a start of file that failed with errno error: ENOENT,
// ENOTDIR, ENOEXEC, ENOMEM or EAGAIN have their own; any other N gives
// "Error " + N + "running file:" (no blank before "running", as users know it).
std::string StartErrorText(int error, const std::string& file);

}  // namespace rv
