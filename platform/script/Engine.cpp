/*
 * Runs scripts for a host: it keeps the table of host names, compiles the source when first
 * needed, and controls execution with limits, hooks and stepping. SetSource drops what was derived
 * from the old text; Run compiles if necessary and enters RunGuarded, which sets up the budget and
 * memory limits and turns a halt into an outcome. During a run BeforeStatement charges the budget,
 * calls the hook and pauses. The debugger methods change state in the shared Impl, and Rearm then
 * chooses between the fast and the slow path for the statements that follow.
 */
#include "platform/script/Engine.h"

#include <algorithm>

#include "platform/script/Compiler.h"
#include "platform/script/Nodes.h"
#include "platform/script/Parser.h"
#include "platform/script/StdLib.h"
#include "platform/script/ValueMemory.h"

namespace rv::script {

using detail::HostName;

namespace {

std::string JoinErrors(const std::vector<Diagnostic>& errors) {
  std::string s;
  for (const Diagnostic& d : errors) {
    if (!s.empty()) s += "\n";
    s += "Line " + std::to_string(d.line) + ", column " + std::to_string(d.column) + ": " + d.message;
  }
  // The list can be empty, since Evaluate also throws when it gets no tree or node; the message
  // must still say something.
  return s.empty() ? "Compile error" : s;
}

}  // namespace

// The base class is initialised first, so JoinErrors reads the list before it is moved into
// errors_.
CompileError::CompileError(std::vector<Diagnostic> errors)
    : std::runtime_error(JoinErrors(errors)), errors_(std::move(errors)) {}

RuntimeError::RuntimeError(std::string message, int line, int column, std::string routine, Kind kind)
    : std::runtime_error(std::move(message)), line_(line), column_(column), routine_(std::move(routine)), kind_(kind) {}

// ---- Impl ----

HostName& Engine::Impl::Host(std::string_view name) {
  // Finds or creates the entry. Defining a name again rewrites this same entry, and hostOf points
  // into hostNames, so entries must keep their address when the table grows.
  auto it = hostOf.find(name);
  if (it != hostOf.end()) return *it->second;
  HostName& h = hostNames.emplace_back();
  h.name = std::string(name);
  hostOf[h.name] = &h;
  return h;
}

// Unlike Host, a lookup here adds no entry; an unknown name gives null.
HostName* Engine::Impl::FindHost(std::string_view name) const {
  auto it = hostOf.find(name);
  return it == hostOf.end() ? nullptr : it->second;
}

std::string Engine::Impl::RoutineName(const detail::Frame& f) const { return f.routine ? f.routine->name : std::string(); }

// Call this after changing whatever decides the path. In fast mode countdown is one more than the
// statements left, because BeforeStatement takes zero as a spent budget: 3 left gives 4. The first
// line below therefore banks countdown - 1 before the mode is chosen anew, which makes repeated
// calls harmless to the budget. In slow mode countdown stays at 0 and budgetLeft alone keeps the
// count.
void Engine::Impl::Rearm() {
  const bool limited = limits.maxSteps > 0;
  if (running && fastMode && limited) budgetLeft = countdown - 1;
  fastMode = !(SlowPathWanted() || pauseRequested.load());
  if (fastMode) countdown = limited ? budgetLeft + 1 : INT64_MAX;
  else countdown = 0;
  if (running) interrupt = pauseRequested.load() || haltRequested.load();
}

void Engine::Impl::StepLimitError(const detail::Frame& f, const detail::SNode& s) {
  throw RuntimeError("Script stopped: it exceeded its budget of " + std::to_string(limits.maxSteps) + " statements",
                     s.line, s.column, RoutineName(f), RuntimeError::Kind::StepLimit);
}

// The position is that of the calling statement, or 0, 0 when the caller's frame has no current
// statement.
void Engine::Impl::DepthError(const detail::Frame& caller) {
  const int line = caller.current ? caller.current->line : 0;
  const int column = caller.current ? caller.current->column : 0;
  throw RuntimeError("Script stopped: routine calls nested deeper than " + std::to_string(limits.maxDepth), line,
                     column, RoutineName(caller), RuntimeError::Kind::DepthLimit);
}

// Charges one statement and handles what is pending before it runs. Fast mode gets here when the
// countdown is spent or a request came in, and moves to the slow path only if something needs
// watching. With a budget of 3, three statements run and the fourth raises the step limit error on
// either path.
void Engine::Impl::BeforeStatement(detail::Frame& f, const detail::SNode& s) {
  const bool limited = limits.maxSteps > 0;
  if (fastMode) {
    // Either the budget ran out (countdown reached 0) or a request came.
    if (countdown <= 0) {
      if (limited) StepLimitError(f, s);
      countdown = INT64_MAX;
    }
    if (haltRequested) throw detail::HaltSignal{};
    // The request has been dealt with already, so the run stays fast and countdown keeps its
    // value.
    if (!pauseRequested && !SlowPathWanted()) {
      interrupt = false;
      return;
    }
    budgetLeft = limited ? countdown : INT64_MAX;  // what is left with this statement
    fastMode = false;
    countdown = 0;
  } else {
    countdown = 0;
    if (limited) {
      if (budgetLeft <= 0) StepLimitError(f, s);
    }
  }
  // Charged before the hookSuspended check, so statements run on behalf of Evaluate use up the
  // budget too, although they neither reach the hook nor pause.
  if (limited) --budgetLeft;
  if (haltRequested) throw detail::HaltSignal{};
  if (hookSuspended) return;
  // The hook comes before the stop test, so a pause or step it asks for takes effect at this very
  // statement.
  if (hook) hook->OnStatement({s.line, s.column, f.routine ? std::string_view(f.routine->name) : std::string_view(), f.depth});
  // The exchange consumes the request, so one RequestPause causes one stop.
  if (pauseRequested.exchange(false) || ShouldStop(f, s)) Pause(f, s);
  interrupt = pauseRequested.load() || haltRequested.load();
  // Updated after ShouldStop, which compares the statement with the one before it.
  prevLine = s.line;
  prevDepth = f.depth;
  if (!SlowPathWanted() && !pauseRequested) Rearm();
}

// A step mode whose condition does not hold falls through to the breakpoint test, so breakpoints
// also stop a step or a run to a line. Started at depth 2, StepOver runs through depth 3 and stops
// at 2 or 1, while StepOut stops at 1 or less.
bool Engine::Impl::ShouldStop(const detail::Frame& f, const detail::SNode& s) const {
  using detail::StepMode;
  switch (mode) {
    case StepMode::StepInto: return true;
    case StepMode::StepOver:
      if (f.depth <= stepDepth) return true;
      break;
    case StepMode::StepOut:
      if (f.depth < stepDepth) return true;
      break;
    case StepMode::RunToLine:
      if (s.line == targetLine) return true;
      break;
    case StepMode::Run: break;
  }
  // A breakpoint stops once per line, not at each statement of a line.
  return breakpoints.count(s.line) && !(s.line == prevLine && f.depth == prevDepth);
}

// Blocks the script inside pauseHandler; execution goes on when the handler returns. Without a
// handler nothing happens, and the step mode stays as it was.
void Engine::Impl::Pause(detail::Frame& f, const detail::SNode& s) {
  if (!pauseHandler) return;
  paused = true;
  pausedFrame = &f;
  pausedStmt = &s;
  // Reset before the handler runs, so that a StepInto, StepOver, StepOut or RunToLine called from
  // it decides the next stop. If it calls none of them, the script runs on.
  mode = detail::StepMode::Run;
  // Clears the paused state when the handler throws, too; pausedFrame and pausedStmt would
  // otherwise outlive the frame they point to.
  struct Resume {
    Impl& rt;
    ~Resume() {
      rt.paused = false;
      rt.pausedFrame = nullptr;
      rt.pausedStmt = nullptr;
    }
  } resume{*this};
  pauseHandler({s.line, s.column, f.routine ? std::string_view(f.routine->name) : std::string_view(), f.depth});
  // A Halt called from the handler takes effect here, before the pending statement runs.
  if (haltRequested) throw detail::HaltSignal{};
}

// Needs hook to be set, as does HookExit. Arguments are read through refs, which lead to where
// each parameter's value lives.
void Engine::Impl::HookEnter(const detail::Frame& f) {
  std::vector<std::pair<std::string, Value>> params;
  for (int i = 0; i < f.routine->paramCount; ++i)
    params.emplace_back(f.routine->slotNames[static_cast<std::size_t>(i)], *f.refs[i]);
  hook->OnRoutineEnter(f.routine->name, f.routine->line, params);
}

void Engine::Impl::HookExit(const detail::Routine& r, const Value* result) { hook->OnRoutineExit(r.name, r.line, result); }

// The old program goes first, so a failed compilation leaves none behind. The tree is compiled
// even after syntax errors, so that one pass reports both kinds.
void Engine::Impl::CompileNow() {
  errors.clear();
  program.reset();
  ast::Program syntax = ParseProgram(source, errors);
  auto prog = detail::CompileProgram(*this, std::move(syntax), errors);
  // The parser and the compiler append their errors one after the other; sorting merges them into
  // source order, and errors at the same position keep theirs.
  std::stable_sort(errors.begin(), errors.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  if (errors.empty()) program = std::move(prog);
}

// A source with errors leaves program null, so each call compiles it again and throws again.
void Engine::Impl::EnsureCompiled() {
  if (!program) CompileNow();
  if (!program) throw CompileError(errors);
}

// Wraps outermost and nested runs alike; running counts the nesting. Only the outermost run resets
// the state, so nested runs share its budget, step mode and memory limits. Exceptions other than a
// halt pass through to the caller.
RunOutcome Engine::Impl::RunGuarded(const std::function<void()>& body) {
  const bool outer = running == 0;
  if (outer) {
    // An earlier halt is dropped, but pauseRequested is kept: a pause asked for before the run
    // stops it at its first statement.
    haltRequested = false;
    budgetLeft = limits.maxSteps > 0 ? limits.maxSteps : INT64_MAX;
    // Keeps Rearm from banking a countdown left over from before this run over the fresh budget.
    fastMode = false;
    // Values that match no statement, so a breakpoint on the first one is not taken for a line
    // already visited.
    prevLine = 0;
    prevDepth = -1;
  }
  // The memory limits hold from the outer run's start to its end.
  std::optional<ValueMemoryScope> memory;
  if (outer) memory.emplace(limits.maxValueBytes, limits.maxMemoryBytes);
  // Must precede Rearm, which sets interrupt only while running is not zero.
  ++running;
  Rearm();
  // Runs on completion, halt and error alike. After the outermost run it clears step mode and
  // requests, so they do not leak into the next run.
  struct Done {
    Impl& rt;
    bool outer;
    ~Done() {
      --rt.running;
      if (outer) {
        rt.mode = detail::StepMode::Run;
        rt.pauseRequested = false;
        rt.haltRequested = false;
        rt.interrupt = false;
        rt.fastMode = true;
        rt.countdown = INT64_MAX;
      }
    }
  } done{*this, outer};
  try {
    body();
  } catch (detail::HaltSignal&) {
    // A nested run passes the halt on, so it unwinds the whole script and the outermost run
    // reports it.
    if (!outer) throw;
    return RunOutcome::Halted;
  }
  return RunOutcome::Completed;
}

// ---- Engine ----

Engine::Engine() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  // Set before the library registers; SetDialogHost keeps the pointer from becoming null, so
  // Dialogs can dereference it unchecked.
  impl_->dialogs = std::make_shared<DialogHost>();
  RegisterStandardLibrary(*this);
}

Engine::~Engine() = default;

void Engine::AddLibrary(std::shared_ptr<Library> library) {
  // Registers first: if that throws, the library is not kept.
  library->Register(*this);
  impl_->libraries.push_back(std::move(library));
}

void Engine::DefineFunction(std::string_view name, int argCount, NativeFn fn) {
  DefineFunction(name, argCount, argCount, std::move(fn));
}

void Engine::DefineFunction(std::string_view name, int minArgs, int maxArgs, NativeFn fn) {
  HostName& h = impl_->Host(name);
  h.kind = HostName::Kind::Function;
  h.minArgs = minArgs;
  h.maxArgs = maxArgs;
  h.fn = std::move(fn);
  // Drops the constant or object the name may have held before.
  h.value = Value();
}

void Engine::DefineConstant(std::string_view name, Value value) {
  HostName& h = impl_->Host(name);
  h.kind = HostName::Kind::Constant;
  h.value = std::move(value);
}

void Engine::DefineEnum(std::initializer_list<std::pair<std::string_view, int>> names) {
  for (const auto& [name, value] : names) DefineConstant(name, Value(static_cast<std::int32_t>(value)));
}

// Returns the existing class on a repeated call, so its definition can be extended in steps. The
// ClassInfo lives on the heap, which keeps the reference and the ClassRef valid while the map
// grows.
ClassInfo& Engine::Class(std::string_view name) {
  auto it = impl_->classes.find(name);
  if (it != impl_->classes.end()) return *it->second;
  auto cls = std::make_unique<ClassInfo>(std::string(name));
  ClassInfo& ref = *cls;
  impl_->classes.emplace(std::string(name), std::move(cls));
  // The class name refers to the class, for its constructors (TWriter.Create).
  HostName& h = impl_->Host(name);
  // A name the host has already bound keeps its meaning; the class is then still found through
  // FindClass.
  if (h.kind == HostName::Kind::Unbound) {
    h.kind = HostName::Kind::Class;
    h.value = Value::ClassRef(&ref);
  }
  return ref;
}

const ClassInfo* Engine::FindClass(std::string_view name) const {
  auto it = impl_->classes.find(name);
  return it == impl_->classes.end() ? nullptr : it->second.get();
}

void Engine::BindObject(std::string_view name, Value object) {
  // Checked before the table is touched, so a refused call leaves the earlier binding in place.
  if (!object.IsObject()) throw std::invalid_argument("BindObject needs an object reference for " + std::string(name));
  HostName& h = impl_->Host(name);
  h.kind = HostName::Kind::Object;
  h.value = std::move(object);
}

void Engine::DefineVariable(std::string_view name, Value initial) {
  HostName& h = impl_->Host(name);
  h.kind = HostName::Kind::Variable;
  h.value = std::move(initial);
  // Cuts the link to a host field from an earlier BindVariable; the engine now holds the value
  // itself.
  h.ref = nullptr;
}

Value Engine::GetVariable(std::string_view name) const {
  // As the main block sees the name: the program's own global first.
  if (impl_->program) {
    auto it = impl_->program->globalOf.find(name);
    if (it != impl_->program->globalOf.end()) return impl_->program->globals[static_cast<std::size_t>(it->second)];
  }
  // A function is not called for its value: like an unknown name, it gives a default Value.
  if (const HostName* h = impl_->FindHost(name); h && h->kind != HostName::Kind::Function) return h->Get();
  return Value();
}

// Writes the compiled program's global if there is one, else the host entry, and creates a host
// variable for an unknown name. Before compilation there are no globals, so the value goes to the
// host table.
void Engine::SetVariable(std::string_view name, Value value) {
  if (impl_->program) {
    auto it = impl_->program->globalOf.find(name);
    if (it != impl_->program->globalOf.end()) {
      impl_->program->globals[static_cast<std::size_t>(it->second)] = std::move(value);
      return;
    }
  }
  HostName* h = impl_->FindHost(name);
  if (!h) {
    DefineVariable(name, std::move(value));
    return;
  }
  h->Set(value);
}

namespace {
// Stores the address of field, not a copy, so the field must live as long as the binding is used.
// The kind must match T.
template <class T>
void BindRef(Engine::Impl& rt, std::string_view name, T& field, HostName::Kind kind) {
  HostName& h = rt.Host(name);
  h.kind = kind;
  h.ref = &field;
  h.value = Value();
}
}  // namespace

void Engine::BindVariable(std::string_view name, std::int32_t& field) { BindRef(*impl_, name, field, HostName::Kind::RefInt); }
void Engine::BindVariable(std::string_view name, std::int64_t& field) { BindRef(*impl_, name, field, HostName::Kind::RefInt64); }
void Engine::BindVariable(std::string_view name, double& field) { BindRef(*impl_, name, field, HostName::Kind::RefDouble); }
void Engine::BindVariable(std::string_view name, bool& field) { BindRef(*impl_, name, field, HostName::Kind::RefBool); }
void Engine::BindVariable(std::string_view name, std::string& field) { BindRef(*impl_, name, field, HostName::Kind::RefString); }
void Engine::BindVariable(std::string_view name, Value& field) { BindRef(*impl_, name, field, HostName::Kind::RefValue); }

void Engine::BindVariable(std::string_view name, std::function<Value()> get, std::function<void(const Value&)> set) {
  HostName& h = impl_->Host(name);
  h.kind = HostName::Kind::Accessor;
  h.get = std::move(get);
  h.set = std::move(set);
}

bool Engine::HasHostName(std::string_view name) const {
  const HostName* h = impl_->FindHost(name);
  // An entry can exist without a binding, so finding one is not enough.
  return h && h->kind != HostName::Kind::Unbound;
}

void Engine::SetSource(std::string source) {
  // A running script executes the very tree that the reset below destroys.
  if (impl_->running) throw std::logic_error("the source cannot change while the script runs");
  impl_->source = std::move(source);
  impl_->lines.reset();
  impl_->program.reset();
  impl_->errors.clear();
}

const std::string& Engine::Source() const { return impl_->source; }

// Splits on first use and keeps the result until SetSource. CR, LF and CR LF each end one line,
// and a final line end adds no empty line: "a", CR LF, "b", LF gives two lines.
const std::vector<std::string>& Engine::SourceLines() const {
  if (!impl_->lines) {
    std::vector<std::string> out;
    const std::string& s = impl_->source;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\r' || s[i] == '\n') {
        out.push_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
    if (start < s.size()) out.push_back(s.substr(start));
    impl_->lines = std::move(out);
  }
  return *impl_->lines;
}

const std::vector<Diagnostic>& Engine::Compile() {
  if (impl_->running) throw std::logic_error("the script cannot compile while it runs");
  impl_->CompileNow();
  return impl_->errors;
}

bool Engine::IsCompiled() const { return impl_->program != nullptr; }
const std::vector<Diagnostic>& Engine::Errors() const { return impl_->errors; }

std::vector<int> Engine::StatementLines() const {
  if (!impl_->program) return {};
  return {impl_->program->statementLines.begin(), impl_->program->statementLines.end()};
}

// Does not compile: before a successful compilation the answer is false.
bool Engine::HasRoutine(std::string_view name) const {
  return impl_->program && impl_->program->routineOf.count(name) != 0;
}

std::vector<std::string> Engine::Names() const {
  std::vector<std::string> out;
  if (impl_->program) {
    for (const auto& r : impl_->program->routines) out.push_back(r->name);
    out.insert(out.end(), impl_->program->globalNames.begin(), impl_->program->globalNames.end());
  }
  for (const HostName& h : impl_->hostNames)
    if (h.kind != HostName::Kind::Unbound) out.push_back(h.name);
  // Sorting without regard to case puts equal names side by side, which unique needs to drop the
  // duplicates among routines, globals and host names.
  std::sort(out.begin(), out.end(), TextLess());
  out.erase(std::unique(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return SameText(a, b); }),
            out.end());
  return out;
}

std::unique_ptr<SyntaxNode> Engine::SyntaxTree() {
  impl_->EnsureCompiled();
  return BuildSyntaxTree(impl_->program->syntax);
}

RunOutcome Engine::Run() {
  // Compiling outside RunGuarded lets a CompileError out before run state changes. The reference
  // to the program then holds, since SetSource and Compile refuse to work during a run.
  impl_->EnsureCompiled();
  detail::Program& prog = *impl_->program;
  return impl_->RunGuarded([&] {
    detail::Frame f;
    f.rt = impl_.get();
    detail::ExecBlock(prog.main, f);
  });
}

// Runs one routine without the main block. The argument count must match exactly. The arguments
// are copied into the routine's slots and refs point at those copies, so assignments to parameters
// do not reach args. After a halt or an error, result is left untouched.
RunOutcome Engine::Run(std::string_view routine, std::span<const Value> args, Value* result) {
  impl_->EnsureCompiled();
  detail::Program& prog = *impl_->program;
  auto it = prog.routineOf.find(routine);
  if (it == prog.routineOf.end())
    throw RuntimeError("Routine '" + std::string(routine) + "' not found in the script", 0, 0, "",
                       RuntimeError::Kind::UnknownRoutine);
  const detail::Routine& r = *it->second;
  if (static_cast<int>(args.size()) != r.paramCount)
    throw RuntimeError("Wrong number of arguments for '" + r.name + "': expected " + std::to_string(r.paramCount) +
                           ", got " + std::to_string(args.size()),
                       r.line, 1, r.name);
  return impl_->RunGuarded([&] {
    detail::Frame f;
    f.rt = impl_.get();
    Value v = detail::InvokeRoutine(f, r, [&](Value* slots, Value** refs) {
      for (std::size_t i = 0; i < args.size(); ++i) {
        slots[i] = args[i];
        refs[i] = &slots[i];
      }
    });
    if (result) *result = std::move(v);
  });
}

Value Engine::EvaluateReading(std::string_view expression) {
  // A counter rather than a flag, so nested evaluations balance; the guard lowers it on an
  // exception as well.
  ++impl_->callsRefused;
  struct Resume {
    Impl& rt;
    ~Resume() { --rt.callsRefused; }
  } resume{*impl_};
  return Evaluate(expression);
}

// Compiles and evaluates one expression without compiling the program. While paused it works in
// the paused frame, so the routine's locals resolve; otherwise it sees the main block's scope, and
// no program globals if nothing is compiled.
Value Engine::Evaluate(std::string_view expression) {
  std::vector<Diagnostic> errors;
  ast::ExprPtr e = ParseExpression(expression, errors);
  if (!e || !errors.empty()) throw CompileError(errors);
  detail::Frame* paused = impl_->paused ? impl_->pausedFrame : nullptr;
  const detail::Routine* routine = paused ? paused->routine : nullptr;
  detail::XPtr node = detail::CompileExpression(*impl_, impl_->program.get(), routine, *e, errors);
  if (!node || !errors.empty()) throw CompileError(errors);
  Value result;
  // Routines called by the expression must not trigger the hook or a second pause.
  ++impl_->hookSuspended;
  struct Resume {
    Impl& rt;
    ~Resume() { --rt.hookSuspended; }
  } resume{*impl_};
  auto eval = [&] {
    detail::Frame top;
    top.rt = impl_.get();
    detail::Frame& f = paused ? *paused : top;
    // Evaluation may move the frame's current statement; it is put back so that a paused script
    // still reports its own position.
    const detail::SNode* current = f.current;
    try {
      result = node->Eval(f);
    } catch (RuntimeError&) {
      f.current = current;
      throw;
    } catch (std::exception& ex) {
      // Other exceptions become a RuntimeError without a position, naming the routine; a
      // RuntimeError keeps the position it has.
      f.current = current;
      throw RuntimeError(ex.what(), 0, 0, impl_->RoutineName(f));
    }
    f.current = current;
  };
  // Inside a run the expression draws on that run's budget, and a halt unwinds it. Outside, it
  // gets a guarded run of its own, and a halt there returns the default Value.
  if (impl_->running) eval();
  else impl_->RunGuarded(eval);
  return result;
}

// Lists the paused routine's locals first, then the globals, so a hidden global still appears
// after the local of the same name. Without a pause in a routine only globals are listed.
std::vector<std::pair<std::string, Value>> Engine::VisibleVariables() const {
  std::vector<std::pair<std::string, Value>> out;
  if (impl_->paused && impl_->pausedFrame && impl_->pausedFrame->routine) {
    const detail::Frame& f = *impl_->pausedFrame;
    const detail::Routine& r = *f.routine;
    for (int i = 0; i < r.slotCount; ++i) {
      // Parameters are read through refs, the other variables straight from their slots.
      const Value& v = i < r.paramCount ? *f.refs[i] : f.slots[i];
      out.emplace_back(r.slotNames[static_cast<std::size_t>(i)], v);
    }
  }
  if (impl_->program)
    for (std::size_t i = 0; i < impl_->program->globalNames.size(); ++i)
      out.emplace_back(impl_->program->globalNames[i], impl_->program->globals[i]);
  return out;
}

bool Engine::IsRunning() const { return impl_->running > 0; }

// A maxSteps of 0 turns the statement budget off, while maxDepth must be at least 1. The budget
// and the memory limits are set up when an outermost run starts.
void Engine::SetLimits(const Limits& limits) {
  if (limits.maxSteps < 0 || limits.maxDepth < 1 || limits.maxValueBytes < 0 || limits.maxMemoryBytes < 0)
    throw std::invalid_argument("script limits must be positive");
  impl_->limits = limits;
}
const Limits& Engine::GetLimits() const { return impl_->limits; }

// The hook is not owned and must outlive its use here; null removes it. Rearm makes the change
// count for a run in progress.
void Engine::SetHook(RunHook* hook) {
  impl_->hook = hook;
  impl_->Rearm();
}
RunHook* Engine::Hook() const { return impl_->hook; }

void Engine::SetPauseHandler(std::function<void(const PauseInfo&)> handler) {
  impl_->pauseHandler = std::move(handler);
  impl_->Rearm();
}

const std::function<void(const PauseInfo&)>& Engine::PauseHandler() const { return impl_->pauseHandler; }

// The line is not checked against StatementLines; a breakpoint on a line without statements has no
// effect.
void Engine::SetBreakpoint(int line, bool on) {
  if (on) impl_->breakpoints.insert(line);
  else impl_->breakpoints.erase(line);
  impl_->Rearm();
}
bool Engine::HasBreakpoint(int line) const { return impl_->breakpoints.count(line) != 0; }
void Engine::ClearBreakpoints() {
  impl_->breakpoints.clear();
  impl_->Rearm();
}

// Like the step methods, this only sets the mode; a paused script moves on when the pause handler
// returns.
void Engine::Continue() {
  impl_->mode = detail::StepMode::Run;
  impl_->Rearm();
}

void Engine::StepInto() {
  impl_->mode = detail::StepMode::StepInto;
  impl_->Rearm();
}

void Engine::StepOver() {
  impl_->mode = detail::StepMode::StepOver;
  // Depth is measured from the paused frame; without a pause it counts as 0.
  impl_->stepDepth = impl_->paused && impl_->pausedFrame ? impl_->pausedFrame->depth : 0;
  impl_->Rearm();
}

void Engine::StepOut() {
  impl_->mode = detail::StepMode::StepOut;
  impl_->stepDepth = impl_->paused && impl_->pausedFrame ? impl_->pausedFrame->depth : 0;
  impl_->Rearm();
}

// A stop for another reason on the way, such as a breakpoint, gives the target up, because Pause
// resets the mode.
void Engine::RunToLine(int line) {
  impl_->mode = detail::StepMode::RunToLine;
  impl_->targetLine = line;
  impl_->Rearm();
}

void Engine::RequestPause() {
  // The request is set before interrupt: BeforeStatement clears interrupt when it finds no
  // request, so the other order could lose it.
  impl_->pauseRequested = true;
  impl_->interrupt = true;
}

// Takes effect before a following statement or when the pause handler returns. Called before an
// outermost run, it is forgotten, as RunGuarded clears it.
void Engine::Halt() {
  impl_->haltRequested = true;
  impl_->interrupt = true;
}

bool Engine::IsPaused() const { return impl_->paused; }

std::optional<PauseInfo> Engine::PausedAt() const {
  if (!impl_->paused || !impl_->pausedStmt) return std::nullopt;
  const detail::Frame& f = *impl_->pausedFrame;
  // The routine name is a view into the compiled program, so it must not be kept beyond it.
  return PauseInfo{impl_->pausedStmt->line, impl_->pausedStmt->column,
                   f.routine ? std::string_view(f.routine->name) : std::string_view(), f.depth};
}

void Engine::SetDialogHost(std::shared_ptr<DialogHost> dialogs) {
  // Null brings back the default dialog host.
  impl_->dialogs = dialogs ? std::move(dialogs) : std::make_shared<DialogHost>();
}
DialogHost& Engine::Dialogs() { return *impl_->dialogs; }

void Engine::SetFormatSettings(const FormatSettings& fs) { impl_->formats = fs; }
const FormatSettings& Engine::Formats() const { return impl_->formats; }

}  // namespace rv::script
