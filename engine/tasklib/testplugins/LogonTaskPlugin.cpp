// A task plug-in for the tests that logs on to the server that runs it, as
// a real task does: with the UserName and Password parameters the server
// composed, over the loopback at the port its "Folder" parameter names
// ("port=N"), then once more with a password one character longer.  It
// reports "log-on R" and "wrong log-on R" (R the result codes) and, when the
// parameter also names "file=PATH", writes the password there so that a
// test can try it from another process.  Never installed.
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "core/base/PackedStrings.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"
#include "engine/tasklib/TaskPluginApi.h"
#include "platform/stream/Stream.h"

namespace {

const char kDescription[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TaskParams Name=\"Logon Task\">\n"
    "  <Param Name=\"Folder\" ParamType=\"tptString\" SaveValue=\"True\"></Param>\n"
    "</TaskParams>\n";

int32_t CopyOut(const std::string& text, char* dest, uint32_t maxLen) {
  if (text.size() > maxLen) return -2;
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return 0;
}

// The text of <Param Name="name" ...>text</Param> in the run's XML.
std::string ParamText(const std::string& xml, const std::string& name) {
  const std::size_t at = xml.find("Name=\"" + name + "\"");
  if (at == std::string::npos) return {};
  const std::size_t open = xml.find('>', at), close = xml.find('<', open);
  return open == std::string::npos || close == std::string::npos ? std::string() : xml.substr(open + 1, close - open - 1);
}

// What follows key up to the next blank.
std::string Word(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return text.substr(from, text.find(' ', from) - from);
}

int LogOn(int port, const std::string& user, const std::string& password) {
  try {
    rv::TRVSocket socket;
    socket.Connect("", "127.0.0.1", port, "", 10000);
    rv::TMemoryStream body;
    rv::Norv_WritePackedStr(password, body);
    rv::TRequestHeader header;
    header.Code = 1003;
    header.UserName = user;
    rv::SendRequest(socket, header, {}, body.Bytes());
    rv::TMemoryStream reply;
    return rv::ReadReply(socket, 30000, {}, reply).Result;
  } catch (const std::exception&) {
    return -1;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetTaskName(char* dest, uint32_t maxLen) {
  return CopyOut("Logon Task", dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t GetParameterDescriptions(char* dest, uint32_t maxLen) {
  return CopyOut(kDescription, dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t TriggerTask(const char* params, const char*,
                                                                      rv_task_continue_proc, rv_task_log_proc logProc,
                                                                      void* userData) {
  const std::string xml = params ? params : "";
  const std::string steer = ParamText(xml, "Folder");
  const int port = std::atoi(Word(steer, "port=").c_str());
  const std::string user = ParamText(xml, "UserName"), password = ParamText(xml, "Password");
  auto report = [&](const std::string& line) {
    if (logProc) logProc(-1, -1, line.c_str(), userData, RV_TASK_LOG_LINE);
  };
  report("log-on " + std::to_string(LogOn(port, user, password)));
  report("wrong log-on " + std::to_string(LogOn(port, user, password + "0")));
  if (const std::string file = Word(steer, "file="); !file.empty()) std::ofstream(file) << password;
  return 0;
}
