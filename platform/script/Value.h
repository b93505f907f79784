// The variant value of the Basic engine.  Every script value is one of:
// Empty, Null, Boolean, Integer (32-bit), Int64, Double, String (Windows-1252
// bytes), Date (days since 1899-12-30, the fraction the time of day), Object
// (a reference to a host object or a class, or Nothing) and Array (0-based,
// one or more dimensions, elements are values).
//
// The conversion rules between them are written down once, in Conversions.md
// beside this header, and implemented in Value.cpp and Convert.cpp.
//
// Values are cheap to copy: strings, arrays and object boxes are shared with
// a reference count and copied on write.  The count is not atomic, so one
// value (and its copies) belongs to one thread at a time, like the engine
// that made it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/text/FormatSettings.h"

namespace rv::script {

class ClassInfo;

// The type codes that VarType answers.
enum class VarKind : std::uint8_t {
  Empty = 0,
  Null = 1,
  Integer = 3,
  Double = 5,
  Date = 7,
  String = 8,
  Object = 9,
  Boolean = 11,
  Int64 = 20,
  Array = 24,  // VarType reports 8204 (array of variants)
};

// Raised for a script-level fault (type mismatch, bad index, a host refusal).
// Host handlers throw it (or any std::exception) to stop the script; the
// engine adds the position of the failing statement.
class ScriptFault : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// How dates are written and read as text: the text layer's settings (the
// engine's default is the fixed StoredFormatSettings()).  Numbers are always
// written and read with "." and no thousands separator (Conversions.md).
using FormatSettings = TFormatSettings;

class Value;

// The shared buffers behind strings, arrays and objects.  A string's and an
// array's charged is what it counts on its thread's memory meter
// (ValueMemory.h), given back when it is freed.
struct StrBuf {
  std::uint32_t refs = 1;
  std::string text;
  std::size_t charged = 0;
};
struct ArrBuf {
  std::uint32_t refs = 1;
  std::vector<std::int32_t> upper;  // upper bound of each dimension
  std::vector<Value> items;         // row-major
  std::size_t charged = 0;
};
struct ObjBox {
  std::uint32_t refs = 1;
  void* ptr = nullptr;              // the object; null for a class reference
  const ClassInfo* cls = nullptr;
  std::shared_ptr<void> owner;      // set when the script owns the object
  bool isClass = false;
};

class Value {
public:
  Value() noexcept : kind_(VarKind::Empty) { u_.l = 0; }
  Value(bool b) noexcept : kind_(VarKind::Boolean) { u_.l = 0; u_.b = b; }
  Value(std::int32_t i) noexcept : kind_(VarKind::Integer) { u_.l = 0; u_.i = i; }
  Value(std::int64_t l) noexcept : kind_(VarKind::Int64) { u_.l = l; }
  Value(double d) noexcept : kind_(VarKind::Double) { u_.d = d; }
  // Any other integer type (size_t, long long, short ...): Integer when it
  // fits 32 bits, else Int64.
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, std::int32_t> && !std::is_same_v<T, std::int64_t> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  Value(T n) noexcept : Value(static_cast<std::int64_t>(n)) {
    if (u_.l >= INT32_MIN && u_.l <= INT32_MAX) {
      kind_ = VarKind::Integer;
      u_.i = static_cast<std::int32_t>(u_.l);
    }
  }
  Value(std::string s);
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(const char* s) : Value(std::string(s)) {}
  Value(const Value& o) noexcept : kind_(o.kind_), u_(o.u_) { AddRef(); }
  Value(Value&& o) noexcept : kind_(o.kind_), u_(o.u_) { o.kind_ = VarKind::Empty; }
  ~Value() { if (HasBuffer()) Release(); }
  Value& operator=(const Value& o) noexcept {
    o.AddRef();  // first, so that assigning a value to itself is safe
    if (HasBuffer()) Release();
    kind_ = o.kind_;
    u_ = o.u_;
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    if (HasBuffer()) Release();
    kind_ = o.kind_;
    u_ = o.u_;
    o.kind_ = VarKind::Empty;
    return *this;
  }

  static Value Null() { Value v; v.kind_ = VarKind::Null; return v; }
  static Value Date(double serial) { Value v(serial); v.kind_ = VarKind::Date; return v; }
  // Integer when the number fits 32 bits, else Int64.
  static Value Int(std::int64_t n) {
    return n >= INT32_MIN && n <= INT32_MAX ? Value(static_cast<std::int32_t>(n)) : Value(n);
  }
  // A reference to an object the host keeps alive (the script cannot free it).
  static Value Object(void* ptr, const ClassInfo* cls);
  // A reference to an object the script owns: freed with the last reference.
  static Value Owned(std::shared_ptr<void> obj, const ClassInfo* cls);
  template <class T>
  static Value Owned(std::shared_ptr<T> obj, const ClassInfo* cls) {
    void* p = obj.get();
    Value v = Owned(std::shared_ptr<void>(std::move(obj)), cls);
    v.u_.o->ptr = p;
    return v;
  }
  static Value Nothing();
  static Value ClassRef(const ClassInfo* cls);
  // A 0-based array with the given upper bounds (each >= -1), filled with Empty.
  static Value Array(const std::vector<std::int32_t>& upper);
  static Value ArrayOf(std::vector<Value> items);

  VarKind Kind() const { return kind_; }
  bool IsEmpty() const { return kind_ == VarKind::Empty; }
  bool IsNull() const { return kind_ == VarKind::Null; }
  bool IsString() const { return kind_ == VarKind::String; }
  bool IsObject() const { return kind_ == VarKind::Object; }
  bool IsArray() const { return kind_ == VarKind::Array; }
  bool IsNumeric() const {  // Boolean, Integer, Int64, Double, Date, Empty
    return kind_ == VarKind::Integer || kind_ == VarKind::Double || kind_ == VarKind::Int64 ||
           kind_ == VarKind::Boolean || kind_ == VarKind::Date || kind_ == VarKind::Empty;
  }
  bool IsNothing() const { return kind_ == VarKind::Object && u_.o == nullptr; }

  // Raw access; only valid for the matching kind.
  bool RawBool() const { return u_.b; }
  std::int32_t RawInt() const { return u_.i; }
  std::int64_t RawInt64() const { return u_.l; }
  double RawDouble() const { return u_.d; }
  const std::string& RawString() const { return u_.s->text; }
  ObjBox* RawObject() const { return u_.o; }
  ArrBuf* RawArray() const { return u_.a; }

  // Conversions (Conversions.md); each throws ScriptFault when not possible.
  bool ToBool() const;
  std::int32_t ToInt() const;     // rounds half to even; Overflow outside 32 bits
  std::int64_t ToInt64() const;   // rounds half to even
  double ToDouble() const;
  double ToDate(const FormatSettings& fs = StoredFormatSettings()) const;
  std::string ToString(const FormatSettings& fs = StoredFormatSettings()) const;
  // Numeric view of a value for arithmetic: Integer, Int64, Double or Date;
  // Boolean gives -1/0, Empty 0, numeric text its number.
  Value ToNumber() const;

  // Object access.
  void* ObjectPtr() const { return kind_ == VarKind::Object && u_.o ? u_.o->ptr : nullptr; }
  const ClassInfo* ObjectClass() const { return kind_ == VarKind::Object && u_.o ? u_.o->cls : nullptr; }
  bool IsClassRef() const { return kind_ == VarKind::Object && u_.o && u_.o->isClass; }
  bool IsScriptOwned() const { return kind_ == VarKind::Object && u_.o && u_.o->owner != nullptr; }

  // Strings: the text is appended in place when this value holds the only
  // reference (the engine uses it for s = s & x).  Like every string and
  // array made while a run with limits goes on, it raises MemoryLimitFault
  // (ValueMemory.h) before it would break them.
  void AppendText(std::string_view more);
  // Arrays: makes this array unshared so it can be changed.
  ArrBuf* MutableArray();

  const char* TypeName() const;

private:
  bool HasBuffer() const noexcept {
    return kind_ == VarKind::String || kind_ == VarKind::Array || kind_ == VarKind::Object;
  }
  void AddRef() const noexcept {
    switch (kind_) {
      case VarKind::String: ++u_.s->refs; break;
      case VarKind::Array: ++u_.a->refs; break;
      case VarKind::Object: if (u_.o) ++u_.o->refs; break;
      default: break;
    }
  }
  void Release() noexcept;

  VarKind kind_;
  union U {
    bool b;
    std::int32_t i;
    std::int64_t l;
    double d;
    StrBuf* s;
    ArrBuf* a;
    ObjBox* o;
  } u_;
};

// VarType's answer for a value.
int VarTypeCode(const Value& v);

}  // namespace rv::script
