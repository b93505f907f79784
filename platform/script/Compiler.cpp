/*
 * Turns the parsed Basic tree into executable nodes, resolving names to local slots, global cells,
 * routines or host bindings. A whole program is compiled in two stages: its names are declared
 * first, then its bodies are built, so a body can use a routine or global that appears later. A
 * single expression can also be compiled against an existing program. A fault abandons one
 * statement, is recorded as a diagnostic and lets the rest go on. The nodes keep pointers to the
 * program's routines and global cells, so the program must outlive them and its globals must not
 * be resized.
 */
#include "platform/script/Compiler.h"

#include "platform/script/Nodes.h"

namespace rv::script::detail {

namespace {

using ast::Expr;
using ast::Stmt;

// Thrown by Fail to unwind out of a half-built node; unique_ptr frees the pieces. Block and
// Expression catch it and keep the diagnostic.
struct CompileFault {
  Diagnostic diag;
};

// Serves one compilation. A null cur_ means code outside any routine, and the lookups accept a
// null prog_ so that an expression can be compiled without a program.
class Compiler {
public:
  Compiler(Engine::Impl& rt, Program* prog, std::vector<Diagnostic>& errors)
      : rt_(rt), prog_(prog), errors_(errors) {}

  // The order matters. Globals skip names that are routines, and locals skip names that are
  // globals, so each declaration step needs the one before it to be complete.
  void Program() {
    DeclareRoutines();
    DeclareGlobals();
    for (std::size_t i = 0; i < prog_->syntax.routines.size(); ++i) {
      Routine* r = routineAt_[i];
      // A routine that was rejected while being declared has a null entry; its body is neither
      // scanned nor compiled.
      if (!r) continue;
      DeclareLocals(*r, prog_->syntax.routines[i].body);
    }
    for (std::size_t i = 0; i < prog_->syntax.routines.size(); ++i) {
      Routine* r = routineAt_[i];
      if (!r) continue;
      cur_ = r;
      r->body = Block(prog_->syntax.routines[i].body);
    }
    // With no current routine, names in the main block resolve to globals, and 'Exit Sub' and
    // 'Exit Function' are refused.
    cur_ = nullptr;
    prog_->main = Block(prog_->syntax.main);
  }

  // Compiles one expression as if it stood in the given routine, or in the main block when that is
  // null. Here an unknown name is an error, and a fault gives null plus one diagnostic.
  XPtr Expression(const Routine* routine, const Expr& e) {
    cur_ = routine;
    strict_ = true;
    try {
      return Compile(e);
    } catch (CompileFault& f) {
      errors_.push_back(f.diag);
      return nullptr;
    }
  }

private:
  [[noreturn]] void Fail(const Expr& at, std::string msg) { throw CompileFault{{at.line, at.column, std::move(msg)}}; }
  [[noreturn]] void Fail(int line, int column, std::string msg) { throw CompileFault{{line, column, std::move(msg)}}; }
  static std::string Q(std::string_view s) { return "'" + std::string(s) + "'"; }

  // ---- declarations ----

  void DeclareRoutines() {
    // Every pass through this loop adds exactly one entry to routineAt_, null for a rejected
    // routine, so its indexes stay in step with the parsed routines.
    for (const ast::Routine& ar : prog_->syntax.routines) {
      if (ar.name.empty()) {  // its header did not parse; that error is reported
        routineAt_.push_back(nullptr);
        continue;
      }
      // The first definition keeps the name; a later one is reported and dropped.
      if (prog_->routineOf.count(ar.name)) {
        errors_.push_back({ar.line, ar.column, "Routine " + Q(ar.name) + " is already defined"});
        routineAt_.push_back(nullptr);
        continue;
      }
      auto r = std::make_unique<Routine>();
      r->name = ar.name;
      r->isFunction = ar.isFunction;
      r->line = ar.line;
      for (const ast::Param& p : ar.params) {
        // A Function's own name is refused as a parameter because that name is needed for its
        // result slot.
        if (r->slotOf.count(p.name) || (ar.isFunction && SameText(p.name, ar.name))) {
          errors_.push_back({p.line, p.column, "Parameter " + Q(p.name) + " is declared twice"});
          continue;
        }
        // Parameters take the first slots, in order, so byRef can be indexed by slot. For Function
        // F(a, b), a is slot 0, b is slot 1 and the result F is slot 2, with paramCount 2.
        AddSlot(*r, p.name);
        r->byRef.push_back(p.byRef);
      }
      r->paramCount = static_cast<int>(r->byRef.size());
      if (ar.isFunction) r->resultSlot = AddSlot(*r, ar.name);
      // The map holds a raw pointer; it stays valid while the routines vector grows because each
      // Routine is a separate heap object.
      prog_->routineOf[r->name] = r.get();
      routineAt_.push_back(r.get());
      prog_->routines.push_back(std::move(r));
    }
  }

  // Callers first check that the name is new: a second slot for the same name would take over its
  // map entry.
  static int AddSlot(Routine& r, const std::string& name) {
    const int slot = r.slotCount++;
    r.slotNames.push_back(name);
    r.slotOf[name] = slot;
    return slot;
  }

  // A host variable the script assigns through.  Assigning any other host
  // name (a constant, an object, a class, a function) makes a script
  // variable of that name that hides it from the script; the host's own
  // object is never replaced.
  bool HostAssignable(const std::string& name) const {
    // An entry of kind Unbound counts as no host name, so assigning to such a name still declares
    // a script variable.
    const HostName* h = rt_.FindHost(name);
    return h && h->kind != HostName::Kind::Unbound && h->Assignable();
  }

  // The index of a global is its position in globalNames; declaring a name again changes nothing.
  void AddGlobal(const std::string& name) {
    if (prog_->globalOf.count(name)) return;
    prog_->globalOf[name] = static_cast<int>(prog_->globalNames.size());
    prog_->globalNames.push_back(name);
  }

  // Calls visit(stmt) for every statement of the block, nested ones too.
  template <class F>
  static void Walk(const ast::Block& block, F&& visit) {
    // Visits a statement before its nested blocks. Lists that a kind of statement does not use are
    // simply empty, so no switch on the kind is needed.
    for (const ast::StmtPtr& s : block) {
      visit(*s);
      for (const ast::Block& b : s->blocks) Walk(b, visit);
      Walk(s->elseBlock, visit);
      Walk(s->body, visit);
      for (const ast::CaseClause& c : s->cases) Walk(c.body, visit);
    }
  }

  // The plain name a statement assigns (x = ..., For x = ..., For Each x), if any.
  static const std::string* AssignedName(const Stmt& s) {
    // Assigning to an element or a member, as in a(1) = 2 or o.x = 2, declares nothing.
    if ((s.kind == Stmt::Kind::Assign || s.kind == Stmt::Kind::For || s.kind == Stmt::Kind::ForEach) &&
        s.target && s.target->kind == Expr::Kind::Name)
      return &s.target->name;
    return nullptr;
  }

  void DeclareGlobals() {
    // Dim names go first and without further checks, so a Dim anywhere in the block declares its
    // name, even one the host or a routine also has.
    Walk(prog_->syntax.main, [&](const Stmt& s) {
      if (s.kind == Stmt::Kind::Dim)
        for (const ast::DimItem& d : s.dims) AddGlobal(d.name);
    });
    // Names that are only assigned become globals too, unless the host accepts the assignment or a
    // routine owns the name; Target deals with those later.
    Walk(prog_->syntax.main, [&](const Stmt& s) {
      const std::string* n = AssignedName(s);
      if (n && !prog_->globalOf.count(*n) && !HostAssignable(*n) && !prog_->routineOf.count(*n)) AddGlobal(*n);
    });
    // Sized once, when all names are known: global nodes point straight at these elements, and a
    // later resize could leave them dangling.
    prog_->globals.resize(prog_->globalNames.size());
  }

  void DeclareLocals(Routine& r, const ast::Block& body) {
    // Parameters and the Function's result already have slots, so a Dim of such a name adds none.
    Walk(body, [&](const Stmt& s) {
      if (s.kind == Stmt::Kind::Dim)
        for (const ast::DimItem& d : s.dims)
          if (!r.slotOf.count(d.name)) AddSlot(r, d.name);
    });
    // If the main block declares n, then n = 2 inside a Sub stores to that global; a name assigned
    // only inside the Sub becomes its local.
    Walk(body, [&](const Stmt& s) {
      const std::string* n = AssignedName(s);
      if (n && !r.slotOf.count(*n) && !prog_->globalOf.count(*n) && !HostAssignable(*n) && !prog_->routineOf.count(*n))
        AddSlot(r, *n);
    });
  }

  // ---- names ----

  XPtr Local(int slot) const {
    // The slot is compared with paramCount first because byRef has entries for parameters only;
    // the result slot and the locals lie beyond its end.
    if (slot < cur_->paramCount && cur_->byRef[static_cast<std::size_t>(slot)]) {
      auto n = std::make_unique<RefParamX>();
      n->slot = slot;
      return n;
    }
    auto n = std::make_unique<LocalX>();
    n->slot = slot;
    return n;
  }

  // A variable of the script (local or global), or null.
  XPtr Variable(const std::string& name) const {
    // Locals are looked up before globals, so a parameter or local hides a global of the same
    // name.
    if (cur_) {
      auto it = cur_->slotOf.find(name);
      if (it != cur_->slotOf.end()) return Local(it->second);
    }
    if (prog_) {
      auto it = prog_->globalOf.find(name);
      if (it != prog_->globalOf.end()) {
        auto n = std::make_unique<GlobalX>();
        n->cell = &prog_->globals[static_cast<std::size_t>(it->second)];
        return n;
      }
    }
    return nullptr;
  }

  const Routine* FindRoutine(const std::string& name) const {
    if (!prog_) return nullptr;
    auto it = prog_->routineOf.find(name);
    return it == prog_->routineOf.end() ? nullptr : it->second;
  }

  template <class N>
  N* Positioned(std::unique_ptr<N>& n, const Expr& at) {
    n->line = at.line;
    n->column = at.column;
    return n.get();
  }

  XPtr CallRoutine(const Routine& r, const std::vector<ast::ExprPtr>& args, const Expr& at) {
    // Script routines have no optional arguments; the count must match exactly.
    if (static_cast<int>(args.size()) != r.paramCount)
      Fail(at, "Wrong number of arguments for " + Q(r.name) + ": expected " + std::to_string(r.paramCount) +
                   ", got " + std::to_string(args.size()));
    auto n = std::make_unique<CallRoutineX>();
    Positioned(n, at);
    // Only the routine's address is stored, so a call may be compiled before the callee has a
    // body, as in recursion or a call to a later routine.
    n->routine = &r;
    for (const ast::ExprPtr& a : args) {
      XPtr x = Compile(*a);
      // Only a plain variable is passed by reference; anything else (an
      // expression, an array element, a property) goes as a copy.
      const bool plain = a->kind == Expr::Kind::Name && !a->parenthesized && x->IsVariable();
      // Runs parallel to args. For a variable x, f(x) gives false, while f((x)), f(x + 1) and
      // f(a(1)) give true.
      n->byValue.push_back(!plain || a->parenthesized);
      n->args.push_back(std::move(x));
    }
    return n;
  }

  XPtr CallNative(HostName& h, const std::vector<ast::ExprPtr>& args, const Expr& at) {
    const int count = static_cast<int>(args.size());
    // The message follows the limits: "expected 2" for a fixed count, "at least 1" when there is
    // no upper limit, "1 to 3" for a range.
    if (count < h.minArgs || (h.maxArgs != kAnyCount && count > h.maxArgs))
      Fail(at, "Wrong number of arguments for " + Q(h.name) + ": expected " +
                   (h.minArgs == h.maxArgs ? std::to_string(h.minArgs)
                    : h.maxArgs == kAnyCount ? "at least " + std::to_string(h.minArgs)
                                             : std::to_string(h.minArgs) + " to " + std::to_string(h.maxArgs)) +
                   ", got " + std::to_string(count));
    auto n = std::make_unique<CallNativeX>();
    Positioned(n, at);
    n->host = &h;
    for (const ast::ExprPtr& a : args) n->args.push_back(Compile(*a));
    return n;
  }

  XPtr Index(XPtr base, const std::vector<ast::ExprPtr>& args, const Expr& at) {
    auto n = std::make_unique<IndexX>();
    Positioned(n, at);
    n->base = std::move(base);
    for (const ast::ExprPtr& a : args) n->args.push_back(Compile(*a));
    return n;
  }

  XPtr HostRef(HostName& h, const Expr& at) {
    auto n = std::make_unique<HostX>();
    Positioned(n, at);
    n->host = &h;
    return n;
  }

  // A name read in an expression.
  XPtr Read(const Expr& e) {
    // Variables come first, so inside a Function its bare name reads the result so far instead of
    // calling it again.
    if (XPtr v = Variable(e.name)) return v;
    // A Function named without arguments is called with none, which fails here if it declares
    // parameters.
    if (const Routine* r = FindRoutine(e.name); r && r->isFunction) return CallRoutine(*r, {}, e);
    if (HostName* h = rt_.FindHost(e.name); h && h->kind != HostName::Kind::Unbound) {
      if (h->kind == HostName::Kind::Function) return CallNative(*h, {}, e);
      return HostRef(*h, e);
    }
    // Functions have been handled above, so a routine found here is a Sub; it is tested after the
    // host, whose bound name of the same spelling wins.
    if (FindRoutine(e.name)) Fail(e, "Sub " + Q(e.name) + " has no value");
    if (strict_) Fail(e, "Unknown name " + Q(e.name));
    // In a program an unknown name is no compile error: the node refers to the host entry of that
    // name.
    return HostRef(rt_.Host(e.name), e);
  }

  // name(args) in an expression or a statement.
  XPtr CallByName(const Expr& callee, const std::vector<ast::ExprPtr>& args, const Expr& at, bool statement) {
    // The test for the current Function must precede the variable lookup: its name also owns the
    // result slot, so F(n - 1) would otherwise index the result.
    const std::string& name = callee.name;
    // Inside a Function, its own name with arguments is a recursive call.
    if (cur_ && cur_->isFunction && SameText(name, cur_->name)) return CallRoutine(*cur_, args, at);
    // A variable followed by arguments is an indexed read; as a statement of its own it has no
    // meaning and is refused.
    if (XPtr v = Variable(name)) {
      if (statement) Fail(at, Q(name) + " is not a Sub or Function");
      return Index(std::move(v), args, at);
    }
    if (const Routine* r = FindRoutine(name)) {
      if (!statement && !r->isFunction) Fail(at, "Sub " + Q(name) + " has no value");
      return CallRoutine(*r, args, at);
    }
    if (HostName* h = rt_.FindHost(name); h && h->kind != HostName::Kind::Unbound) {
      if (h->kind == HostName::Kind::Function) return CallNative(*h, args, at);
      if (statement) Fail(at, Q(name) + " is not a Sub or Function");
      return Index(HostRef(*h, callee), args, at);
    }
    // Unlike a bare name in Read, an unknown name with arguments fails even when strict_ is off.
    Fail(at, std::string(statement ? "Unknown Sub or Function " : "Unknown function ") + Q(name));
  }

  XPtr Member(const Expr& m, const std::vector<ast::ExprPtr>* args, bool brackets) {
    auto n = std::make_unique<MemberX>();
    Positioned(n, m);
    n->object = Compile(*m.a);
    n->name = m.name;
    if (m.a->kind == Expr::Kind::Name) n->objectName = m.a->name;
    // A null args means that no argument list was written; an empty list still sets hasArgs, so
    // o.f and o.f() stay distinct.
    if (args) {
      n->hasArgs = true;
      n->brackets = brackets;
      for (const ast::ExprPtr& a : *args) n->args.push_back(Compile(*a));
    }
    return n;
  }

  // ---- expressions ----

  XPtr Compile(const Expr& e) {
    switch (e.kind) {
      case Expr::Kind::Literal: {
        auto n = std::make_unique<ConstX>();
        Positioned(n, e);
        n->v = e.literal;
        return n;
      }
      case Expr::Kind::Name: return Read(e);
      case Expr::Kind::Member: return Member(e, nullptr, false);
      case Expr::Kind::Call:
        // The callee's form decides: a name may be a call or an index, a member takes the
        // arguments into its own node, and anything else, as in f(1)(2), indexes the value it
        // yields.
        if (e.a->kind == Expr::Kind::Name) return CallByName(*e.a, e.args, e, false);
        if (e.a->kind == Expr::Kind::Member) return Member(*e.a, &e.args, e.brackets);
        return Index(Compile(*e.a), e.args, e);
      case Expr::Kind::Unary: {
        auto n = std::make_unique<UnaryX>();
        Positioned(n, e);
        n->op = e.op;
        n->a = Compile(*e.a);
        return n;
      }
      case Expr::Kind::Binary: return Binary(e);
    }
    Fail(e, "Unsupported expression");
  }

  template <class N>
  XPtr Pair(const Expr& e) {
    auto n = std::make_unique<N>();
    Positioned(n, e);
    n->a = Compile(*e.a);
    n->b = Compile(*e.b);
    return n;
  }
  template <class N>
  XPtr OpPair(const Expr& e) {
    auto n = std::make_unique<N>();
    Positioned(n, e);
    n->op = e.op;
    n->a = Compile(*e.a);
    n->b = Compile(*e.b);
    return n;
  }

  // A plain local of the routine (not a ByRef parameter), read in place by
  // operator nodes; -1 for anything else.
  int LocalSlot(const Expr& e) const {
    if (e.kind != Expr::Kind::Name || !cur_) return -1;
    auto it = cur_->slotOf.find(e.name);
    if (it == cur_->slotOf.end()) return -1;
    const int slot = it->second;
    if (slot < cur_->paramCount && cur_->byRef[static_cast<std::size_t>(slot)]) return -1;
    return slot;
  }

  // A global of the program that the name means here, or null.
  const Value* GlobalCell(const Expr& e) const {
    // The slot check keeps a local from being mistaken for the global it hides. A ByRef parameter,
    // refused by LocalSlot, also stops here and so becomes an ordinary node.
    if (e.kind != Expr::Kind::Name || !prog_ || (cur_ && cur_->slotOf.count(e.name))) return nullptr;
    auto it = prog_->globalOf.find(e.name);
    return it == prog_->globalOf.end() ? nullptr : &prog_->globals[static_cast<std::size_t>(it->second)];
  }

  // Builds an operator node whose operands are read in place when they are
  // plain variables.  The left one only when the right side cannot change it
  // meanwhile (calls no script routine); set(n) fills in the rest.
  template <template <class, class> class N, class Set>
  XPtr WithOperands(const Expr& e, Set&& set) {
    // In the main block, x + F(1) with F a script Function compiles x as a node, while x + y reads
    // both globals in place. The right operand needs no such test.
    const bool leftInPlace = !CallsRoutine(*e.b);
    const int leftSlot = leftInPlace ? LocalSlot(*e.a) : -1;
    const Value* leftCell = leftInPlace && leftSlot < 0 ? GlobalCell(*e.a) : nullptr;
    const int rightSlot = LocalSlot(*e.b);
    const Value* rightCell = rightSlot < 0 ? GlobalCell(*e.b) : nullptr;
    auto finish = [&](auto n) -> XPtr {
      Positioned(n, e);
      using Node = typename decltype(n)::element_type;
      // The operand type decides at compile time which field exists. Only a node operand compiles
      // its subtree; a slot or cell was already found above.
      if constexpr (requires { n->a.slot; }) n->a.slot = leftSlot;
      else if constexpr (requires { n->a.cell; }) n->a.cell = leftCell;
      else n->a.node = Compile(*e.a);
      if constexpr (requires { n->b.slot; }) n->b.slot = rightSlot;
      else if constexpr (requires { n->b.cell; }) n->b.cell = rightCell;
      else n->b.node = Compile(*e.b);
      set(static_cast<Node&>(*n));
      return n;
    };
    // Turns the run-time findings into template arguments: three operand forms on each side give
    // nine possible node types.
    auto right = [&](auto leftTag) -> XPtr {
      using L = decltype(leftTag);
      if (rightSlot >= 0) return finish(std::make_unique<N<L, LocalOperand>>());
      if (rightCell) return finish(std::make_unique<N<L, GlobalOperand>>());
      return finish(std::make_unique<N<L, NodeOperand>>());
    };
    if (leftSlot >= 0) return right(LocalOperand{});
    if (leftCell) return right(GlobalOperand{});
    return right(NodeOperand{});
  }

  // a op k with k an Integer literal, for + - * \ Mod.
  template <Tok Op>
  XPtr ArithConst(const Expr& e) {
    // A literal on the right cannot change the left operand, so no check for routine calls is
    // needed before reading it in place.
    if (const int slot = LocalSlot(*e.a); slot >= 0) {
      auto n = std::make_unique<ArithConstX<Op, LocalOperand>>();
      Positioned(n, e);
      n->a.slot = slot;
      n->k = e.b->literal;
      return n;
    }
    if (const Value* cell = GlobalCell(*e.a)) {
      auto n = std::make_unique<ArithConstX<Op, GlobalOperand>>();
      Positioned(n, e);
      n->a.cell = cell;
      n->k = e.b->literal;
      return n;
    }
    auto n = std::make_unique<ArithConstX<Op>>();
    Positioned(n, e);
    n->a.node = Compile(*e.a);
    n->k = e.b->literal;
    return n;
  }

  // Fixes the operator of ArithX, leaving the two operand parameters that WithOperands expects of
  // its template.
  template <Tok Op>
  struct ArithOf {
    template <class A, class B>
    using Node = ArithX<Op, A, B>;
  };

  template <Tok Op>
  XPtr Arith(const Expr& e) {
    return WithOperands<ArithOf<Op>::template Node>(e, [](auto&) {});
  }

  XPtr Binary(const Expr& e) {
    // Only a literal on the right qualifies: x + 1 takes the short form, while 1 + x and x + 1.5
    // go through the general one. Operators without such a form, like / and ^, fall through as
    // well.
    if (e.b->kind == Expr::Kind::Literal && e.b->literal.Kind() == VarKind::Integer) {
      switch (e.op) {
        case Tok::Plus: return ArithConst<Tok::Plus>(e);
        case Tok::Minus: return ArithConst<Tok::Minus>(e);
        case Tok::Star: return ArithConst<Tok::Star>(e);
        case Tok::Backslash: return ArithConst<Tok::Backslash>(e);
        case Tok::Mod: return ArithConst<Tok::Mod>(e);
        default: break;
      }
    }
    switch (e.op) {
      case Tok::Plus: return Arith<Tok::Plus>(e);
      case Tok::Minus: return Arith<Tok::Minus>(e);
      case Tok::Star: return Arith<Tok::Star>(e);
      case Tok::Slash: return Arith<Tok::Slash>(e);
      case Tok::Backslash: return Arith<Tok::Backslash>(e);
      case Tok::Mod: return Arith<Tok::Mod>(e);
      case Tok::Caret: return Arith<Tok::Caret>(e);
      case Tok::Amp: return Pair<ConcatX>(e);
      case Tok::Is: return Pair<IsX>(e);
      case Tok::And:
      case Tok::Or:
      case Tok::Xor: return OpPair<LogicX>(e);
      default: return WithOperands<CompareX>(e, [&](auto& n) { n.op = e.op; });
    }
  }

  // ---- statements ----

  SBlock Block(const ast::Block& block) {
    SBlock out;
    for (const ast::StmtPtr& s : block) {
      // Caught per statement, so one run can report several errors. A fault inside a loop body
      // loses only that inner statement, but a fault in an If condition drops the whole If, before
      // its blocks are compiled.
      try {
        SPtr n = Statement(*s);
        // A Dim without arrays yields no node, so its line does not enter statementLines.
        if (n) {
          n->line = s->line;
          n->column = s->column;
          prog_->statementLines.insert(s->line);
          out.push_back(std::move(n));
        }
      } catch (CompileFault& f) {
        errors_.push_back(f.diag);
      }
    }
    return out;
  }

  // The target of an assignment.
  XPtr Target(const Expr& t) {
    switch (t.kind) {
      case Expr::Kind::Name: {
        // Inside a Function its own name is found here as the result slot, so F = 3 sets the
        // result; other routine names fail on the next line.
        if (XPtr v = Variable(t.name)) return v;
        if (FindRoutine(t.name)) Fail(t, "Cannot assign to routine " + Q(t.name));
        HostName* h = rt_.FindHost(t.name);
        if (h && !h->Assignable()) Fail(t, "Cannot assign to " + Q(t.name) + ": the host binds it read-only");
        if (h && h->kind != HostName::Kind::Unbound) return HostRef(*h, t);
        Fail(t, "Unknown name " + Q(t.name));  // only in an evaluation
      }
      case Expr::Kind::Member: return Member(t, nullptr, false);
      case Expr::Kind::Call:
        if (t.a->kind == Expr::Kind::Member) return Member(*t.a, &t.args, t.brackets);
        if (t.a->kind == Expr::Kind::Name) {
          XPtr x = CallByName(*t.a, t.args, t, false);
          // CallByName may have produced a real call, which has no place to store to; only an
          // indexed element is accepted.
          if (!dynamic_cast<IndexX*>(x.get())) Fail(t, "Cannot assign to a call of " + Q(t.a->name));
          return x;
        }
        return Index(Compile(*t.a), t.args, t);
      default: Fail(t, "Cannot assign to this expression");
    }
  }

  // Rebuilds the target's text without its arguments: a.Items[2].Name gives "a.Items[].Name".
  static std::string TargetText(const Expr& t) {
    switch (t.kind) {
      case Expr::Kind::Name: return t.name;
      case Expr::Kind::Member: return TargetText(*t.a) + "." + t.name;
      case Expr::Kind::Call: return TargetText(*t.a) + (t.brackets ? "[]" : "()");
      default: return "?";
    }
  }

  // Works on the syntax tree, before anything is compiled. A bare name can count as a call,
  // because Read calls a Function that is named without arguments.
  bool CallsRoutine(const Expr& e) const {
    if ((e.kind == Expr::Kind::Name) && FindRoutine(e.name) && !Variable(e.name)) return true;
    if (e.a && CallsRoutine(*e.a)) return true;
    if (e.b && CallsRoutine(*e.b)) return true;
    for (const ast::ExprPtr& a : e.args)
      if (CallsRoutine(*a)) return true;
    return false;
  }

  SPtr Assign(const Stmt& s) {
    const Expr& t = *s.target;
    const Expr& v = *s.value;
    // s = s & x & y on a plain variable appends in place, unless a part may
    // call a routine that changes s meanwhile.
    if (t.kind == Expr::Kind::Name) {
      std::vector<const Expr*> parts;
      // In s & x & y, grouped as (s & x) & y, the walk down the left side collects y, then x, and
      // stops at s. For s = x & s it stops at x, so the ordinary store below is used.
      const Expr* p = &v;
      while (p->kind == Expr::Kind::Binary && p->op == Tok::Amp) {
        parts.push_back(p->b.get());
        p = p->a.get();
      }
      bool safe = !parts.empty() && p->kind == Expr::Kind::Name && SameText(p->name, t.name);
      for (const Expr* part : parts) safe = safe && !CallsRoutine(*part);
      if (safe) {
        XPtr target = Target(t);
        if (target->IsVariable()) {
          auto n = std::make_unique<AppendS>();
          n->target = std::move(target);
          // The parts were collected last to first, so they are walked backwards to append x
          // before y.
          for (auto it = parts.rbegin(); it != parts.rend(); ++it) n->additions.push_back(Compile(**it));
          n->targetText = t.name;
          return n;
        }
      }
    }
    XPtr target = Target(t);
    // Plain locals and globals get a store with a direct slot or cell. ByRef parameters, host
    // names, members and elements take the general AssignS.
    auto* local = dynamic_cast<LocalX*>(target.get());
    auto* global = dynamic_cast<GlobalX*>(target.get());
    if (local || global) {
      auto n = std::make_unique<StoreLocalS>();
      // Exactly one of slot and cell is filled in, so despite its name StoreLocalS also serves
      // globals.
      if (local) n->slot = local->slot;
      else n->cell = global->cell;
      n->target = std::move(target);
      n->value = Compile(v);
      n->targetText = t.name;
      return n;
    }
    auto n = std::make_unique<AssignS>();
    n->target = std::move(target);
    n->value = Compile(v);
    n->targetText = TargetText(t);
    return n;
  }

  SPtr CallStatement(const Stmt& s) {
    const Expr& e = *s.target;
    auto n = std::make_unique<CallS>();
    n->name = TargetText(e);
    // Accepts a name or a member, each with or without arguments. Other forms, such as a(1)(2),
    // are refused.
    if (e.kind == Expr::Kind::Name) {
      n->call = CallByName(e, {}, e, true);
    } else if (e.kind == Expr::Kind::Call && e.a->kind == Expr::Kind::Name) {
      n->call = CallByName(*e.a, e.args, e, true);
      // Replaces the text with brackets, "Foo()", by the bare callee name.
      n->name = e.a->name;
    } else if (e.kind == Expr::Kind::Call && e.a->kind == Expr::Kind::Member) {
      n->call = Member(*e.a, &e.args, e.brackets);
      n->name = TargetText(*e.a);
    } else if (e.kind == Expr::Kind::Member) {
      n->call = Member(e, nullptr, false);
    } else {
      Fail(e, "Expected a statement");
    }
    return n;
  }

  SPtr Statement(const Stmt& s) {
    switch (s.kind) {
      case Stmt::Kind::Assign: return Assign(s);
      case Stmt::Kind::Call: return CallStatement(s);
      case Stmt::Kind::Dim: {
        auto n = std::make_unique<DimS>();
        for (const ast::DimItem& d : s.dims) {
          // A scalar needs no work here, since its slot or global was reserved before the bodies
          // were compiled.
          if (!d.isArray) continue;
          DimS::Item item;
          // A temporary name expression lets Target resolve the array like an assigned name and
          // report errors at the item's own position.
          ast::Expr name;
          name.kind = Expr::Kind::Name;
          name.name = d.name;
          name.line = d.line;
          name.column = d.column;
          item.target = Target(name);
          for (const ast::ExprPtr& b : d.bounds) item.bounds.push_back(Compile(*b));
          n->arrays.push_back(std::move(item));
        }
        if (n->arrays.empty()) return nullptr;  // nothing to do at run time
        return n;
      }
      case Stmt::Kind::If: {
        auto n = std::make_unique<IfS>();
        for (const ast::ExprPtr& c : s.conds) n->conds.push_back(Compile(*c));
        for (const ast::Block& b : s.blocks) n->blocks.push_back(Block(b));
        n->elseBlock = Block(s.elseBlock);
        return n;
      }
      case Stmt::Kind::For: {
        auto n = std::make_unique<ForS>();
        n->var = Target(*s.target);
        n->start = Compile(*s.value);
        n->limit = Compile(*s.limit);
        // Stays null when the loop has no Step.
        if (s.step) n->step = Compile(*s.step);
        // Block catches the faults of its own statements, so a bad statement in the body cannot
        // skip the matching decrement.
        ++forDepth_;
        n->body = Block(s.body);
        --forDepth_;
        return n;
      }
      case Stmt::Kind::ForEach: {
        auto n = std::make_unique<ForEachS>();
        n->var = Target(*s.target);
        n->collection = Compile(*s.value);
        ++forDepth_;
        n->body = Block(s.body);
        --forDepth_;
        return n;
      }
      case Stmt::Kind::While:
      case Stmt::Kind::Do: {
        auto n = std::make_unique<LoopS>();
        // A loop without a condition, Do ... Loop, leaves cond null.
        if (!s.conds.empty() && s.conds[0]) n->cond = Compile(*s.conds[0]);
        n->preTest = s.preTest;
        n->until = s.until;
        n->isWhileWend = s.kind == Stmt::Kind::While;
        // While ... Wend does not count as a Do loop, so 'Exit Do' inside it is accepted only if a
        // Do encloses it.
        if (!n->isWhileWend) ++doDepth_;
        n->body = Block(s.body);
        if (!n->isWhileWend) --doDepth_;
        return n;
      }
      case Stmt::Kind::Select: {
        auto n = std::make_unique<SelectS>();
        n->selector = Compile(*s.selector);
        for (const ast::CaseClause& c : s.cases) {
          SelectS::Clause clause;
          clause.isElse = c.isElse;
          for (const ast::CaseItem& item : c.items) {
            // The second expression may be absent, and stays null then.
            SelectS::Item it{item.kind, item.op, Compile(*item.a), item.b ? Compile(*item.b) : nullptr};
            clause.items.push_back(std::move(it));
          }
          clause.body = Block(c.body);
          n->clauses.push_back(std::move(clause));
        }
        return n;
      }
      case Stmt::Kind::Exit: {
        auto n = std::make_unique<ExitS>();
        switch (s.exitWhat) {
          case Tok::For:
            // Counts all enclosing For loops, not just the innermost loop, so 'Exit For' within a
            // Do inside a For is allowed.
            if (forDepth_ == 0) Fail(s.line, s.column, "'Exit For' outside a 'For' loop");
            n->flow = Flow::ExitFor;
            break;
          case Tok::Do:
            if (doDepth_ == 0) Fail(s.line, s.column, "'Exit Do' outside a 'Do' loop");
            n->flow = Flow::ExitDo;
            break;
          case Tok::Function:
            // A null cur_ is the main block, where there is no routine to leave.
            if (!cur_ || !cur_->isFunction) Fail(s.line, s.column, "'Exit Function' outside a Function");
            n->flow = Flow::ExitRoutine;
            break;
          default:
            if (!cur_ || cur_->isFunction) Fail(s.line, s.column, "'Exit Sub' outside a Sub");
            n->flow = Flow::ExitRoutine;
            break;
        }
        return n;
      }
    }
    return nullptr;
  }

  Engine::Impl& rt_;
  detail::Program* prog_;
  std::vector<Diagnostic>& errors_;
  // One entry per parsed routine, in source order; null where the declaration was rejected. The
  // Program owns the objects.
  std::vector<Routine*> routineAt_;
  const Routine* cur_ = nullptr;
  bool strict_ = false;
  // Nesting depth at the statement being compiled; both counters are back at zero after each body.
  int forDepth_ = 0;
  int doDepth_ = 0;
};

}  // namespace

// The program comes back even when errors were found, without the faulty statements, so the caller
// must look at the error list. The syntax tree moves into it and lives as long as it does.
std::unique_ptr<Program> CompileProgram(Engine::Impl& rt, ast::Program syntax, std::vector<Diagnostic>& errors) {
  auto prog = std::make_unique<Program>();
  prog->syntax = std::move(syntax);
  Compiler(rt, prog.get(), errors).Program();
  return prog;
}

// Appends to errors and returns null on a fault. The result may point at the program's global
// cells and routines, so the program must outlive it.
XPtr CompileExpression(Engine::Impl& rt, Program* program, const Routine* routine, const ast::Expr& expr,
                       std::vector<Diagnostic>& errors) {
  return Compiler(rt, program, errors).Expression(routine, expr);
}

}  // namespace rv::script::detail
