/*
 * Turns the interpreter's run events into a text log grouped by source line. Each hook method
 * first flushes a procedure call still held back, then adds its own event, if it has one, through
 * Add, which looks up the source text and hands both to TTraceLines. The collected lines can then
 * be listed or written to a file. Events arrive only once SetScripter has attached the tracer to
 * an engine.
 */
#include "sheets/calc/ScriptTracer.h"

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {

int TTraceLines::AddEvent(int lineNo, const std::string& sourceText, const std::string& event) {
  if (!lines_.empty() && lines_.back()->LineNo == lineNo) {
    lines_.back()->Events.push_back(event);
    return -1;
  }
  auto line = std::make_unique<TTraceLine>();
  line->LineNo = lineNo;
  line->SourceText = sourceText;
  line->Events.push_back(event);
  lines_.push_back(std::move(line));
  return Count() - 1;
}

void TTraceLines::ToStrings(std::vector<std::string>& list) const {
  for (const auto& line : lines_) {
    list.push_back(std::to_string(line->LineNo) + ". " + line->SourceText);
    for (const std::string& event : line->Events) list.push_back("\t" + event);
  }
}

void TTraceLines::SaveToFile(const std::string& fileName) const {
  std::vector<std::string> list;
  ToStrings(list);
  std::string bytes;
  for (const std::string& line : list) {
    bytes += line;
    bytes += "\r\n";
  }
  WriteFileAtomic(fileName, bytes);
}

std::string TraceValueText(const script::Value& value) {
  using script::VarKind;
  const char* type = "";
  switch (value.Kind()) {
    case VarKind::Empty: type = "Empty"; break;
    // Null and objects return at once, before ToString is asked for a text.
    case VarKind::Null: return "Null:";
    case VarKind::Integer: type = "Integer"; break;
    case VarKind::Int64: type = "Int64"; break;
    case VarKind::Double: type = "Double"; break;
    case VarKind::Date: type = "Date"; break;
    case VarKind::String: type = "String"; break;
    case VarKind::Boolean: type = "Boolean"; break;
    case VarKind::Array: type = "Array"; break;
    case VarKind::Object: return "Dispatch:";
  }
  try {
    return std::string(type) + ":" + value.ToString();
  } catch (const std::exception&) {
    return "????";
  }
}

// The engine must still exist here; TRVInternalCalculator declares engine_ before tracer_, so
// there the tracer is destroyed first.
TScriptTracer::~TScriptTracer() { SetScripter(nullptr); }

void TScriptTracer::SetScripter(script::Engine* engine) {
  // Another hook may have been set on the engine since; that one stays in place.
  if (engine_ && engine_->Hook() == this) engine_->SetHook(nullptr);
  engine_ = engine;
  if (engine_) engine_->SetHook(this);
}

std::string TScriptTracer::SourceText(int line) const {
  if (!engine_) return "???";
  const auto& lines = engine_->SourceLines();
  if (line < 1 || line > static_cast<int>(lines.size())) return "???";
  return lines[static_cast<std::size_t>(line - 1)];
}

void TScriptTracer::Add(int line, const std::string& event) { lines_.AddEvent(line - 1, SourceText(line), event); }

void TScriptTracer::Flush() {
  if (pendingProc_.empty()) return;
  const std::string name = std::move(pendingProc_);
  // A moved-from string has no guaranteed content, and an empty name is the mark that no call
  // waits.
  pendingProc_.clear();
  Add(pendingLine_, "Procedure " + name);
}

// The interpreter has no value stack to dump: where a trace of a stack
// machine shows the stack, the value concerned (assigned, passed or
// returned) stands in its place.

void TScriptTracer::OnStatement(const script::StatementInfo&) { Flush(); }

void TScriptTracer::OnRoutineEnter(std::string_view name, int line,
                                   const std::vector<std::pair<std::string, script::Value>>& params) {
  Flush();
  Add(line, "Subroutine Started: " + std::string(name));
  for (const auto& [param, value] : params)
    Add(line, (param.empty() ? std::string("Param: ") : "Param: " + param + " = ") + TraceValueText(value));
}

void TScriptTracer::OnRoutineExit(std::string_view name, int line, const script::Value* result) {
  Flush();
  if (result) Add(line, "Function \"" + std::string(name) + "\" returned " + TraceValueText(*result));
}

void TScriptTracer::OnAssign(std::string_view target, int line, const script::Value& value) {
  Flush();
  Add(line, std::string(target) + " = " + TraceValueText(value));
}

// The call is only stored; the next event or an outside Flush logs it, under the line kept here
// and not under that event's line.
void TScriptTracer::OnProcedureCall(std::string_view name, int line) {
  Flush();
  pendingProc_ = std::string(name);
  pendingLine_ = line;
}

}  // namespace rv
