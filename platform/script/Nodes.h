// The executable nodes.  The compiler (Compiler.cpp) builds them with every
// name already resolved; Nodes.cpp holds the bodies that are not hot enough
// to stand here.
#pragma once

#include "platform/script/Exec.h"
#include "platform/script/Ops.h"

namespace rv::script::detail {

// ---- values and variables ----

struct ConstX final : XNode {
  Value v;
  Value Eval(Frame&) const override { return v; }
};

struct LocalX final : XNode {
  int slot = 0;
  Value Eval(Frame& f) const override { return f.slots[slot]; }
  Value* Ref(Frame& f) const override { return &f.slots[slot]; }
  void Store(Frame& f, const Value& v) const override { f.slots[slot] = v; }
  bool IsVariable() const override { return true; }
};

// A ByRef parameter: the slot refers to the caller's variable.
struct RefParamX final : XNode {
  int slot = 0;
  Value Eval(Frame& f) const override { return *f.refs[slot]; }
  Value* Ref(Frame& f) const override { return f.refs[slot]; }
  void Store(Frame& f, const Value& v) const override { *f.refs[slot] = v; }
  bool IsVariable() const override { return true; }
};

struct GlobalX final : XNode {
  Value* cell = nullptr;  // the program's globals never move
  Value Eval(Frame&) const override { return *cell; }
  Value* Ref(Frame&) const override { return cell; }
  void Store(Frame&, const Value& v) const override { *cell = v; }
  bool IsVariable() const override { return true; }
};

struct HostX final : XNode {
  HostName* host = nullptr;
  Value Eval(Frame&) const override { return host->Get(); }
  Value* Ref(Frame&) const override {
    return host->kind == HostName::Kind::Variable ? &host->value
           : host->kind == HostName::Kind::RefValue ? static_cast<Value*>(host->ref) : nullptr;
  }
  void Store(Frame& f, const Value& v) const override;
  bool IsVariable() const override {
    return host->kind == HostName::Kind::Variable || host->kind == HostName::Kind::RefValue;
  }
};

// ---- calls ----

// Calls a script routine: fill(slots, refs) sets each parameter, either its
// value in slots[i] with refs[i] = &slots[i], or refs[i] pointing at the
// caller's variable for ByRef.
template <class Fill>
Value InvokeRoutine(Frame& caller, const Routine& r, Fill&& fill) {
  Engine::Impl& rt = *caller.rt;
  if (caller.depth + 1 > rt.limits.maxDepth) rt.DepthError(caller);
  Value* slots = rt.stack.Push(static_cast<std::size_t>(r.slotCount));
  Value** refs = rt.refStack.Push(static_cast<std::size_t>(r.paramCount));
  struct Pop {
    Engine::Impl& rt;
    const Routine& r;
    ~Pop() {
      rt.refStack.Pop(static_cast<std::size_t>(r.paramCount));
      rt.stack.Pop(static_cast<std::size_t>(r.slotCount));
    }
  } pop{rt, r};
  fill(slots, refs);
  Frame f{&rt, slots, refs, &r, &caller, caller.depth + 1, nullptr};
  const bool hooked = rt.hook && rt.hookSuspended == 0;
  if (hooked) rt.HookEnter(f);
  ExecBlock(r.body, f);
  Value result;
  if (r.isFunction) result = std::move(slots[r.resultSlot]);
  if (hooked && rt.hook) rt.HookExit(r, r.isFunction ? &result : nullptr);
  return result;
}

struct CallRoutineX final : XNode {
  const Routine* routine = nullptr;
  std::vector<XPtr> args;
  std::vector<bool> byValue;  // an argument written in ( ) is passed by value
  Value Eval(Frame& f) const override;
};

struct CallNativeX final : XNode {
  HostName* host = nullptr;
  std::vector<XPtr> args;
  Value Eval(Frame& f) const override;
};

// obj.Name, obj.Name(args), obj.Name[args]; also the assignment to them.
struct MemberX final : XNode {
  XPtr object;
  std::string name;
  std::string objectName;  // the plain name the object was written as, or ""
  std::vector<XPtr> args;
  bool hasArgs = false;    // written with ( ) or [ ]
  bool brackets = false;
  // The last class seen here and its member, until any class changes.
  mutable const ClassInfo* cacheClass = nullptr;
  mutable bool cacheAssigning = false;
  mutable const Member* cacheMember = nullptr;
  mutable int cacheDepth = 0;
  mutable std::uint64_t cacheGeneration = 0;

  Value Eval(Frame& f) const override;
  void Store(Frame& f, const Value& v) const override;

private:
  const Member* Resolve(const ClassInfo* cls, int& depth, bool assigning) const;
};

// value(i, j): an element of an array.
struct IndexX final : XNode {
  XPtr base;
  std::vector<XPtr> args;
  Value Eval(Frame& f) const override;
  Value* Ref(Frame& f) const override;
  void Store(Frame& f, const Value& v) const override;
};

// ---- operators ----

struct UnaryX final : XNode {
  Tok op = Tok::Minus;
  XPtr a;
  Value Eval(Frame& f) const override {
    const Value x = a->Eval(f);
    if (op == Tok::Not) return ops::Not(x);
    if (x.Kind() == VarKind::Integer && x.RawInt() != INT32_MIN) return Value(-x.RawInt());
    return ops::Negate(x);
  }
};

// The fast path of an arithmetic operator on two Integers, where it applies
// (not for /, ^, or a divisor of 0 or -1).  32-bit division is much cheaper
// than 64-bit, and INT32_MIN / -1 does not fit 32 bits.
template <Tok Op>
inline bool IntegerFastApplies(std::int32_t q) {
  if constexpr (Op == Tok::Mod || Op == Tok::Backslash) return q != 0 && q != -1;
  return Op == Tok::Plus || Op == Tok::Minus || Op == Tok::Star;
}

template <Tok Op>
inline Value IntegerFast(std::int32_t p, std::int32_t q) {
  if constexpr (Op == Tok::Plus) return Value::Int(std::int64_t{p} + q);
  if constexpr (Op == Tok::Minus) return Value::Int(std::int64_t{p} - q);
  if constexpr (Op == Tok::Star) return Value::Int(std::int64_t{p} * q);
  if constexpr (Op == Tok::Mod) return Value(static_cast<std::int32_t>(p % q));
  if constexpr (Op == Tok::Backslash) return Value(static_cast<std::int32_t>(p / q));
  return Value();
}

template <Tok Op>
inline Value ArithGeneral(const Value& x, const Value& y) {
  if constexpr (Op == Tok::Plus) return ops::Add(x, y);
  if constexpr (Op == Tok::Minus) return ops::Subtract(x, y);
  if constexpr (Op == Tok::Star) return ops::Multiply(x, y);
  if constexpr (Op == Tok::Slash) return ops::Divide(x, y);
  if constexpr (Op == Tok::Backslash) return ops::IntDivide(x, y);
  if constexpr (Op == Tok::Mod) return ops::Modulo(x, y);
  if constexpr (Op == Tok::Caret) return ops::Power(x, y);
}

// How an operator node reads an operand: a local of the routine is read in
// place (no copy), anything else is evaluated.
struct NodeOperand {
  XPtr node;
  Value Get(Frame& f) const { return node->Eval(f); }
};
struct LocalOperand {
  int slot = 0;
  const Value& Get(Frame& f) const { return f.slots[slot]; }
};
struct GlobalOperand {
  const Value* cell = nullptr;
  const Value& Get(Frame&) const { return *cell; }
};

template <Tok Op, class A = NodeOperand, class B = NodeOperand>
struct ArithX final : XNode {
  A a;
  B b;
  Value Eval(Frame& f) const override {
    const auto& x = a.Get(f);
    const auto& y = b.Get(f);
    if (x.Kind() == VarKind::Integer && y.Kind() == VarKind::Integer) {
      if (IntegerFastApplies<Op>(y.RawInt())) return IntegerFast<Op>(x.RawInt(), y.RawInt());
    } else if (x.Kind() == VarKind::Double && y.Kind() == VarKind::Double) {
      if constexpr (Op == Tok::Plus) return Value(x.RawDouble() + y.RawDouble());
      if constexpr (Op == Tok::Minus) return Value(x.RawDouble() - y.RawDouble());
      if constexpr (Op == Tok::Star) return Value(x.RawDouble() * y.RawDouble());
    }
    return ArithGeneral<Op>(x, y);
  }
};

// The same with an Integer constant on the right (i + 1, n Mod 7): one
// evaluation fewer on the hot path.
template <Tok Op, class A = NodeOperand>
struct ArithConstX final : XNode {
  A a;
  Value k;  // an Integer
  Value Eval(Frame& f) const override {
    const auto& x = a.Get(f);
    if (x.Kind() == VarKind::Integer && IntegerFastApplies<Op>(k.RawInt())) return IntegerFast<Op>(x.RawInt(), k.RawInt());
    return ArithGeneral<Op>(x, k);
  }
};

struct ConcatX final : XNode {
  XPtr a, b;
  Value Eval(Frame& f) const override;
};

template <class A = NodeOperand, class B = NodeOperand>
struct CompareX final : XNode {
  Tok op = Tok::Eq;
  A a;
  B b;
  Value Eval(Frame& f) const override {
    const auto& x = a.Get(f);
    const auto& y = b.Get(f);
    if (x.Kind() == VarKind::Integer && y.Kind() == VarKind::Integer) {
      const std::int32_t p = x.RawInt(), q = y.RawInt();
      switch (op) {
        case Tok::Eq: return Value(p == q);
        case Tok::Ne: return Value(p != q);
        case Tok::Lt: return Value(p < q);
        case Tok::Gt: return Value(p > q);
        case Tok::Le: return Value(p <= q);
        default: return Value(p >= q);
      }
    }
    return ops::Compare(op, x, y);
  }
};

struct LogicX final : XNode {
  Tok op = Tok::And;
  XPtr a, b;
  Value Eval(Frame& f) const override {
    const Value x = a->Eval(f);
    const Value y = b->Eval(f);
    if (x.Kind() == VarKind::Boolean && y.Kind() == VarKind::Boolean) {
      if (op == Tok::And) return Value(x.RawBool() && y.RawBool());
      if (op == Tok::Or) return Value(x.RawBool() || y.RawBool());
      return Value(x.RawBool() != y.RawBool());
    }
    return ops::Logic(op, x, y);
  }
};

struct IsX final : XNode {
  XPtr a, b;
  Value Eval(Frame& f) const override { return ops::Is(a->Eval(f), b->Eval(f)); }
};

// ---- statements ----

struct AssignS final : SNode {
  XPtr target, value;
  std::string targetText;  // for the hook
  Flow Exec(Frame& f) const override;
};

// x = value where x is a local or global of the script.
struct StoreLocalS final : SNode {
  XPtr target;  // LocalX or GlobalX, for the hook and errors
  int slot = -1;            // a local's slot, or
  Value* cell = nullptr;    // a global's cell
  XPtr value;
  std::string targetText;
  Flow Exec(Frame& f) const override {
    Value& dest = cell ? *cell : f.slots[slot];
    dest = value->Eval(f);
    if (f.rt->hook && f.rt->hookSuspended == 0) f.rt->hook->OnAssign(targetText, line, dest);
    return Flow::Normal;
  }
};

// s = s & x & ... on an addressable variable: appended in place.
struct AppendS final : SNode {
  XPtr target;
  std::vector<XPtr> additions;
  std::string targetText;
  Flow Exec(Frame& f) const override;
};

struct CallS final : SNode {
  XPtr call;
  std::string name;
  Flow Exec(Frame& f) const override;
};

struct DimS final : SNode {
  struct Item {
    XPtr target;
    std::vector<XPtr> bounds;
  };
  std::vector<Item> arrays;  // scalars need nothing at run time
  Flow Exec(Frame& f) const override;
};

struct IfS final : SNode {
  std::vector<XPtr> conds;
  std::vector<SBlock> blocks;
  SBlock elseBlock;
  Flow Exec(Frame& f) const override {
    for (std::size_t i = 0; i < conds.size(); ++i)
      if (ops::Truth(conds[i]->Eval(f))) return ExecBlock(blocks[i], f);
    return ExecBlock(elseBlock, f);
  }
};

struct ForS final : SNode {
  XPtr var, start, limit, step;
  SBlock body;
  Flow Exec(Frame& f) const override;
};

struct ForEachS final : SNode {
  XPtr var, collection;
  SBlock body;
  Flow Exec(Frame& f) const override;
};

struct LoopS final : SNode {
  XPtr cond;  // may be null: loops until Exit Do
  bool preTest = true;
  bool until = false;
  bool isWhileWend = false;  // Exit Do does not leave a While ... Wend
  SBlock body;
  Flow Exec(Frame& f) const override;
};

struct SelectS final : SNode {
  struct Item {
    ast::CaseItem::Kind kind;
    Tok op;
    XPtr a, b;
  };
  struct Clause {
    bool isElse = false;
    std::vector<Item> items;
    SBlock body;
  };
  XPtr selector;
  std::vector<Clause> clauses;
  Flow Exec(Frame& f) const override;
};

struct ExitS final : SNode {
  Flow flow = Flow::ExitRoutine;
  Flow Exec(Frame&) const override { return flow; }
};

}  // namespace rv::script::detail
