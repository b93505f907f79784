/*
 * Runs the script's executable nodes: ExecBlock steps through statements, whose Exec evaluates
 * expression nodes with Eval and writes results through Store or the address given by Ref. Control
 * leaves a block as a Flow value, which passes outward until a matching loop or the routine call
 * takes it. Failures start as faults without a position, and ExecBlock turns them into
 * RuntimeError with the line, column and routine. Nodes hold the compiled program, while running
 * state is in the Frame and the engine behind f.rt: step countdown, hook, formats and the switch
 * that refuses calls.
 */
#include "platform/script/Nodes.h"

#include <new>

#include "platform/script/Convert.h"
#include "platform/script/ValueMemory.h"

namespace rv::script::detail {

namespace {

[[noreturn]] void Fault(std::string message) { throw ScriptFault(std::move(message)); }

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

// The callers evaluate their arguments first, so side effects of the arguments have happened even
// when the count is refused. kAnyCount as max means no upper limit.
void CheckCount(std::string_view what, std::string_view name, int min, int max, std::size_t n) {
  const int count = static_cast<int>(n);
  if (count < min || (max != kAnyCount && count > max)) {
    std::string expected = min == max ? std::to_string(min)
                           : max == kAnyCount ? "at least " + std::to_string(min)
                                              : std::to_string(min) + " to " + std::to_string(max);
    Fault("Wrong number of arguments for " + std::string(what) + Quoted(name) + ": expected " + expected +
          ", got " + std::to_string(count));
  }
}

// The arguments of one native call, on the native stack for the usual few.
class ArgBuffer {
public:
  ArgBuffer(Frame& f, const std::vector<XPtr>& args) : n_(args.size()) {
    // The heap vector gets its full size before Data() is taken, so the pointer stays valid while
    // the arguments are evaluated from left to right. Six arguments stay inline, seven go to the
    // heap.
    if (n_ > kInline) heap_.resize(n_);
    Value* out = Data();
    for (std::size_t i = 0; i < n_; ++i) out[i] = args[i]->Eval(f);
  }
  Value* Data() { return n_ > kInline ? heap_.data() : inline_; }
  std::span<Value> Span() { return {Data(), n_}; }
  std::size_t Size() const { return n_; }

private:
  static constexpr std::size_t kInline = 6;
  std::size_t n_;
  Value inline_[kInline];
  std::vector<Value> heap_;
};

// Turns subscripts into a position in the flat items, with the last subscript varying fastest.
// Bounds are inclusive and start at 0: with upper bounds (2, 3), subscripts (1, 2) give 1 and then
// 1 * 4 + 2 = 6. An upper bound of -1 marks an empty dimension, where every subscript is out of
// range.
std::size_t ElementIndex(const ArrBuf& a, const Value* idx, std::size_t n) {
  if (n != a.upper.size())
    Fault("Wrong number of subscripts: the array has " + std::to_string(a.upper.size()) + " dimension(s)");
  std::size_t pos = 0;
  for (std::size_t d = 0; d < n; ++d) {
    const std::int64_t i = idx[d].ToInt64();
    if (i < 0 || i > a.upper[d])
      Fault("Subscript out of range: index " + std::to_string(i) + ", upper bound " + std::to_string(a.upper[d]));
    pos = pos * (static_cast<std::size_t>(a.upper[d]) + 1) + static_cast<std::size_t>(i);
  }
  return pos;
}

Value IndexValue(const Value& v, std::span<Value> idx) {
  if (!v.IsArray()) Fault(std::string("Type mismatch: a value of type ") + v.TypeName() + " cannot be indexed");
  const ArrBuf& a = *v.RawArray();
  return a.items[ElementIndex(a, idx.data(), idx.size())];
}

bool HookOn(const Engine::Impl& rt) { return rt.hook && rt.hookSuspended == 0; }

// Counts one step of a loop whose body is empty, so that such a loop still
// meets the step budget and a halt request.
inline void LoopTick(Frame& f, const SNode& s) {
  Engine::Impl& rt = *f.rt;
  if (--rt.countdown <= 0 || rt.interrupt.load(std::memory_order_relaxed)) rt.BeforeStatement(f, s);
}

}  // namespace

// Runs statements in order and stops at the first Flow that is not Normal, handing it to the
// caller. The budget and halt check stands inside the try, so a fault raised there is also
// reported at the statement about to run.
Flow ExecBlock(const SBlock& block, Frame& f) {
  Engine::Impl& rt = *f.rt;
  for (const SPtr& s : block) {
    f.current = s.get();
    try {
      if (--rt.countdown <= 0 || rt.interrupt.load(std::memory_order_relaxed)) rt.BeforeStatement(f, *s);
      const Flow flow = s->Exec(f);
      if (flow != Flow::Normal) return flow;
    } catch (RuntimeError&) {
      // Already positioned by an inner block or routine. Passing it on unchanged keeps the
      // innermost line instead of that of the enclosing loop or call.
      throw;
    } catch (MemoryLimitFault& e) {
      throw RuntimeError(e.what(), s->line, s->column, rt.RoutineName(f), RuntimeError::Kind::MemoryLimit);
    } catch (ScriptFault& e) {
      throw RuntimeError(e.what(), s->line, s->column, rt.RoutineName(f));
    } catch (std::bad_alloc&) {
      throw RuntimeError("Out of memory", s->line, s->column, rt.RoutineName(f));
    } catch (std::exception& e) {
      // A host handler refused: its message becomes the script's error.
      throw RuntimeError(e.what(), s->line, s->column, rt.RoutineName(f));
    }
  }
  return Flow::Normal;
}

// ---- host names ----

Value HostName::Get() const {
  // The Ref kinds read through the host's pointer each time, so a change made by the host shows at
  // the next read. The pointed-to variable must therefore outlive the binding.
  switch (kind) {
    case Kind::Unbound: return Value();
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Object:
    case Kind::Class: return value;
    case Kind::Function: Fault(Quoted(name) + " is a function");
    case Kind::RefInt: return Value(*static_cast<std::int32_t*>(ref));
    case Kind::RefInt64: return Value(*static_cast<std::int64_t*>(ref));
    case Kind::RefDouble: return Value(*static_cast<double*>(ref));
    case Kind::RefBool: return Value(*static_cast<bool*>(ref));
    case Kind::RefString: return Value(*static_cast<std::string*>(ref));
    case Kind::RefValue: return *static_cast<Value*>(ref);
    case Kind::Accessor: return get ? get() : Value();
  }
  return Value();
}

void HostName::Set(const Value& v) {
  switch (kind) {
    case Kind::Unbound:
      // The first assignment turns an unbound name into a variable. From then on HostX::Ref gives
      // its address, which in-place append and ByRef passing rely on.
      kind = Kind::Variable;
      value = v;
      return;
    case Kind::Variable: value = v; return;
    case Kind::RefInt: *static_cast<std::int32_t*>(ref) = v.ToInt(); return;
    case Kind::RefInt64: *static_cast<std::int64_t*>(ref) = v.ToInt64(); return;
    case Kind::RefDouble: *static_cast<double*>(ref) = v.ToDouble(); return;
    case Kind::RefBool: *static_cast<bool*>(ref) = v.ToBool(); return;
    // Null is stored as an empty string and is not passed to ToString.
    case Kind::RefString: *static_cast<std::string*>(ref) = v.IsNull() ? std::string() : v.ToString(); return;
    case Kind::RefValue: *static_cast<Value*>(ref) = v; return;
    case Kind::Accessor:
      if (!set) Fault(Quoted(name) + " is read-only");
      set(v);
      return;
    default: Fault("Cannot assign to " + Quoted(name));
  }
}

void XNode::Store(Frame&, const Value&) const { Fault("Cannot assign to this expression"); }

void HostX::Store(Frame& f, const Value& v) const {
  // String to string needs no conversion, so it skips Set. Other values go through Set, which
  // converts them or refuses.
  if (host->kind == HostName::Kind::RefString && v.IsString()) {
    *static_cast<std::string*>(host->ref) = v.RawString();
    return;
  }
  (void)f;
  host->Set(v);
}

// ---- calls ----

namespace {

// A reading evaluation (Engine::EvaluateReading) stops before anything runs.
void RefuseCallWhenReading(const Frame& f, const std::string& name) {
  // Callers check this before they evaluate arguments or run the callee, so a refused call leaves
  // no effects of its own.
  if (f.rt->callsRefused) Fault("Calls are not evaluated here: " + Quoted(name));
}

}  // namespace

Value CallRoutineX::Eval(Frame& f) const {
  RefuseCallWhenReading(f, routine->name);
  // Arguments are evaluated in the caller's frame f, while slots and refs belong to the new call.
  // args and byValue must hold an entry for each parameter.
  return InvokeRoutine(f, *routine, [&](Value* slots, Value** refs) {
    for (int i = 0; i < routine->paramCount; ++i) {
      // A ByRef parameter given x gets the address of x, so writes reach the caller. Given (x), or
      // an argument whose Ref is null, it falls through to its own slot and the writes end with
      // the call.
      if (routine->byRef[i] && !byValue[i]) {
        if (Value* p = args[i]->Ref(f)) {
          refs[i] = p;
          continue;
        }
      }
      slots[i] = args[i]->Eval(f);
      refs[i] = &slots[i];
    }
  });
}

Value CallNativeX::Eval(Frame& f) const {
  RefuseCallWhenReading(f, host->name);
  ArgBuffer argv(f, args);
  // The kind is tested at run time because it is state of the host name, not of this node.
  if (host->kind != HostName::Kind::Function) Fault(Quoted(host->name) + " is not a function");
  CheckCount("", host->name, host->minArgs, host->maxArgs, argv.Size());
  CallContext ctx{*f.rt->self, nullptr, argv.Span(), host->name, "", CallContext::Access::Call, false};
  return host->fn(ctx);
}

// Finds the member and how many parents up it was found; the caller needs that depth to adjust the
// object pointer. The cache holds one entry, valid for the same class, the same direction (read or
// assignment) and the same generation. brackets is not part of the key because it belongs to the
// node itself.
const Member* MemberX::Resolve(const ClassInfo* cls, int& depth, bool assigning) const {
  const std::uint64_t gen = ClassInfo::Generation();
  if (cls == cacheClass && gen == cacheGeneration && assigning == cacheAssigning) {
    depth = cacheDepth;
    return cacheMember;
  }
  const Member* m = cls->Find(name, depth, brackets || assigning);
  if (!m) {
    // Without a named member, the nearest class with a dynamic one answers. If only the
    // grandparent has it, depth ends at 2.
    depth = 0;
    for (const ClassInfo* c = cls; c; c = c->Parent(), ++depth)
      if ((m = c->Dynamic())) break;
  }
  if (!m) {
    Fault("Unknown member " + Quoted(name) + " of " + cls->Name());
  }
  // Reached only on success: an unknown member throws above and leaves the earlier entry in place.
  cacheClass = cls;
  cacheAssigning = assigning;
  cacheMember = m;
  cacheDepth = depth;
  cacheGeneration = gen;
  return m;
}

namespace {

// Tells apart the ways an object can be absent: unbound name, value of another type, Nothing, and
// an object without a class. Callers keep the Value in a local while they use the returned box.
ObjBox& ObjectOf(const Value& v, const MemberX& node) {
  const std::string who = node.objectName.empty() ? std::string() : " " + Quoted(node.objectName);
  if (!v.IsObject()) {
    if (v.IsEmpty()) Fault("Object required" + who + " (the name is not bound to an object)");
    Fault("Object required" + who + ": found " + v.TypeName() + " before ." + node.name);
  }
  ObjBox* box = v.RawObject();
  if (!box) Fault("Object variable" + who + " is Nothing (." + node.name + ")");
  if (!box->cls) Fault("The object" + who + " has no members");
  return *box;
}

}  // namespace

Value MemberX::Eval(Frame& f) const {
  const Value obj = object->Eval(f);
  ObjBox& box = ObjectOf(obj, *this);
  // On a class rather than an instance, the name selects a constructor, which runs without a self
  // pointer.
  if (box.isClass) {
    RefuseCallWhenReading(f, name);
    const Member* ctor = box.cls->FindConstructor(name);
    if (!ctor) Fault("Class " + box.cls->Name() + " has no constructor " + Quoted(name));
    ArgBuffer argv(f, args);
    CheckCount("", name, ctor->minArgs, ctor->maxArgs, argv.Size());
    CallContext ctx{*f.rt->self, nullptr, argv.Span(), name, objectName, CallContext::Access::Call, brackets};
    return ctor->fn(ctx);
  }
  int depth;
  const Member* m = Resolve(box.cls, depth, false);
  // The member's function expects a pointer to the class that declares it, so the depth must come
  // from the Resolve call for this same class.
  void* self = box.cls->UpcastBy(box.ptr, depth);
  ArgBuffer argv(f, args);
  CallContext ctx{*f.rt->self, self, argv.Span(), name, objectName, CallContext::Access::Get, brackets};
  if (m->kind == Member::Kind::Method) {
    RefuseCallWhenReading(f, name);
    CheckCount("", name, m->minArgs, m->maxArgs, argv.Size());
    ctx.access = CallContext::Access::Call;
    return m->fn(ctx);
  }
  if (m->maxArgs == kAnyCount) {  // resolved at run time by the class
    // Parentheses make it a call, which a reading evaluation refuses. Brackets or a bare name
    // remain a property read.
    if (hasArgs && !brackets) {
      RefuseCallWhenReading(f, name);
      ctx.access = CallContext::Access::Call;
    }
    return m->fn(ctx);
  }
  if (m->maxArgs == 1) {
    if (argv.Size() != 1) Fault("Property " + Quoted(name) + " takes one index");
    return m->fn(ctx);
  }
  // A property without an index is read with no arguments, and the written ones then subscript its
  // result: obj.Items(2) reads Items and takes element 2 of the array it returns.
  ctx.args = {};
  Value v = m->fn(ctx);
  if (argv.Size() == 0) return v;
  return IndexValue(v, argv.Span());
}

// The checks come before the setter, so a refused assignment does not reach the host. Unlike in
// Eval, a property that takes no index refuses subscripts here, because they would address an
// element of the returned value and not the property.
void MemberX::Store(Frame& f, const Value& v) const {
  const Value obj = object->Eval(f);
  ObjBox& box = ObjectOf(obj, *this);
  if (box.isClass) Fault("Cannot assign to " + Quoted(name) + " of class " + box.cls->Name());
  int depth;
  const Member* m = Resolve(box.cls, depth, true);
  void* self = box.cls->UpcastBy(box.ptr, depth);
  ArgBuffer argv(f, args);
  CallContext ctx{*f.rt->self, self, argv.Span(), name, objectName, CallContext::Access::Set, brackets};
  if (m->kind == Member::Kind::Method) Fault("Cannot assign to method " + Quoted(name));
  if (!m->setter) Fault("Property " + Quoted(name) + " of " + box.cls->Name() + " is read-only");
  if (m->maxArgs == 1 && argv.Size() != 1) Fault("Property " + Quoted(name) + " takes one index");
  if (m->maxArgs == 0 && argv.Size() != 0) Fault("Property " + Quoted(name) + " takes no index");
  m->setter(ctx, v);
}

Value IndexX::Eval(Frame& f) const {
  const Value b = base->Eval(f);
  ArgBuffer argv(f, args);
  return IndexValue(b, argv.Span());
}

// Null means the base has no address or holds no array. Since the base is asked for its own Ref,
// nested elements such as a(1)(2) can be written in place. The pointer leads into the array's
// items and lasts only as long as that storage.
Value* IndexX::Ref(Frame& f) const {
  Value* b = base->Ref(f);
  if (!b || !b->IsArray()) return nullptr;
  ArgBuffer argv(f, args);
  ArrBuf* a = b->MutableArray();
  return &a->items[ElementIndex(*a, argv.Data(), argv.Size())];
}

void IndexX::Store(Frame& f, const Value& v) const {
  if (Value* p = Ref(f)) {
    *p = v;
    return;
  }
  // Only the choice of message is left: the base is evaluated to see whether it is an array at
  // all.
  const Value b = base->Eval(f);
  if (!b.IsArray()) Fault(std::string("Type mismatch: a value of type ") + b.TypeName() + " cannot be indexed");
  Fault("Cannot assign to an element of this array");
}

Value ConcatX::Eval(Frame& f) const {
  const Value x = a->Eval(f);
  const Value y = b->Eval(f);
  if (x.IsString() && y.IsString()) {
    std::string s;
    s.reserve(x.RawString().size() + y.RawString().size());
    s += x.RawString();
    s += y.RawString();
    return Value(std::move(s));
  }
  return ops::Concat(x, y, f.rt->formats);
}

// ---- statements ----

Flow AssignS::Exec(Frame& f) const {
  // The right side is evaluated before the target's object or subscripts.
  const Value v = value->Eval(f);
  target->Store(f, v);
  if (HookOn(*f.rt)) f.rt->hook->OnAssign(targetText, line, v);
  return Flow::Normal;
}

Flow AppendS::Exec(Frame& f) const {
  Value inline_[4];
  std::vector<Value> more;
  Value* adds = inline_;
  if (additions.size() > 4) {
    more.resize(additions.size());
    adds = more.data();
  }
  // All additions are read before the target changes. With s = "ab" and additions "c" and s, the
  // result is "abcab"; reading s during the append would give "abcabc".
  for (std::size_t i = 0; i < additions.size(); ++i) adds[i] = additions[i]->Eval(f);
  Value* p = target->Ref(f);
  // A separate pass, so that a mismatch in a later addition is raised before any text has been
  // appended.
  for (std::size_t i = 0; i < additions.size(); ++i)
    if (adds[i].IsObject() || adds[i].IsArray()) ops::Concat(Value(), adds[i], f.rt->formats);  // raises the mismatch
  if (p && p->IsString()) {
    for (std::size_t i = 0; i < additions.size(); ++i) {
      const Value& add = adds[i];
      if (add.IsString()) p->AppendText(add.RawString());
      else if (!add.IsNull()) p->AppendText(add.ToString(f.rt->formats));
    }
  } else {
    // A target that has no address or does not yet hold a string is joined by the general operator
    // and stored once at the end.
    Value joined = target->Eval(f);
    for (std::size_t i = 0; i < additions.size(); ++i) joined = ops::Concat(joined, adds[i], f.rt->formats);
    target->Store(f, joined);
  }
  if (HookOn(*f.rt)) f.rt->hook->OnAssign(targetText, line, target->Eval(f));
  return Flow::Normal;
}

Flow CallS::Exec(Frame& f) const {
  if (HookOn(*f.rt)) f.rt->hook->OnProcedureCall(name, line);
  call->Eval(f);
  return Flow::Normal;
}

Flow DimS::Exec(Frame& f) const {
  for (const Item& item : arrays) {
    std::vector<std::int32_t> upper;
    for (const XPtr& b : item.bounds) upper.push_back(b->Eval(f).ToInt());
    // Bounds are upper bounds, so a(3) has subscripts 0 to 3. An array without bounds gets -1, one
    // dimension with no elements. Each run of the statement stores a new array.
    if (upper.empty()) upper.push_back(-1);
    item.target->Store(f, Value::Array(upper));
  }
  return Flow::Normal;
}

// Start, limit and step are evaluated once, in that order, so changes to them in the body do not
// affect the loop. The counter itself is read back after each pass.
Flow ForS::Exec(Frame& f) const {
  const Value first = start->Eval(f).ToNumber();
  const Value last = limit->Eval(f).ToNumber();
  const Value by = step ? step->Eval(f).ToNumber() : Value(std::int32_t{1});
  auto integral = [](const Value& v) { return v.Kind() == VarKind::Integer || v.Kind() == VarKind::Int64; };
  Value* slot = var->Ref(f);
  if (slot && integral(first) && integral(last) && integral(by)) {
    std::int64_t i = first.ToInt64();
    const std::int64_t end = last.ToInt64(), s = by.ToInt64();
    for (;;) {
      // The sign of the step picks the test; a step of 0 counts as upward. For 1 To 5 Step 2 runs
      // with 1, 3 and 5 and leaves 7 in the variable.
      if (s >= 0 ? i > end : i < end) break;
      *slot = Value::Int(i);
      if (body.empty()) LoopTick(f, *this);
      const Flow flow = ExecBlock(body, f);
      // Exit For leaves the variable as the body last had it. Other exits belong to an outer loop
      // or the routine and are passed on.
      if (flow == Flow::ExitFor) return Flow::Normal;
      if (flow != Flow::Normal) return flow;
      const Value& now = *slot;
      // Read back from the variable, so an assignment in the body moves the loop: after i = 10
      // with step 1, the next pass has 11.
      i = now.Kind() == VarKind::Integer ? now.RawInt() : now.ToInt64();
      // Without the check, a limit near the 64-bit maximum would overflow the signed counter,
      // which is undefined in C++.
      if (__builtin_add_overflow(i, s, &i)) throw ScriptFault("Overflow");
    }
    *slot = Value::Int(i);
    return Flow::Normal;
  }
  // Fractional or mixed bounds: counted in doubles, through Store for host variables.
  double i = first.ToDouble();
  const double end = last.ToDouble(), s = by.ToDouble();
  const bool isDate = first.Kind() == VarKind::Date;
  for (;;) {
    if (s >= 0 ? i > end : i < end) break;
    // With Integer start and step but a fractional limit, the body still sees whole numbers: 1 To
    // 2.5 gives 1 and 2. A Date start keeps the variable a Date.
    var->Store(f, isDate ? Value::Date(i) : (integral(first) && integral(by) ? Value::Int(static_cast<std::int64_t>(i)) : Value(i)));
    if (body.empty()) LoopTick(f, *this);
    const Flow flow = ExecBlock(body, f);
    if (flow == Flow::ExitFor) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
    i = var->Eval(f).ToDouble() + s;
  }
  var->Store(f, isDate ? Value::Date(i) : Value(i));
  return Flow::Normal;
}

Flow ForEachS::Exec(Frame& f) const {
  const Value items = collection->Eval(f);  // a copy: the loop walks what the array held at its start
  if (!items.IsArray()) throw ScriptFault(std::string("For Each needs an array, found ") + items.TypeName());
  // Items come in storage order, last subscript fastest: (0,0), (0,1), (1,0), (1,1) for upper
  // bounds (1, 1).
  for (const Value& item : items.RawArray()->items) {
    var->Store(f, item);
    if (body.empty()) LoopTick(f, *this);
    const Flow flow = ExecBlock(body, f);
    if (flow == Flow::ExitFor) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
  }
  return Flow::Normal;
}

Flow LoopS::Exec(Frame& f) const {
  // One test serves both forms: Until stops when the condition is true, While when it is false.
  // Without a condition it does not stop the loop.
  auto stop = [&] { return cond && ops::Truth(cond->Eval(f)) == until; };
  for (;;) {
    if (preTest && stop()) return Flow::Normal;
    if (body.empty()) LoopTick(f, *this);
    const Flow flow = ExecBlock(body, f);
    // Inside While ... Wend, Exit Do is passed on by the next line, so it ends the Do loop around
    // it.
    if (flow == Flow::ExitDo && !isWhileWend) return Flow::Normal;
    if (flow != Flow::Normal) return flow;
    if (!preTest && stop()) return Flow::Normal;
  }
}

// The selector is evaluated once and the first matching clause runs alone. Case Else matches where
// it stands, so clauses placed after it are not reached.
Flow SelectS::Exec(Frame& f) const {
  const Value sel = selector->Eval(f);
  for (const Clause& c : clauses) {
    bool match = c.isElse;
    for (const Item& item : c.items) {
      // Once an item matches, the remaining ones are not evaluated, and neither are any calls in
      // them.
      if (match) break;
      switch (item.kind) {
        case ast::CaseItem::Kind::Equal: match = ops::Equal(sel, item.a->Eval(f)); break;
        case ast::CaseItem::Kind::Range:
          // Both ends are included: 1 To 5 matches 1 and 5, while 5 To 1 matches no number. The
          // upper end is evaluated only when the lower test holds.
          match = ops::Truth(ops::Compare(Tok::Ge, sel, item.a->Eval(f))) &&
                  ops::Truth(ops::Compare(Tok::Le, sel, item.b->Eval(f)));
          break;
        case ast::CaseItem::Kind::Is: match = ops::Truth(ops::Compare(item.op, sel, item.a->Eval(f))); break;
      }
    }
    // The block's Flow is returned as it is, so an Exit For inside a Case reaches the surrounding
    // loop.
    if (match) return ExecBlock(c.body, f);
  }
  return Flow::Normal;
}

}  // namespace rv::script::detail
