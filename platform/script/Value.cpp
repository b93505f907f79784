/*
 * Builds, converts, shares and frees the variant values that scripts work with. The factory
 * functions allocate a counted buffer for text, arrays and objects, and Release frees it when the
 * last reference goes. Text and array buffers are charged to the thread's meter before they are
 * allocated, and the amount is kept in the buffer so that the same number is given back.
 * Conversions switch on the kind and pass the harder kinds through ToNumber; what cannot be
 * converted raises ScriptFault.
 */
#include "platform/script/Value.h"

#include <algorithm>
#include <cmath>

#include "platform/script/Convert.h"
#include "platform/script/Host.h"
#include "platform/script/ValueMemory.h"
#include "platform/text/AsciiCase.h"

namespace rv::script {

namespace {

// Text is cut to 40 bytes, so a huge string does not end up in the message. Being noreturn, this
// and NullUse can end a switch case without a break or a return.
[[noreturn]] void Mismatch(const Value& v, const char* to) {
  std::string what = v.TypeName();
  if (v.IsString()) what = "\"" + v.RawString().substr(0, 40) + "\"";
  throw ScriptFault("Type mismatch: cannot convert " + what + " to " + to);
}

[[noreturn]] void NullUse() { throw ScriptFault("Invalid use of Null"); }

std::int64_t DoubleToInt64(double d) {
  const double r = RoundHalfEven(d);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too. The upper bound is exclusive because 2^63 is a double but not an int64, and casting it
  // would be undefined.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ScriptFault("Overflow");
  return static_cast<std::int64_t>(r);
}

std::size_t StringCharge(const std::string& text) { return sizeof(StrBuf) + text.capacity(); }

std::size_t ArrayCharge(std::size_t count) { return sizeof(ArrBuf) + count * sizeof(Value); }

// The capacity a string of capacity has after growing to needed (the
// standard library at least doubles it).
std::size_t GrownCapacity(std::size_t capacity, std::size_t needed) {
  return needed <= capacity ? capacity : std::max(needed, 2 * capacity);
}

}  // namespace

Value::Value(std::string s) : kind_(VarKind::String) {
  // The charge is taken from the capacity before the text is moved away. A throw from
  // ChargeValueMemory counts nothing, so only the allocation after it needs the release.
  const std::size_t charge = StringCharge(s);
  ChargeValueMemory(s.size(), charge);
  try {
    u_.s = new StrBuf{1, std::move(s), charge};
  } catch (...) {
    ReleaseValueMemory(charge);
    throw;
  }
}

void Value::Release() noexcept {
  switch (kind_) {
    case VarKind::String:
      if (--u_.s->refs == 0) {
        ReleaseValueMemory(u_.s->charged);
        delete u_.s;
      }
      break;
    case VarKind::Array:
      if (--u_.a->refs == 0) {
        ReleaseValueMemory(u_.a->charged);
        delete u_.a;
      }
      break;
    case VarKind::Object:
      if (u_.o && --u_.o->refs == 0) delete u_.o;
      break;
    default:
      break;
  }
  // Leaves no dangling pointer behind a buffer kind, so a later destructor does not release twice.
  kind_ = VarKind::Empty;
}

Value Value::Object(void* ptr, const ClassInfo* cls) {
  if (!ptr) return Nothing();
  Value v;
  v.kind_ = VarKind::Object;
  v.u_.o = new ObjBox{1, ptr, cls, nullptr, false};
  return v;
}

Value Value::Owned(std::shared_ptr<void> obj, const ClassInfo* cls) {
  if (!obj) return Nothing();
  Value v;
  v.kind_ = VarKind::Object;
  void* p = obj.get();
  v.u_.o = new ObjBox{1, p, cls, std::move(obj), false};
  return v;
}

Value Value::Nothing() {
  Value v;
  v.kind_ = VarKind::Object;
  v.u_.o = nullptr;
  return v;
}

Value Value::ClassRef(const ClassInfo* cls) {
  Value v;
  v.kind_ = VarKind::Object;
  v.u_.o = new ObjBox{1, nullptr, cls, nullptr, true};
  return v;
}

Value Value::Array(const std::vector<std::int32_t>& upper) {
  std::size_t count = 1;
  for (const std::int32_t u : upper) {
    if (u < -1) throw ScriptFault("Subscript out of range: negative array bound");
    // A bound of -1 gives 0 elements, and that zero must not reach the division below. The
    // division keeps the product from overflowing: bounds {16383, 16383} give 16384 * 16384 =
    // 2^28, which just passes.
    const std::size_t n = static_cast<std::size_t>(u) + 1;
    if (n != 0 && count > (std::size_t{1} << 28) / n) throw ScriptFault("Array too large");
    count *= n;
  }
  if (count > (std::size_t{1} << 28)) throw ScriptFault("Array too large");
  const std::size_t charge = ArrayCharge(count);
  ChargeValueMemory(charge, charge);
  Value v;
  v.kind_ = VarKind::Array;
  try {
    v.u_.a = new ArrBuf{1, upper, std::vector<Value>(count), charge};
  } catch (...) {
    // v already claims to be an array but has no buffer; its destructor would follow the bad
    // pointer unless the kind is put back.
    v.kind_ = VarKind::Empty;
    ReleaseValueMemory(charge);
    throw;
  }
  return v;
}

Value Value::ArrayOf(std::vector<Value> items) {
  const std::size_t charge = ArrayCharge(items.capacity());
  ChargeValueMemory(charge, charge);
  Value v;
  v.kind_ = VarKind::Array;
  const auto upper = static_cast<std::int32_t>(items.size()) - 1;
  v.u_.a = new ArrBuf{1, {upper}, std::move(items), charge};
  return v;
}

bool Value::ToBool() const {
  switch (kind_) {
    case VarKind::Empty: return false;
    case VarKind::Null: NullUse();
    case VarKind::Boolean: return u_.b;
    case VarKind::Integer: return u_.i != 0;
    case VarKind::Int64: return u_.l != 0;
    case VarKind::Double:
    case VarKind::Date: return u_.d != 0;
    case VarKind::String: {
      const std::string& t = u_.s->text;
      if (SameText(t, "True")) return true;
      if (SameText(t, "False")) return false;
      Value n;
      if (TextToNumber(t, n)) return n.ToDouble() != 0;
      Mismatch(*this, "Boolean");
    }
    // Objects end here, even Nothing, which ToNumber would take as 0.
    default: Mismatch(*this, "Boolean");
  }
}

Value Value::ToNumber() const {
  switch (kind_) {
    case VarKind::Empty: return Value(std::int32_t{0});
    case VarKind::Null: NullUse();
    case VarKind::Boolean: return Value(std::int32_t{u_.b ? -1 : 0});
    case VarKind::Integer:
    case VarKind::Int64:
    case VarKind::Double:
    case VarKind::Date: return *this;
    case VarKind::String: {
      Value n;
      if (TextToNumber(u_.s->text, n)) return n;
      Mismatch(*this, "a number");
    }
    case VarKind::Object:
      if (!u_.o) return Value(std::int32_t{0});  // Nothing counts as the object 0
      Mismatch(*this, "a number");
    default: Mismatch(*this, "a number");
  }
}

double Value::ToDouble() const {
  switch (kind_) {
    case VarKind::Integer: return u_.i;
    case VarKind::Int64: return static_cast<double>(u_.l);
    case VarKind::Double:
    case VarKind::Date: return u_.d;
    // Recurses once at most: ToNumber answers a kind handled above or throws.
    default: return ToNumber().ToDouble();
  }
}

std::int64_t Value::ToInt64() const {
  switch (kind_) {
    case VarKind::Integer: return u_.i;
    case VarKind::Int64: return u_.l;
    case VarKind::Double:
    case VarKind::Date: return DoubleToInt64(u_.d);
    default: return ToNumber().ToInt64();
  }
}

std::int32_t Value::ToInt() const {
  if (kind_ == VarKind::Integer) return u_.i;
  // Rounding comes before the range test: 2147483647.4 fits, while 2147483647.5 rounds to
  // 2147483648 and overflows.
  const std::int64_t l = ToInt64();
  if (l < INT32_MIN || l > INT32_MAX) throw ScriptFault("Overflow");
  return static_cast<std::int32_t>(l);
}

double Value::ToDate(const FormatSettings& fs) const {
  if (kind_ == VarKind::String) {
    double serial;
    if (TextToDate(u_.s->text, fs, serial)) return serial;
    Value n;
    if (TextToNumber(u_.s->text, n)) return n.ToDouble();
    Mismatch(*this, "a date");
  }
  return ToDouble();
}

std::string Value::ToString(const FormatSettings& fs) const {
  switch (kind_) {
    case VarKind::Empty: return std::string();
    case VarKind::Null: NullUse();
    case VarKind::Boolean: return u_.b ? "True" : "False";
    case VarKind::Integer: return std::to_string(u_.i);
    case VarKind::Int64: return std::to_string(u_.l);
    case VarKind::Double: return NumberToText(u_.d);
    case VarKind::Date: return DateToText(u_.d, fs);
    case VarKind::String: return u_.s->text;
    default: Mismatch(*this, "text");
  }
}

void Value::AppendText(std::string_view more) {
  // Only an unshared string may grow in place, or the other holders would see the change.
  if (kind_ == VarKind::String && u_.s->refs == 1) {
    std::string& text = u_.s->text;
    const std::size_t needed = text.size() + more.size();
    // With size and capacity 100 and 8 more bytes, needed is 108, the estimated capacity 200 and
    // growth 100. The limit for one value is tested against needed, the budget against growth.
    const std::size_t growth = GrownCapacity(text.capacity(), needed) - text.capacity();
    ChargeValueMemory(needed, growth);
    text.append(more);
    // The estimate made room for the check; the count takes what it became.
    const std::size_t charge = StringCharge(text);
    AdjustValueMemory(static_cast<std::int64_t>(charge) - static_cast<std::int64_t>(u_.s->charged + growth));
    u_.s->charged = charge;
    return;
  }
  // Other kinds become text here, and Null raises a fault. The check comes before the reserve so
  // that the memory is not taken first; it counts nothing, because the string constructor charges
  // the finished text.
  const std::string head = ToString();
  CheckValueMemory(head.size() + more.size());
  std::string s;
  s.reserve(head.size() + more.size());
  s.append(head).append(more);
  *this = Value(std::move(s));
}

ArrBuf* Value::MutableArray() {
  if (kind_ != VarKind::Array) return nullptr;
  // Copies only when shared. The elements are copied as values, so strings and nested arrays
  // inside stay shared until they are changed themselves. The old buffer's count drops last, so a
  // failed copy leaves this value as it was.
  if (u_.a->refs > 1) {
    const std::size_t charge = u_.a->charged;
    ChargeValueMemory(charge, charge);
    ArrBuf* copy = nullptr;
    try {
      copy = new ArrBuf{1, u_.a->upper, u_.a->items, charge};
    } catch (...) {
      ReleaseValueMemory(charge);
      throw;
    }
    --u_.a->refs;
    u_.a = copy;
  }
  return u_.a;
}

const char* Value::TypeName() const {
  switch (kind_) {
    case VarKind::Empty: return "Empty";
    case VarKind::Null: return "Null";
    case VarKind::Boolean: return "Boolean";
    case VarKind::Integer: return "Integer";
    case VarKind::Int64: return "Int64";
    case VarKind::Double: return "Double";
    case VarKind::Date: return "Date";
    case VarKind::String: return "String";
    case VarKind::Object:
      if (!u_.o) return "Nothing";
      return u_.o->cls ? u_.o->cls->Name().c_str() : "Object";
    case VarKind::Array: return "Array";
  }
  return "Unknown";
}

int VarTypeCode(const Value& v) {
  // 8204 does not fit the enum's 8-bit type, so arrays are mapped here.
  if (v.Kind() == VarKind::Array) return 8204;
  return static_cast<int>(v.Kind());
}

}  // namespace rv::script
