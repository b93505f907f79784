/*
 * Lets scripts read and write an object's published properties by path. Both directions resolve
 * the path to a target object and its property record, then convert between the script value and
 * the property according to its kind. Writes compare with the current value first, so the result
 * tells whether something changed.
 */
#include "sheets/form/ScriptProperties.h"

#include <cstdint>
#include <string>

namespace rv {

using script::Value;

// On false, out is left untouched. Enums and sets come back as their ordinal number, and a string
// list as one text with CR LF after every line, so "a" and "b" give "a\r\nb\r\n".
bool ReadScriptProperty(TPersistent& object, std::string_view path, Value& out) {
  const TPropTarget t = FindPropPath(object, path);
  if (!t.Prop) return false;
  const TPropInfo& p = *t.Prop;
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar:
    case TPropKind::pkEnum:
    case TPropKind::pkSet: out = Value::Int(p.GetOrd(*t.Object)); return true;
    case TPropKind::pkFloat: out = Value(p.GetFloat(*t.Object)); return true;
    case TPropKind::pkString:
    case TPropKind::pkBinary: out = Value(p.GetStr(*t.Object)); return true;
    case TPropKind::pkStringList: {
      std::string text;
      for (const std::string& line : p.GetList(*t.Object)) text += line + "\r\n";
      out = Value(std::move(text));
      return true;
    }
    case TPropKind::pkObject: return false;
  }
  return false;
}

namespace {

// Looks the value's text up as a member name. It runs before WriteOrdinal, so a bad name raises
// even when the property has no setter.
std::int64_t EnumValue(const TPropInfo& p, const Value& value, const script::FormatSettings& fs) {
  const std::string name = value.ToString(fs);
  const int ordinal = p.Enum ? StrToEnum(*p.Enum, name) : -1;
  if (ordinal < 0)
    throw script::ScriptFault("Invalid value '" + name + "' for property " + p.Name +
                              (p.Enum ? " of type " + p.Enum->TypeName : std::string()));
  return ordinal;
}

// Skipping an equal value keeps the setter, and whatever it sets off, from running needlessly.
bool WriteOrdinal(const TPropInfo& p, TPersistent& target, std::int64_t wanted) {
  if (!p.SetOrd || p.GetOrd(target) == wanted) return false;
  p.SetOrd(target, wanted);
  return true;
}

}  // namespace

// False covers several cases alike: no such property, no setter, a value already equal, or a kind
// that cannot be written here.
bool WriteScriptProperty(TPersistent& object, std::string_view path, const Value& value,
                         const script::FormatSettings& fs) {
  const TPropTarget t = FindPropPath(object, path);
  if (!t.Prop) return false;
  const TPropInfo& p = *t.Prop;
  TPersistent& target = *t.Object;
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkSet:
    case TPropKind::pkInt64: return WriteOrdinal(p, target, value.ToInt64());
    case TPropKind::pkEnum: return WriteOrdinal(p, target, EnumValue(p, value, fs));
    case TPropKind::pkChar: {
      const std::string text = value.ToString(fs);
      // The first byte alone counts, as 0 to 255: "AB" writes 65 and empty text writes 0.
      return WriteOrdinal(p, target, text.empty() ? 0 : static_cast<unsigned char>(text[0]));
    }
    case TPropKind::pkFloat: {
      const double wanted = value.ToDouble();
      if (!p.SetFloat || p.GetFloat(target) == wanted) return false;
      p.SetFloat(target, wanted);
      return true;
    }
    case TPropKind::pkString: {
      std::string wanted = value.ToString(fs);
      if (!p.SetStr || p.GetStr(target) == wanted) return false;
      p.SetStr(target, std::move(wanted));
      return true;
    }
    case TPropKind::pkStringList:
    case TPropKind::pkBinary:
    case TPropKind::pkObject: return false;
  }
  return false;
}

}  // namespace rv
