// The Basic script engine: one program (functions, subroutines and a main
// block), the names the host binds for it, and the facilities that the
// tracer and the debugger build on.
//
// Calling order: register libraries, functions, classes, constants, objects
// and variables; SetSource; Compile (or let the first Run compile); Run the
// main block or a named routine as often as needed.  Names may be bound again
// between runs.  One engine is used by one thread at a time.
//
// Safety: the engine reaches no file, process or network by itself; scripts
// get only what the host registers.  Every run has a step budget, a call
// depth limit and limits on the memory its values take (SetLimits);
// exceeding any stops the run with a clear error that names it.
// A script never frees or replaces an object the host owns: assigning a
// name the host binds as a constant, object or class gives the script a
// variable of its own that hides the name from it (Compiler.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Host.h"
#include "platform/script/Lexer.h"
#include "platform/script/SyntaxTree.h"
#include "platform/script/Value.h"

namespace rv::script {

// Compiling failed; errors lists every error found, in source order.
class CompileError : public std::runtime_error {
public:
  explicit CompileError(std::vector<Diagnostic> errors);
  const std::vector<Diagnostic>& Errors() const { return errors_; }

private:
  std::vector<Diagnostic> errors_;
};

// A run stopped on an error.  line and column are those of the failing
// statement (from 1); routine is "" for the main block.
class RuntimeError : public std::runtime_error {
public:
  enum class Kind { Script, StepLimit, DepthLimit, MemoryLimit, UnknownRoutine };
  RuntimeError(std::string message, int line, int column, std::string routine, Kind kind = Kind::Script);
  int Line() const { return line_; }
  int Column() const { return column_; }
  const std::string& Routine() const { return routine_; }
  Kind ErrorKind() const { return kind_; }

private:
  int line_;
  int column_;
  std::string routine_;
  Kind kind_;
};

// What one run may use.  The defaults stop a runaway script within seconds
// to minutes; hosts set what suits their scripts.
struct Limits {
  std::int64_t maxSteps = 100'000'000;  // statements a run may execute; 0 = no limit
  int maxDepth = 200;                   // nested routine calls
  // The largest string or array one value may be, in bytes, and what the
  // values a run makes may hold in all (ValueMemory.h); 0 = no limit.
  std::int64_t maxValueBytes = std::int64_t{256} << 20;
  std::int64_t maxMemoryBytes = std::int64_t{1} << 30;
};

enum class RunOutcome { Completed, Halted };

// What the statement hook learns about the statement about to run.
struct StatementInfo {
  int line = 0;
  int column = 0;
  std::string_view routine;  // "" for the main block
  int depth = 0;             // 0 in the main block, 1 in a routine it called, ...
};

// Receives the events of a run: the tracer implements it.  Every call comes
// on the thread that runs the script.
class RunHook {
public:
  virtual ~RunHook() = default;
  virtual void OnStatement(const StatementInfo& info) = 0;
  // A script routine starts, with its parameters' names and values.
  virtual void OnRoutineEnter(std::string_view, int /*line*/,
                              const std::vector<std::pair<std::string, Value>>& /*params*/) {}
  // A routine ends; result is null for a Sub.
  virtual void OnRoutineExit(std::string_view, int /*line*/, const Value* /*result*/) {}
  // An assignment statement stored value into target (as written: "x", "Q.Total").
  virtual void OnAssign(std::string_view /*target*/, int /*line*/, const Value& /*value*/) {}
  // A statement called a procedure (script routine or host function).
  virtual void OnProcedureCall(std::string_view /*name*/, int /*line*/) {}
};

// What the debugger sees while a run is paused.
struct PauseInfo {
  int line = 0;
  int column = 0;
  std::string_view routine;
  int depth = 0;
};

class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- registration ----
  // The library's Register runs at once; the engine keeps it alive.
  void AddLibrary(std::shared_ptr<Library> library);
  // A global function with a fixed number of arguments or a range of them
  // (maxArgs kAnyCount: any number from minArgs).  A later definition of the
  // same name replaces an earlier one, the standard functions included.
  void DefineFunction(std::string_view name, int argCount, NativeFn fn);
  void DefineFunction(std::string_view name, int minArgs, int maxArgs, NativeFn fn);
  void DefineConstant(std::string_view name, Value value);
  // Every name of an enumeration as a constant with its ordinal value.
  void DefineEnum(std::initializer_list<std::pair<std::string_view, int>> names);
  // A class by name, made on first use; the reference stays valid for the
  // life of the engine.  Register its members on it.
  ClassInfo& Class(std::string_view name);
  const ClassInfo* FindClass(std::string_view name) const;
  // A named object (a host object reference or Nothing); scripts read it and
  // call its members; assigning the name makes a script variable instead.
  void BindObject(std::string_view name, Value object);
  // A variable the engine keeps; scripts read and assign it.
  void DefineVariable(std::string_view name, Value initial = Value());
  // A variable as the main block sees it: the program's global of that name,
  // else the host's (Empty when there is neither).  SetVariable sets the same
  // one, defining an engine-kept variable when the name is new.
  Value GetVariable(std::string_view name) const;
  void SetVariable(std::string_view name, Value value);
  // Variables bound by reference to a field of the host: scripts read and
  // assign the field itself (converted to its type on assignment).  The
  // field must outlive the engine or be bound again.
  void BindVariable(std::string_view name, std::int32_t& field);
  void BindVariable(std::string_view name, std::int64_t& field);
  void BindVariable(std::string_view name, double& field);
  void BindVariable(std::string_view name, bool& field);
  void BindVariable(std::string_view name, std::string& field);
  void BindVariable(std::string_view name, Value& field);
  void BindVariable(std::string_view name, std::function<Value()> get, std::function<void(const Value&)> set);
  // True when the host has bound the name (function, constant, object, ...).
  bool HasHostName(std::string_view name) const;

  // ---- program ----
  void SetSource(std::string source);
  const std::string& Source() const;
  // The source split at CR LF, CR or LF (line n is element n - 1).
  const std::vector<std::string>& SourceLines() const;
  // Compiles the source; answers every error (empty when it compiled).  A
  // failed compile leaves no program, so Run compiles again.
  const std::vector<Diagnostic>& Compile();
  bool IsCompiled() const;
  const std::vector<Diagnostic>& Errors() const;
  // The lines (from 1) that hold a statement, ascending.
  std::vector<int> StatementLines() const;
  bool HasRoutine(std::string_view name) const;
  // Every name a script can use here, sorted ignoring case (for completion
  // lists in an editor): the program's routines and globals, then what the
  // host bound.
  std::vector<std::string> Names() const;
  // The parsed program as a tree of named nodes (SyntaxTree.h); compiles first.
  std::unique_ptr<SyntaxNode> SyntaxTree();

  // ---- running ----
  // Runs the main block; compiles first when needed (throwing CompileError).
  // A run-time error throws RuntimeError; the script's global variables keep
  // their values between runs of one compiled program.
  RunOutcome Run();
  // Runs a routine by name with the given arguments; a Function's result
  // goes to result when given.  An unknown routine is a RuntimeError.
  RunOutcome Run(std::string_view routine, std::span<const Value> args = {}, Value* result = nullptr);
  // Evaluates an expression: in the scope of the paused statement while the
  // run is paused, else in the scope of the main block.  Unknown names are
  // errors; the statement hook and the debugger do not see what it runs.
  Value Evaluate(std::string_view expression);
  // Evaluates like Evaluate but refuses every call of a script routine, a
  // host function, a method or a constructor (a RuntimeError), so that only
  // variables, constants, property reads and operators are worked out.  For
  // values shown without the user asking for a run (an editor's hints): a
  // name under the mouse must not write files or open dialogs.
  Value EvaluateReading(std::string_view expression);
  // The variables visible where the run is paused (locals, then globals).
  std::vector<std::pair<std::string, Value>> VisibleVariables() const;
  bool IsRunning() const;

  void SetLimits(const Limits& limits);
  const Limits& GetLimits() const;

  // ---- hooks and debugging ----
  void SetHook(RunHook* hook);  // not owned; nullptr removes it
  RunHook* Hook() const;
  // Called with the run paused at a statement (a breakpoint, a step, a pause
  // request).  Inside it the host may Evaluate, look at VisibleVariables and
  // choose how to go on (Continue, StepInto, StepOver, StepOut, RunToLine,
  // Halt); when it chooses nothing, the run continues.
  void SetPauseHandler(std::function<void(const PauseInfo&)> handler);
  // The handler set last (empty when none), so that a debugger can put back
  // what was there before it.
  const std::function<void(const PauseInfo&)>& PauseHandler() const;
  void SetBreakpoint(int line, bool on);
  bool HasBreakpoint(int line) const;
  void ClearBreakpoints();
  void Continue();
  void StepInto();   // stop at the next statement, in a called routine too
  void StepOver();   // stop at the next statement of this routine or its callers
  void StepOut();    // stop once the current routine has returned
  void RunToLine(int line);
  // Pauses (or halts) the run at its next statement; callable from any thread.
  void RequestPause();
  void Halt();
  bool IsPaused() const;
  std::optional<PauseInfo> PausedAt() const;

  // ---- dialogs and formats ----
  void SetDialogHost(std::shared_ptr<DialogHost> dialogs);  // nullptr: the silent default
  DialogHost& Dialogs();
  void SetFormatSettings(const FormatSettings& fs);
  const FormatSettings& Formats() const;

  struct Impl;  // the run state, for the engine's own units (Exec.h)

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rv::script
