/*
 * Asks the server for its reports one request after another and joins the answers into one CRLF
 * text, announcing each step through a callback. The text is handed over only after the last log,
 * so a request that throws leaves the caller no partial text.
 */
#include "admin/admin_core/AdminDiagnostics.h"

#include "engine/clientport/ClientPort.h"

namespace rv {

namespace {

void AppendSection(std::string& text, const std::string& name, const std::vector<std::string>& lines) {
  text += "[" + name + "]\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  text += "\r\n";
}

}  // namespace

std::string CollectDiagnostics(TRVClientPort& port, const std::vector<std::string>& logNames,
                               const std::function<void(const std::string&)>& status) {
  const auto say = [&](const std::string& text) {
    // Calling an empty std::function would throw; the test lets a caller pass none.
    if (status) status(text);
  };
  std::string text;
  std::vector<std::string> lines;
  say("Getting Current System Info");
  port.GetSystemInfo(lines, 0);
  AppendSection(text, "SystemInfo", lines);

  // Both requests share the list, so system lines must not carry over into "Versions".
  lines.clear();
  say("Getting Current File Versions");
  port.RetrieveSystemVersionList(lines);
  AppendSection(text, "Versions", lines);

  for (const std::string& name : logNames) {
    say("Getting Log: " + name);
    std::string log;
    port.TasksGetLog(name, log);
    text += "[" + name + "]\r\n" + log + "\r\n\r\n";
  }
  say("");
  return text;
}

}  // namespace rv
