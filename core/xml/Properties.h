// The property model: published properties declared once per class, in a
// table of (name, kind, default) with typed access.  Everything that
// streams objects by property name uses it: the component text and its XML
// form (ComponentText.h, ComponentXml.h), preference records, sheet pages
// and parameter forms.
//
// Declaring a class:
//
//   class TMyEdit : public TComponent {
//   public:
//     int MaxLength = 0;
//     bool ReadOnly = false;
//     std::string Caption;
//     const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
//     static const TClassInfo& StaticClassInfo();
//   };
//
//   const TClassInfo& TMyEdit::StaticClassInfo() {
//     static const TClassInfo info = TClassBuilder<TMyEdit>("TMyEdit", &TComponent::StaticClassInfo())
//         .Integer("MaxLength", &TMyEdit::MaxLength, 0)
//         .Boolean("ReadOnly", &TMyEdit::ReadOnly, false)
//         .String("Caption", &TMyEdit::Caption)
//         .Creatable()
//         .Build();
//     return info;
//   }
//   // once at start, for classes read back by name:  RegisterClass(TMyEdit::StaticClassInfo());
//
// Properties are listed ancestors first, each class in declaration order;
// a property a class redeclares (with its own default) keeps its ancestor's
// place.
// A default, when given, is the value that the component text leaves out;
// without one, ordinal properties are always written and floats, strings,
// lists and binary data are left out when zero or empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/base/Variant.h"

namespace rv {

class EPropertyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TPropKind {
  pkInteger,     // 32-bit
  pkInt64,
  pkChar,        // one byte, streamed as its ordinal
  pkEnum,        // an enumeration, Booleans included; values 0..n-1
  pkSet,         // a bit mask over an enumeration (bit i = member i)
  pkFloat,
  pkString,
  pkStringList,  // a list of lines
  pkBinary,      // bytes
  pkObject,      // a sub-object whose own properties are streamed
};

// The names of an enumeration's members, in value order.
struct TEnumInfo {
  std::string TypeName;
  std::vector<std::string> Names;
};

// False, True.
const TEnumInfo& BooleanEnumInfo();
// The member's name; "" for a value outside the enumeration.
std::string EnumToStr(const TEnumInfo& info, std::int64_t value);
// The value of a name (ignoring case); -1 when unknown.
int StrToEnum(const TEnumInfo& info, std::string_view name);
// "[a,b]" as Norv_SetToStr (core/base) gives it, or "a,b" without brackets;
// members in member order, joined by separator.
std::string SetToText(const TEnumInfo& info, std::uint32_t mask, bool brackets = true, std::string_view separator = ",");
// Reads "[a, b]" or "a,b"; an unknown name raises EPropertyError.
std::uint32_t TextToSet(const TEnumInfo& info, std::string_view text);

class TClassInfo;

// Base of every class with published properties.
class TPersistent {
public:
  virtual ~TPersistent() = default;
  virtual const TClassInfo& GetClassInfo() const = 0;
  static const TClassInfo& StaticClassInfo();
};

// Integer properties whose values may be written as identifiers (colour
// names such as clWindowText, font charsets, cursors): the name of a value,
// or "" when the value has none, and the value of a name (false when the
// name is unknown).  Such values are written by name where one exists.
struct TIdentMap {
  std::function<std::string(std::int64_t)> IntToIdent;
  std::function<bool(std::string_view, std::int64_t&)> IdentToInt;
};

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::pkInteger;
  const TEnumInfo* Enum = nullptr;  // pkEnum and pkSet
  const TIdentMap* Idents = nullptr;  // pkInteger written by name
  std::string TypeName;             // the declared type, such as "TStringList" or "TFont"

  std::optional<std::int64_t> OrdDefault;
  std::optional<double> FloatDefault;
  std::optional<std::string> StrDefault;

  std::function<std::int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, std::int64_t)> SetOrd;
  std::function<double(const TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<std::string(const TPersistent&)> GetStr;  // pkString, pkBinary
  std::function<void(TPersistent&, std::string)> SetStr;
  std::function<std::vector<std::string>(const TPersistent&)> GetList;
  std::function<void(TPersistent&, std::vector<std::string>)> SetList;
  std::function<TPersistent*(const TPersistent&)> GetObject;  // pkObject; may answer nullptr
  // Whether the property is stored at all; always when not set.
  std::function<bool(const TPersistent&)> Stored;

  bool IsStored(const TPersistent& object) const { return !Stored || Stored(object); }
  // True when the value equals the default as the component text sees it.
  bool IsDefault(const TPersistent& object) const;
};

// A property the class streams itself, after its published ones, as a list
// of string lists (the component text's "Name = ( ( 'a' 'b' ) ( ... ) )").
// Read raises what the class refuses; the reader names the line.
using TDefinedValue = std::vector<std::vector<std::string>>;
struct TDefinedProperty {
  std::string Name;
  std::function<TDefinedValue(const TPersistent&)> Write;
  std::function<void(TPersistent&, TDefinedValue)> Read;
};

class TClassInfo {
public:
  std::string Name;
  const TClassInfo* Parent = nullptr;
  std::vector<TPropInfo> OwnProperties;
  std::vector<TDefinedProperty> OwnDefinedProperties;
  // Makes an instance for reading by class name; empty for classes that
  // cannot be created that way.
  std::function<std::unique_ptr<TPersistent>()> Factory;

  // Every property, ancestors first.
  std::vector<const TPropInfo*> Properties() const;
  // By name, ignoring case; the most derived declaration wins.
  const TPropInfo* FindProperty(std::string_view name) const;
  bool InheritsFrom(const TClassInfo& other) const;
  // Defined properties, ancestors first; by name ignoring case.
  std::vector<const TDefinedProperty*> DefinedProperties() const;
  const TDefinedProperty* FindDefinedProperty(std::string_view name) const;
};

// Registration of classes that are read back by name (component text).
// Safe to call from several threads; registering a name twice keeps the
// first unless it is the same class.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// Builds the table of one class; see the example at the top.
template <class T>
class TClassBuilder {
public:
  TClassBuilder(std::string name, const TClassInfo* parent) {
    info_.Name = std::move(name);
    info_.Parent = parent;
  }

  // Ordinal properties from a field.
  template <class F>
  TClassBuilder& Integer(std::string name, F T::*field, std::optional<std::int64_t> def = {}) {
    return Ordinal(std::move(name), TPropKind::pkInteger, field, nullptr, def);
  }
  template <class F>
  TClassBuilder& Int64(std::string name, F T::*field, std::optional<std::int64_t> def = {}) {
    return Ordinal(std::move(name), TPropKind::pkInt64, field, nullptr, def);
  }
  TClassBuilder& Char(std::string name, char T::*field, std::optional<char> def = {}) {
    std::optional<std::int64_t> d;
    if (def) d = static_cast<unsigned char>(*def);
    return Ordinal(std::move(name), TPropKind::pkChar, field, nullptr, d);
  }
  TClassBuilder& Boolean(std::string name, bool T::*field, std::optional<bool> def = {}) {
    std::optional<std::int64_t> d;
    if (def) d = *def ? 1 : 0;
    return Ordinal(std::move(name), TPropKind::pkEnum, field, &BooleanEnumInfo(), d);
  }
  template <class E>
  TClassBuilder& Enum(std::string name, E T::*field, const TEnumInfo& info,
                     std::type_identity_t<std::optional<E>> def = {}) {
    std::optional<std::int64_t> d;
    if (def) d = static_cast<std::int64_t>(*def);
    return Ordinal(std::move(name), TPropKind::pkEnum, field, &info, d);
  }
  TClassBuilder& Set(std::string name, std::uint32_t T::*field, const TEnumInfo& info,
                     std::optional<std::uint32_t> def = {}) {
    std::optional<std::int64_t> d;
    if (def) d = *def;
    return Ordinal(std::move(name), TPropKind::pkSet, field, &info, d);
  }
  // Any ordinal kind through a getter and a setter: get(const T&) and
  // set(T&, value), such as lambdas calling the class's own accessors.
  template <class G, class S>
  TClassBuilder& OrdinalAccess(std::string name, TPropKind kind, G get, S set, const TEnumInfo* info = nullptr,
                               std::optional<std::int64_t> def = {}) {
    TPropInfo p = Base(std::move(name), kind);
    p.Enum = info;
    p.OrdDefault = def;
    p.GetOrd = [get](const TPersistent& o) { return static_cast<std::int64_t>(get(static_cast<const T&>(o))); };
    p.SetOrd = [set](TPersistent& o, std::int64_t v) { set(static_cast<T&>(o), v); };
    return Add(std::move(p));
  }

  TClassBuilder& Float(std::string name, double T::*field, std::optional<double> def = {}) {
    return FloatAccess(
        std::move(name), [field](const T& o) { return o.*field; }, [field](T& o, double v) { o.*field = v; }, def);
  }
  template <class G, class S>
  TClassBuilder& FloatAccess(std::string name, G get, S set, std::optional<double> def = {}) {
    TPropInfo p = Base(std::move(name), TPropKind::pkFloat);
    p.FloatDefault = def;
    p.GetFloat = [get](const TPersistent& o) { return static_cast<double>(get(static_cast<const T&>(o))); };
    p.SetFloat = [set](TPersistent& o, double v) { set(static_cast<T&>(o), v); };
    return Add(std::move(p));
  }

  TClassBuilder& String(std::string name, std::string T::*field, std::optional<std::string> def = {}) {
    return StringAccess(
        std::move(name), [field](const T& o) { return o.*field; },
        [field](T& o, std::string v) { o.*field = std::move(v); }, std::move(def));
  }
  template <class G, class S>
  TClassBuilder& StringAccess(std::string name, G get, S set, std::optional<std::string> def = {},
                              TPropKind kind = TPropKind::pkString) {
    TPropInfo p = Base(std::move(name), kind);
    p.StrDefault = std::move(def);
    p.GetStr = [get](const TPersistent& o) { return std::string(get(static_cast<const T&>(o))); };
    p.SetStr = [set](TPersistent& o, std::string v) { set(static_cast<T&>(o), std::move(v)); };
    return Add(std::move(p));
  }
  TClassBuilder& Binary(std::string name, std::string T::*field) {
    return StringAccess(
        std::move(name), [field](const T& o) { return o.*field; },
        [field](T& o, std::string v) { o.*field = std::move(v); }, std::nullopt, TPropKind::pkBinary);
  }

  TClassBuilder& StringList(std::string name, std::vector<std::string> T::*field) {
    TPropInfo p = Base(std::move(name), TPropKind::pkStringList);
    p.TypeName = "TStringList";
    p.GetList = [field](const TPersistent& o) { return static_cast<const T&>(o).*field; };
    p.SetList = [field](TPersistent& o, std::vector<std::string> v) { static_cast<T&>(o).*field = std::move(v); };
    return Add(std::move(p));
  }

  // A list of lines through a getter and a setter (a writer that rebuilds
  // what depends on the list).
  template <class G, class S>
  TClassBuilder& StringListAccess(std::string name, G get, S set) {
    TPropInfo p = Base(std::move(name), TPropKind::pkStringList);
    p.TypeName = "TStringList";
    p.GetList = [get](const TPersistent& o) { return std::vector<std::string>(get(static_cast<const T&>(o))); };
    p.SetList = [set](TPersistent& o, std::vector<std::string> v) { set(static_cast<T&>(o), std::move(v)); };
    return Add(std::move(p));
  }

  // A sub-object held by the object: get(const T&) answers a pointer to it
  // (or nullptr); its properties stream under "Name." prefixes.
  template <class G>
  TClassBuilder& Object(std::string name, std::string typeName, G get) {
    TPropInfo p = Base(std::move(name), TPropKind::pkObject);
    p.TypeName = std::move(typeName);
    p.GetObject = [get](const TPersistent& o) -> TPersistent* { return get(static_cast<const T&>(o)); };
    return Add(std::move(p));
  }

  // The last property added (an integer) reads and writes identifiers.
  TClassBuilder& Idents(const TIdentMap& map) {
    info_.OwnProperties.back().Idents = &map;
    return *this;
  }

  // The last property added is stored only when stored(const T&) says so.
  template <class P>
  TClassBuilder& StoredWhen(P stored) {
    info_.OwnProperties.back().Stored = [stored](const TPersistent& o) {
      return static_cast<bool>(stored(static_cast<const T&>(o)));
    };
    return *this;
  }

  // A defined property: write(const T&) gives its lists, read(T&, lists)
  // takes them.
  template <class W, class R>
  TClassBuilder& Defined(std::string name, W write, R read) {
    info_.OwnDefinedProperties.push_back(
        {std::move(name), [write](const TPersistent& o) { return TDefinedValue(write(static_cast<const T&>(o))); },
         [read](TPersistent& o, TDefinedValue v) { read(static_cast<T&>(o), std::move(v)); }});
    return *this;
  }

  // Instances can be made by class name (needs a default constructor).
  TClassBuilder& Creatable() {
    info_.Factory = [] { return std::unique_ptr<TPersistent>(new T()); };
    return *this;
  }

  TClassInfo Build() { return std::move(info_); }

private:
  TPropInfo Base(std::string name, TPropKind kind) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    return p;
  }
  TClassBuilder& Add(TPropInfo p) {
    info_.OwnProperties.push_back(std::move(p));
    return *this;
  }
  template <class F>
  TClassBuilder& Ordinal(std::string name, TPropKind kind, F T::*field, const TEnumInfo* info,
                         std::optional<std::int64_t> def) {
    return OrdinalAccess(
        std::move(name), kind, [field](const T& o) { return static_cast<std::int64_t>(o.*field); },
        [field](T& o, std::int64_t v) { o.*field = static_cast<F>(v); }, info, def);
  }

  TClassInfo info_;
};

// A property reached by a dotted path ("Font.Size"): every segment but the
// last names an object property.  nullptr members when the path fails.
struct TPropTarget {
  TPersistent* Object = nullptr;
  const TPropInfo* Prop = nullptr;
};
TPropTarget FindPropPath(TPersistent& object, std::string_view path);

// The value of a property (dotted paths allowed) as text: enumerations and
// identifier-named integers by name, sets as "[a,b]", floats in the shortest exact form with "." (as
// FloatToShortestStr), lists
// as lines joined by CR LF.  Raises EPropertyError for an unknown path.
std::string GetPropText(const TPersistent& object, std::string_view path);
// An integer property's value as the component text writes it: its
// identifier when the property has one for the value, else the number.
std::string OrdinalText(const TPropInfo& p, std::int64_t value);
// Sets a property from plain text (the forms GetPropText gives); raises
// EPropertyError for an unknown path or a text the kind cannot take.
void SetPropText(TPersistent& object, std::string_view path, std::string_view text);

// Sets a property from a variant: texts as SetPropText, numbers and
// Booleans converted to the property's kind.
void SetPropVariant(TPersistent& object, std::string_view path, const TVariant& value);

}  // namespace rv
