// A host for the tests of task plug-ins: records every report of a run and
// answers "go on" until it has been asked a given number of times.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tasklib/TaskLibrary.h"

namespace rv::test {

struct TTaskReport {
  std::int32_t Pos, Max;
  std::string Msg;
  std::uint8_t Kind;
};

class TTestTaskHost {
public:
  std::vector<TTaskReport> Reports;
  int ContinueCalls = 0;
  int StopAfter = -1;  // answer "stop" from this call on (-1: never)
  std::string StopAtReport;  // answer "stop" once a report starting with this came ("": never)

  std::int32_t Run(const TTaskLibrary& plugin, const std::string& params, const std::string& prefs) {
    return plugin.TriggerTask(params, prefs, &TTestTaskHost::OnContinue, &TTestTaskHost::OnLog, this);
  }

  // The messages of the reports whose Kind is exactly kind.
  std::vector<std::string> Lines(std::uint8_t kind) const {
    std::vector<std::string> lines;
    for (const TTaskReport& r : Reports)
      if (r.Kind == kind) lines.push_back(r.Msg);
    return lines;
  }
  bool Has(std::uint8_t kind, const std::string& msg) const {
    return std::any_of(Reports.begin(), Reports.end(),
                       [&](const TTaskReport& r) { return r.Kind == kind && r.Msg == msg; });
  }
  // Whether any report holds text.
  bool Mentions(const std::string& text) const {
    return std::any_of(Reports.begin(), Reports.end(),
                       [&](const TTaskReport& r) { return r.Msg.find(text) != std::string::npos; });
  }
  std::string Dump() const {
    std::string all;
    for (const TTaskReport& r : Reports)
      all += std::to_string(r.Kind) + " " + std::to_string(r.Pos) + "/" + std::to_string(r.Max) + " " + r.Msg + "\n";
    return all;
  }

private:
  static void OnContinue(std::uint8_t* flag, void* self) {
    auto* host = static_cast<TTestTaskHost*>(self);
    if (host->StopAfter >= 0 && host->ContinueCalls >= host->StopAfter) *flag = 0;
    if (!host->StopAtReport.empty() &&
        std::any_of(host->Reports.begin(), host->Reports.end(),
                    [&](const TTaskReport& r) { return r.Msg.rfind(host->StopAtReport, 0) == 0; }))
      *flag = 0;
    ++host->ContinueCalls;
  }
  static void OnLog(std::int32_t pos, std::int32_t max, const char* msg, void* self, std::uint8_t kind) {
    static_cast<TTestTaskHost*>(self)->Reports.push_back({pos, max, msg ? msg : "", kind});
  }
};

}  // namespace rv::test
