// The administration program's requests of TRVAdminClientPort: user
// definitions, connections, server and client variables, the server's port
// and the task requests the server answers itself.
#include "engine/clientport/AdminClientPort.h"

#include "core/codes/RequestCodes.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/protocol/TaskBodies.h"

namespace rv {

// Pattern of the calls here: SendRequest returns once a reply is in, CheckResult raises
// ERVServerError for a code outside 2000-2999, and only then is anything returned or handed over.
// A caller therefore sees 2000 as a return value, but 3048 as an exception.
int TRVAdminClientPort::DeleteUserDef(const std::string& name) {
  SendRequest(TDeleteUserDefRequest{.Name = name});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::TasksGetAvailable(std::vector<std::string>& list) {
  SendRequest(TTasksGetAvailableRequest{});
  CheckResult();
  TTasksGetAvailableReply reply;
  ReadReplyBody(reply);
  // Appends without clearing or looking for duplicates: a list of 3 names and a reply of 2 gives
  // 5, and calling twice with the same list doubles the names.
  list.insert(list.end(), reply.Names.begin(), reply.Names.end());
  return GetResultCode();
}

int TRVAdminClientPort::TasksGetRunning(std::string& taskName, std::vector<std::string>* messages) {
  // The null test decides both what the server is asked for and what is read below; the two must
  // agree, or the reader would expect fields that were not sent.
  SendRequest(TTasksGetRunningRequest{.IncludeLog = messages != nullptr});
  CheckResult();
  TTasksGetRunningReply reply;
  ReadReply([&reply, messages](TMemoryStream& stream) {
    ReadBody(stream, reply);
    // No task running: the server sends the empty name alone.
    if (messages == nullptr || reply.Task.empty()) return;
    // The first pass read the name alone to learn whether a log follows. The body is read as a
    // whole, so the second pass starts again from the name, now with the log.
    stream.SetPosition(0);
    reply.WithLog = true;
    ReadBody(stream, reply);
  });
  // Assigned after ReadReply has returned, so a reply cut short in either pass leaves both
  // taskName and messages alone.
  taskName = std::move(reply.Task);
  if (messages) messages->insert(messages->end(), reply.Log.begin(), reply.Log.end());
  return GetResultCode();
}

int TRVAdminClientPort::TasksGetInfo(const std::string& taskName, std::string& descriptions, std::string& values,
                                     std::string& schedule) {
  SendRequest(TTasksGetInfoRequest{.Task = taskName});
  CheckResult();
  TTasksGetInfoReply reply;
  ReadReplyBody(reply);
  // All three texts are decoded before the first is handed over, so the caller gets a matching set
  // or keeps the old one.
  descriptions = std::move(reply.Description);
  values = std::move(reply.Params);
  schedule = std::move(reply.Timer);
  return GetResultCode();
}

int TRVAdminClientPort::TasksChangeInfo(const std::string& taskName, const std::string& values,
                                        const std::string& schedule) {
  SendRequest(TTasksChangeInfoRequest{.Task = taskName, .Params = values, .Timer = schedule});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::TasksStart(const std::string& taskName, std::string& text) {
  SendRequest(TTasksStartRequest{.Task = taskName});
  // 2019, the task waiting behind another, lies within 2000-2999: it passes here and is returned,
  // so callers must compare the code to tell waiting from started.
  CheckResult();
  text.clear();
  return GetResultCode();
}

int TRVAdminClientPort::TasksGetLog(const std::string& logName, std::string& text) {
  SendRequest(TTasksGetLogRequest{.Task = logName});
  CheckResult();
  TTasksGetLogReply reply;
  ReadReplyBody(reply);
  // Replaces text, unlike the list calls, which append.
  text = std::move(reply.Log);
  return GetResultCode();
}

int TRVAdminClientPort::TasksClearLog(const std::string& logName) {
  SendRequest(TTasksClearLogRequest{.Task = logName});
  CheckResult();
  return GetResultCode();
}

// Nothing here waits for the task to end; the return tells only that the server answered with a
// success code.
int TRVAdminClientPort::TasksCancel(const std::string& taskName) {
  SendRequest(TTasksCancelRequest{.Task = taskName});
  CheckResult();
  return GetResultCode();
}

// The number is sent as given, without a range check. This object's own Port keeps its value, so
// later connections still use the old one until the caller sets it.
int TRVAdminClientPort::ChangeServerPort(std::int32_t port) {
  SendRequest(TChangeServerPortRequest{.Port = port});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::GetServerPort(std::int32_t& port) {
  SendRequest(TGetServerPortRequest{});
  CheckResult();
  TGetServerPortReply reply;
  ReadReplyBody(reply);
  port = reply.Port;
  return GetResultCode();
}

// The three values are the same ones Caller() puts into each request, and together they name the
// connection.
int TRVAdminClientPort::DisconnectUser(const std::string& userName, const std::string& address,
                                       const std::string& instanceID) {
  SendRequest(TDisconnectUserRequest{.UserName = userName, .Address = address, .InstanceID = instanceID});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::DisconnectOrphans() {
  SendRequest(TDisconnectOrphansRequest{});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::SetServerVar(const std::string& name, const std::string& value) {
  // The engine refuses names that would add lines to its INI files (3040).
  SendRequest(TSetServerVarRequest{.Name = name, .Value = value});
  // Refusals such as 3040 and 3053 leave here as exceptions, not as return values.
  CheckResult();
  return GetResultCode();
}

// kind comes before value here, while GetExtraClientVar takes value before kind.
int TRVAdminClientPort::SetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t kind,
                                          const std::string& value) {
  SendRequest(TSetExtraClientVarRequest{.Var = {.Section = section, .Name = name, .Kind = kind, .Value = value}});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::SetExtraClientVarBool(const std::string& section, const std::string& name, bool value) {
  // Kind 3 still travels as text, so the Boolean is spelled out.
  return SetExtraClientVar(section, name, 3, value ? "True" : "False");
}

}  // namespace rv
