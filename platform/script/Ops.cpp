#include "platform/script/Ops.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/script/Convert.h"
#include "platform/script/ValueMemory.h"

namespace rv::script::ops {

namespace {

bool IsIntegral(const Value& v) { return v.Kind() == VarKind::Integer || v.Kind() == VarKind::Int64; }

[[noreturn]] void Mismatch(const Value& a, const Value& b, const char* op) {
  throw ScriptFault(std::string("Type mismatch: ") + a.TypeName() + " " + op + " " + b.TypeName());
}

// Returns normally when neither side is an object or an array, so callers run it before they
// convert operands to numbers.
void NoContainer(const Value& a, const Value& b, const char* op) {
  if (a.IsObject() || a.IsArray() || b.IsObject() || b.IsArray()) Mismatch(a, b, op);
}

enum class Arith { Add, Sub, Mul };

// +, - and * on numbers: integers stay integers while they fit 64 bits (an
// Integer result when it fits 32), then Double; Date +/- number is a Date,
// Date - Date a Double.
Value Numeric(Arith op, const Value& a, const Value& b, const char* sym) {
  // Null is tested before containers, so Null * an array gives Null, not a fault.
  if (a.IsNull() || b.IsNull()) return Value::Null();
  NoContainer(a, b, sym);
  const Value x = a.ToNumber();
  const Value y = b.ToNumber();
  if (IsIntegral(x) && IsIntegral(y)) {
    // Both sides are widened first: 2147483647 + 1 is summed in 64 bits and gives 2147483648.
    // 9223372036854775807 + 1 sets overflow, and the sum is done again below as Doubles.
    const std::int64_t p = x.ToInt64(), q = y.ToInt64();
    std::int64_t r;
    bool overflow = false;
    switch (op) {
      case Arith::Add: overflow = __builtin_add_overflow(p, q, &r); break;
      case Arith::Sub: overflow = __builtin_sub_overflow(p, q, &r); break;
      case Arith::Mul: overflow = __builtin_mul_overflow(p, q, &r); break;
    }
    if (!overflow) return Value::Int(r);
  }
  const double p = x.ToDouble(), q = y.ToDouble();
  double r = 0;
  switch (op) {
    case Arith::Add: r = p + q; break;
    case Arith::Sub: r = p - q; break;
    case Arith::Mul: r = p * q; break;
  }
  // A number minus a Date matches neither rule below and stays a Double, as does a product with a
  // Date in it.
  const bool da = x.Kind() == VarKind::Date, db = y.Kind() == VarKind::Date;
  if (op == Arith::Add && (da || db)) return Value::Date(r);
  if (op == Arith::Sub && da && !db) return Value::Date(r);
  return Value(r);
}

// Compares bytes, so case counts and "B" sorts before "a". When the common part is equal the
// shorter text comes first: "abc" against "abcd" gives -1.
int CompareText(const std::string& a, const std::string& b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNumbers(const Value& x, const Value& y) {
  // Integers are compared as integers because a Double cannot hold each 64-bit value:
  // 9007199254740993 and 9007199254740992 would come out equal.
  if (IsIntegral(x) && IsIntegral(y)) {
    const std::int64_t p = x.ToInt64(), q = y.ToInt64();
    return p < q ? -1 : (p > q ? 1 : 0);
  }
  const double p = x.ToDouble(), q = y.ToDouble();
  return p < q ? -1 : (p > q ? 1 : 0);
}

// -1, 0 or 1; equalityOnly allows objects (compared by identity).
int Order(const Value& a, const Value& b, bool equalityOnly, bool& unordered) {
  unordered = false;
  if (a.IsObject() || b.IsObject()) {
    if (!equalityOnly) Mismatch(a, b, "compared with");
    // Objects have no order; 1 here means just "not equal", which is enough because the ordering
    // operators were refused above.
    if (a.IsObject() && b.IsObject()) return a.ObjectPtr() == b.ObjectPtr() && a.ObjectClass() == b.ObjectClass() ? 0 : 1;
    // An object against a number: only Nothing equals 0 (hosts answer 0 for "no object").
    const Value& obj = a.IsObject() ? a : b;
    const Value& other = a.IsObject() ? b : a;
    if (other.IsNumeric() && !other.IsEmpty()) return obj.IsNothing() && other.ToDouble() == 0 ? 0 : 1;
    if (other.IsEmpty()) return obj.IsNothing() ? 0 : 1;
    Mismatch(a, b, "compared with");
  }
  if (a.IsArray() || b.IsArray()) Mismatch(a, b, "compared with");
  if (a.IsString() && b.IsString()) return CompareText(a.RawString(), b.RawString());
  if (a.IsString() || b.IsString()) {
    const Value& s = a.IsString() ? a : b;
    const Value& other = a.IsString() ? b : a;
    int r;
    Value n;
    // Empty counts as a zero-length text, and this must come before the number attempt. Otherwise
    // "10" against 9 compares as numbers and gives 1, while "abc" against 5 compares "abc" with
    // the text of 5.
    if (other.IsEmpty()) r = CompareText(s.RawString(), std::string());
    else if (TextToNumber(s.RawString(), n)) r = CompareNumbers(n, other.ToNumber());
    else r = CompareText(s.RawString(), other.ToString());
    // r was worked out with the text on the left, so its sign is turned when the text was really
    // b: 9 against "10" has r = 1 and returns -1.
    return a.IsString() ? r : -r;
  }
  return CompareNumbers(a.ToNumber(), b.ToNumber());
}

}  // namespace

Value Add(const Value& a, const Value& b) {
  const bool sa = a.IsString(), sb = b.IsString();
  // Two texts are joined even when both look like numbers: "12" + "3" is "123", while "12" + 3
  // goes on to Numeric and gives 15. Empty beside a text adds nothing.
  if ((sa && (sb || b.IsEmpty())) || (sb && a.IsEmpty())) {
    std::string s = sa ? a.RawString() : std::string();
    if (sb) s += b.RawString();
    return Value(std::move(s));
  }
  // A text and a number: added when the text reads as a number, else joined
  // as texts ("Rows: " + Report.RowCount), as the system's own generated
  // report scripts expect.
  if ((sa && b.IsNumeric()) || (sb && a.IsNumeric())) {
    // n only tests whether the text reads as a number; Numeric converts the operand again itself.
    Value n;
    if (!TextToNumber(sa ? a.RawString() : b.RawString(), n)) return Value(a.ToString() + b.ToString());
  }
  return Numeric(Arith::Add, a, b, "+");
}

Value Subtract(const Value& a, const Value& b) { return Numeric(Arith::Sub, a, b, "-"); }
Value Multiply(const Value& a, const Value& b) { return Numeric(Arith::Mul, a, b, "*"); }

Value Divide(const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  NoContainer(a, b, "/");
  // The divisor is tested before the dividend is converted, so 0 / 0 faults too. The quotient is a
  // Double even for whole operands, as in 6 / 3.
  const double q = b.ToDouble();
  if (q == 0) throw ScriptFault("Division by zero");
  return Value(a.ToDouble() / q);
}

namespace {

// \ and Mod: both sides rounded to integers first.
Value IntegerDivision(const Value& a, const Value& b, bool remainder) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  NoContainer(a, b, remainder ? "Mod" : "\\");
  // Zero is tested after the conversion to an integer, so a divisor such as 0.4 that rounds to 0
  // faults as well.
  const std::int64_t q = b.ToInt64();
  if (q == 0) throw ScriptFault("Division by zero");
  const std::int64_t p = a.ToInt64();
  // In C++ the lowest 64-bit integer divided by -1 overflows, and % with the same operands is
  // undefined too. Any remainder by -1 is 0, so it is answered without dividing.
  if (q == -1) {
    if (remainder) return Value(std::int32_t{0});
    if (p == INT64_MIN) throw ScriptFault("Overflow");
  }
  return Value::Int(remainder ? p % q : p / q);
}

}  // namespace

Value IntDivide(const Value& a, const Value& b) { return IntegerDivision(a, b, false); }
Value Modulo(const Value& a, const Value& b) { return IntegerDivision(a, b, true); }

Value Power(const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  NoContainer(a, b, "^");
  return Value(std::pow(a.ToDouble(), b.ToDouble()));
}

Value Negate(const Value& a) {
  if (a.IsNull()) return Value::Null();
  if (a.IsObject() || a.IsArray()) throw ScriptFault(std::string("Type mismatch: -") + a.TypeName());
  const Value x = a.ToNumber();
  switch (x.Kind()) {
    // Widened before the sign is turned, since the negative of -2147483648 does not fit 32 bits.
    case VarKind::Integer: return Value::Int(-static_cast<std::int64_t>(x.RawInt()));
    case VarKind::Int64:
      // The lowest 64-bit integer has no positive counterpart in 64 bits, so its negative is
      // returned as a Double.
      if (x.RawInt64() == INT64_MIN) return Value(-static_cast<double>(x.RawInt64()));
      return Value::Int(-x.RawInt64());
    case VarKind::Date: return Value::Date(-x.RawDouble());
    default: return Value(-x.ToDouble());
  }
}

Value Concat(const Value& a, const Value& b, const FormatSettings& fs) {
  if (a.IsObject() || a.IsArray() || b.IsObject() || b.IsArray()) Mismatch(a, b, "&");
  // Strings are joined from where they are, after the size is checked.
  const auto text = [&](const Value& v, std::string& made) -> const std::string& {
    if (v.IsString()) return v.RawString();
    if (!v.IsNull()) made = v.ToString(fs);
    return made;
  };
  std::string madeA, madeB;
  const std::string& left = text(a, madeA);
  const std::string& right = text(b, madeB);
  CheckValueMemory(left.size() + right.size());
  std::string s;
  s.reserve(left.size() + right.size());
  s.append(left).append(right);
  return Value(std::move(s));
}

Value Not(const Value& a) {
  if (a.IsNull()) return Value::Null();
  if (a.Kind() == VarKind::Boolean) return Value(!a.RawBool());
  if (a.IsString()) {
    Value n;
    // Text that reads as a number is inverted bit by bit, so Not "5" is -6 like Not 5; other text
    // is taken as a truth value.
    if (!TextToNumber(a.RawString(), n)) return Value(!a.ToBool());
    return Value::Int(~n.ToInt64());
  }
  if (a.IsObject() || a.IsArray()) throw ScriptFault(std::string("Type mismatch: Not ") + a.TypeName());
  return Value::Int(~a.ToInt64());
}

Value Logic(Tok op, const Value& a, const Value& b) {
  const char* sym = op == Tok::And ? "And" : (op == Tok::Or ? "Or" : "Xor");
  // Unlike in the arithmetic operators, containers are refused before Null is looked at.
  NoContainer(a, b, sym);
  if (a.IsNull() || b.IsNull()) {
    // Null And False is False, Null Or True is True, anything else Null.
    const Value& other = a.IsNull() ? b : a;
    if (!other.IsNull()) {
      const bool t = other.ToBool();
      if (op == Tok::And && !t) return Value(false);
      if (op == Tok::Or && t) return Value(true);
    }
    return Value::Null();
  }
  // Empty stands for False beside a Boolean, but two Empty operands are left out and combine as
  // integers.
  const bool boolish = (a.Kind() == VarKind::Boolean || a.IsEmpty()) && (b.Kind() == VarKind::Boolean || b.IsEmpty()) &&
                       !(a.IsEmpty() && b.IsEmpty());
  auto asBool = [](const Value& v) -> std::optional<bool> {
    if (v.Kind() == VarKind::Boolean) return v.RawBool();
    if (v.IsString()) {
      Value n;
      if (!TextToNumber(v.RawString(), n)) return v.ToBool();
    }
    return std::nullopt;
  };
  // The two optionals are tested for holding a value, not for being true. With a Boolean against a
  // number one of them holds none, and the operands combine bit by bit.
  if (boolish || (asBool(a) && asBool(b))) {
    // asBool gives no value for Empty, so Empty must be handled before the result is dereferenced.
    const bool p = a.IsEmpty() ? false : *asBool(a), q = b.IsEmpty() ? false : *asBool(b);
    switch (op) {
      case Tok::And: return Value(p && q);
      case Tok::Or: return Value(p || q);
      default: return Value(p != q);
    }
  }
  // Bitwise on 64 bits: 6 And 3 is 2, 6 Or 3 is 7, 6 Xor 3 is 5.
  const std::int64_t p = a.ToInt64(), q = b.ToInt64();
  switch (op) {
    case Tok::And: return Value::Int(p & q);
    case Tok::Or: return Value::Int(p | q);
    default: return Value::Int(p ^ q);
  }
}

Value Compare(Tok op, const Value& a, const Value& b) {
  // Null = Null is Null too, not True.
  if (a.IsNull() || b.IsNull()) return Value::Null();
  bool unordered;
  const int c = Order(a, b, op == Tok::Eq || op == Tok::Ne, unordered);
  switch (op) {
    case Tok::Eq: return Value(c == 0);
    case Tok::Ne: return Value(c != 0);
    case Tok::Lt: return Value(c < 0);
    case Tok::Gt: return Value(c > 0);
    case Tok::Le: return Value(c <= 0);
    default: return Value(c >= 0);
  }
}

bool Equal(const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return false;
  bool unordered;
  return Order(a, b, true, unordered) == 0;
}

Value Is(const Value& a, const Value& b) {
  if (!a.IsObject() || !b.IsObject()) throw ScriptFault("'Is' compares object references");
  // The class test is skipped for Nothing, so two references to no object match whatever class
  // they carry.
  return Value(a.ObjectPtr() == b.ObjectPtr() && (a.IsNothing() || a.ObjectClass() == b.ObjectClass()));
}

}  // namespace rv::script::ops
