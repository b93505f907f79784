// The text of an export's error report (the errors, a separator, the debug
// log) and the mail link that sends it to the support address.
#pragma once

#include <string>
#include <vector>

namespace rv {

inline constexpr const char* kDebugInfoSeparator = "---------------------- Debug Info ---------------------";

// The debug log's lines; raises EFOpenError / EInOutError when the file is
// missing or unreadable.
std::vector<std::string> ReadDebugLines(const std::string& debugFile);

// The report's lines: the errors, then one entry of two line breaks, the
// separator and two line breaks, then the debug lines.
std::vector<std::string> ExportErrorLines(const std::vector<std::string>& errors,
                                          const std::vector<std::string>& debugLines);

// "mailto:" + address + "?subject=Error Report: " + subject + "&body=" +
// body, subject and body percent-encoded as UTF-8.  The body is cut to
// bodyLimit characters (0 or less: not cut), so the link stays short
// enough for the desktop's opener.
std::string SupportMailUrl(const std::string& address, const std::string& subject, const std::string& body,
                           int bodyLimit);

}  // namespace rv
