// The recorder of script runs in debug and trace mode: which routines
// started, which values were passed, assigned and returned, line by line.
// It listens to the interpreter's run hook; the trace window (a view) shows
// what it recorded, and the CSV importer saves it to a text file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Engine.h"

namespace rv {

struct TTraceLine {
  int LineNo = -1;  // source line, from 0
  std::string SourceText;
  std::vector<std::string> Events;
};

class TTraceLines {
public:
  // Appends the event to the last trace line when it has the same LineNo
  // (answering -1), else starts a new trace line (answering its index).
  int AddEvent(int lineNo, const std::string& sourceText, const std::string& event);
  const TTraceLine& GetLine(int index) const { return *lines_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(lines_.size()); }
  void Clear() { lines_.clear(); }
  // Per trace line: LineNo + ". " + SourceText, then each event after a TAB.
  void ToStrings(std::vector<std::string>& list) const;
  // Those lines, each ended by CR LF, written atomically.
  void SaveToFile(const std::string& fileName) const;

private:
  std::vector<std::unique_ptr<TTraceLine>> lines_;
};

// The text of a value in a trace: its type name, a colon and its text
// ("Integer:1", "String:abc", "Empty:"); "????" when it has no text.
std::string TraceValueText(const script::Value& value);

class TScriptTracer : public script::RunHook {
public:
  TScriptTracer() = default;
  ~TScriptTracer() override;
  TScriptTracer(const TScriptTracer&) = delete;
  TScriptTracer& operator=(const TScriptTracer&) = delete;

  // Leaves the engine it listened to (if any) and listens to engine
  // (nullptr: to none).
  void SetScripter(script::Engine* engine);
  script::Engine* Scripter() const { return engine_; }
  TTraceLines& Lines() { return lines_; }
  const TTraceLines& Lines() const { return lines_; }
  // Logs a procedure call still waiting for its next event (a run that
  // ended right after it).
  void Flush();

  void OnStatement(const script::StatementInfo& info) override;
  void OnRoutineEnter(std::string_view name, int line,
                      const std::vector<std::pair<std::string, script::Value>>& params) override;
  void OnRoutineExit(std::string_view name, int line, const script::Value* result) override;
  void OnAssign(std::string_view target, int line, const script::Value& value) override;
  void OnProcedureCall(std::string_view name, int line) override;

private:
  // line is the engine's (from 1); trace lines count from 0.
  void Add(int line, const std::string& event);
  std::string SourceText(int line) const;

  script::Engine* engine_ = nullptr;
  TTraceLines lines_;
  std::string pendingProc_;
  int pendingLine_ = 0;
};

}  // namespace rv
