// The bodies of the requests the server answers itself (BodyFields.h tells
// how a body is described): its port and its task plug-ins, named by the
// task's name.  Stopping, starting and rebooting the system (1040, 1041,
// 1071) carry no body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/protocol/CommonBodies.h"

namespace rv {

// ---- 1100: the server's port ----------------------------------------------------

using TGetServerPortRequest = TEmptyRequest<REQUEST_GET_SERVERPORT>;

struct TGetServerPortReply {
  std::int32_t Port = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.I32("Port", Port);
  }
};

// The port a server is asked to move to; the landed server reads its port
// at start-up only and refuses the request.
struct TChangeServerPortRequest {
  static constexpr std::uint16_t Code = REQUEST_CHANGE_SERVERPORT;
  std::int32_t Port = 0;
  template <class TIo>
  void Fields(TIo& io) {
    io.I32("Port", Port);
  }
};

// ---- 1089, 1090: the tasks there are and the one running ---------------------------

using TTasksGetAvailableRequest = TEmptyRequest<REQUEST_TASKS_GETAVAILABLE>;

struct TTasksGetAvailableReply {
  std::vector<std::string> Names{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordTexts("Names", Names);
  }
};

struct TTasksGetRunningRequest {
  static constexpr std::uint16_t Code = REQUEST_TASKS_GETRUNNING;
  bool IncludeLog = false;
  template <class TIo>
  void Fields(TIo& io) {
    io.Bool("IncludeLog", IncludeLog);
  }
};

// The running task's name, empty when none runs; its log lines when asked.
struct TTasksGetRunningReply {
  std::string Task{};
  bool WithLog = false;  // the request asked for the log and a task runs
  std::vector<std::string> Log{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Task", Task);
    if (WithLog) io.WordTexts("Log", Log);
  }
};

// ---- 1091-1096: one task ------------------------------------------------------------

// 1091, 1093-1096: the task's name ("Server Log" names the server's own log
// for 1094 and 1095).
template <std::uint16_t TCode>
struct TTaskRequest {
  static constexpr std::uint16_t Code = TCode;
  std::string Task{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Task", Task);
  }
};

using TTasksGetInfoRequest = TTaskRequest<REQUEST_TASKS_GETINFO>;
using TTasksStartRequest = TTaskRequest<REQUEST_TASKS_START>;
using TTasksGetLogRequest = TTaskRequest<REQUEST_TASKS_GETLOG>;
using TTasksClearLogRequest = TTaskRequest<REQUEST_TASKS_CLEARLOG>;
using TTasksCancelRequest = TTaskRequest<REQUEST_TASKS_CANCEL>;

// The parameter description, the stored values (secret ones empty) and the
// schedule, each as XML.
struct TTasksGetInfoReply {
  std::string Description{}, Params{}, Timer{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Description", Description);
    io.WordText("Params", Params);
    io.WordText("Timer", Timer);
  }
};

// New parameter values (an empty secret one keeps the stored value) and
// schedule, as XML.
struct TTasksChangeInfoRequest {
  static constexpr std::uint16_t Code = REQUEST_TASKS_CHANGEINFO;
  std::string Task{}, Params{}, Timer{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Task", Task);
    io.WordText("Params", Params);
    io.WordText("Timer", Timer);
  }
};

struct TTasksGetLogReply {
  std::string Log{};
  template <class TIo>
  void Fields(TIo& io) {
    io.WordText("Log", Log);
  }
};

}  // namespace rv
