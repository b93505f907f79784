// Inside the engine: the executable tree that the compiler builds, the host
// name table, call frames and the run state.  Not for hosts: Engine.h is the
// interface.
//
// Every name is resolved when the program compiles: a local becomes a slot
// of its routine's frame, a global a slot of the program, a host name a
// pointer to its entry in the host table (entries never move; binding a name
// again changes the entry in place).  Running is a walk over nodes that each
// know what they stand for.
#pragma once

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/Engine.h"

namespace rv::script::detail {

struct Frame;
struct Routine;

// One name the host bound (or that a script reads before the host binds it).
struct HostName {
  enum class Kind {
    Unbound, Constant, Variable, Object, Class, Function,
    RefInt, RefInt64, RefDouble, RefBool, RefString, RefValue, Accessor,
  };
  std::string name;
  Kind kind = Kind::Unbound;
  Value value;  // Constant, Variable, Object, Class
  void* ref = nullptr;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  int minArgs = 0, maxArgs = 0;  // Function
  NativeFn fn;

  Value Get() const;
  void Set(const Value& v);
  bool Assignable() const { return kind != Kind::Constant && kind != Kind::Object && kind != Kind::Class && kind != Kind::Function; }
};

enum class Flow : std::uint8_t { Normal, ExitFor, ExitDo, ExitRoutine };

struct Node {
  int line = 0, column = 0;
  virtual ~Node() = default;
};

struct XNode : Node {
  virtual Value Eval(Frame& f) const = 0;
  // The storage of an addressable variable (locals, globals, engine-kept
  // variables, array elements), else null.
  virtual Value* Ref(Frame&) const { return nullptr; }
  virtual void Store(Frame& f, const Value& v) const;
  // A plain variable whose storage Ref gives (what ByRef passes).
  virtual bool IsVariable() const { return false; }
};
using XPtr = std::unique_ptr<XNode>;

struct SNode : Node {
  virtual Flow Exec(Frame& f) const = 0;
};
using SPtr = std::unique_ptr<SNode>;
using SBlock = std::vector<SPtr>;

struct Routine {
  std::string name;
  bool isFunction = false;
  int line = 0;
  int paramCount = 0;
  std::vector<bool> byRef;       // per parameter
  int resultSlot = -1;           // functions
  int slotCount = 0;
  std::vector<std::string> slotNames;
  std::unordered_map<std::string, int, TextHash, TextEqual> slotOf;
  SBlock body;
};

struct Program {
  ast::Program syntax;
  std::vector<std::unique_ptr<Routine>> routines;
  std::unordered_map<std::string, Routine*, TextHash, TextEqual> routineOf;
  std::vector<std::string> globalNames;
  std::unordered_map<std::string, int, TextHash, TextEqual> globalOf;
  std::vector<Value> globals;
  SBlock main;
  std::set<int> statementLines;
};

// A stack in chunks that never move, so frames may point into it.  Pushes
// and pops pair up like calls and returns.
template <class T>
class ChunkStack {
public:
  T* Push(std::size_t n) {
    if (n == 0) return nullptr;
    if (chunks_.empty()) chunks_.push_back(Chunk(std::max<std::size_t>(n, 1024)));
    while (chunks_[current_].size - chunks_[current_].used < n) {
      ++current_;
      if (current_ == chunks_.size()) chunks_.push_back(Chunk(std::max<std::size_t>(n, 1024)));
      else if (chunks_[current_].size < n) chunks_[current_] = Chunk(n);
    }
    Chunk& c = chunks_[current_];
    T* p = c.data.get() + c.used;
    c.used += n;
    return p;
  }
  void Pop(std::size_t n) {
    if (n == 0) return;
    Chunk& c = chunks_[current_];
    for (std::size_t i = c.used - n; i < c.used; ++i) c.data[i] = T();
    c.used -= n;
    if (c.used == 0 && current_ > 0) --current_;
  }

private:
  struct Chunk {
    explicit Chunk(std::size_t n) : data(new T[n]()), size(n) {}
    std::unique_ptr<T[]> data;
    std::size_t size = 0, used = 0;
  };
  std::vector<Chunk> chunks_;
  std::size_t current_ = 0;
};

struct Frame {
  Engine::Impl* rt = nullptr;
  Value* slots = nullptr;
  Value** refs = nullptr;
  const Routine* routine = nullptr;  // null in the main block
  Frame* caller = nullptr;
  int depth = 0;
  const SNode* current = nullptr;
};

// Not derived from std::exception, so that nothing on the way converts it.
struct HaltSignal {};

enum class StepMode { Run, StepInto, StepOver, StepOut, RunToLine };

Flow ExecBlock(const SBlock& block, Frame& f);

}  // namespace rv::script::detail

namespace rv::script {

struct Engine::Impl {
  Engine* self = nullptr;
  // host names
  std::deque<detail::HostName> hostNames;
  std::unordered_map<std::string, detail::HostName*, TextHash, TextEqual> hostOf;
  std::map<std::string, std::unique_ptr<ClassInfo>, TextLess> classes;
  std::vector<std::shared_ptr<Library>> libraries;
  // program
  std::string source;
  mutable std::optional<std::vector<std::string>> lines;
  std::unique_ptr<detail::Program> program;
  std::vector<Diagnostic> errors;
  // run state
  detail::ChunkStack<Value> stack;
  detail::ChunkStack<Value*> refStack;
  int running = 0;
  Limits limits;
  bool fastMode = true;
  std::int64_t countdown = INT64_MAX;   // statements until the slow path runs
  std::int64_t budgetLeft = INT64_MAX;  // statements left (exact in slow mode)
  std::atomic<bool> interrupt{false};
  std::atomic<bool> pauseRequested{false};
  std::atomic<bool> haltRequested{false};
  RunHook* hook = nullptr;
  int hookSuspended = 0;
  int callsRefused = 0;  // above 0 while EvaluateReading runs
  // debugger
  std::function<void(const PauseInfo&)> pauseHandler;
  std::set<int> breakpoints;
  detail::StepMode mode = detail::StepMode::Run;
  int stepDepth = 0;
  int targetLine = 0;
  bool paused = false;
  detail::Frame* pausedFrame = nullptr;
  const detail::SNode* pausedStmt = nullptr;
  int prevLine = 0;
  int prevDepth = -1;
  // dialogs and formats
  std::shared_ptr<DialogHost> dialogs;
  FormatSettings formats;

  detail::HostName& Host(std::string_view name);  // made Unbound when new
  detail::HostName* FindHost(std::string_view name) const;
  // A pause handler alone needs no per-statement check: a run stops only for
  // a breakpoint, a step or a pause request, and each of those is seen here
  // or through interrupt.
  bool SlowPathWanted() const { return hook || !breakpoints.empty() || mode != detail::StepMode::Run; }
  void Rearm();
  void BeforeStatement(detail::Frame& f, const detail::SNode& s);
  void Pause(detail::Frame& f, const detail::SNode& s);
  bool ShouldStop(const detail::Frame& f, const detail::SNode& s) const;
  [[noreturn]] void StepLimitError(const detail::Frame& f, const detail::SNode& s);
  [[noreturn]] void DepthError(const detail::Frame& caller);
  void HookEnter(const detail::Frame& f);
  void HookExit(const detail::Routine& r, const Value* result);
  void CompileNow();
  void EnsureCompiled();
  RunOutcome RunGuarded(const std::function<void()>& body);
  std::string RoutineName(const detail::Frame& f) const;
};

}  // namespace rv::script
