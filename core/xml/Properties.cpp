/*
 * Turns property values into text and back, and looks up properties and classes by name, working
 * from the tables that each class's TClassInfo holds. A read or write by path first resolves the
 * dotted path to an object and a TPropInfo, then switches on the property's kind and calls the
 * matching typed accessor. Class lookups start at the most derived class and follow Parent upward.
 * The only shared mutable state is the class registry, guarded by a reader-writer lock; objects
 * themselves are not locked. Values a kind cannot take raise EPropertyError.
 */
#include "core/xml/Properties.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "core/xml/XmlChars.h"
#include "core/base/NumberUtils.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

// The order of the names matters: their indexes 0 and 1 are the ordinals that Boolean fields are
// read and written as.
const TEnumInfo& BooleanEnumInfo() {
  static const TEnumInfo info{"Boolean", {"False", "True"}};
  return info;
}

std::string EnumToStr(const TEnumInfo& info, std::int64_t value) {
  if (value < 0 || value >= static_cast<std::int64_t>(info.Names.size())) return {};
  return info.Names[static_cast<std::size_t>(value)];
}

// Returns the index of the first match, so a name's place in Names is its value. Blanks around the
// name are ignored.
int StrToEnum(const TEnumInfo& info, std::string_view name) {
  name = xmlchars::TrimView(name);
  for (std::size_t i = 0; i < info.Names.size(); ++i)
    if (SameText(info.Names[i], name)) return static_cast<int>(i);
  return -1;
}

std::string SetToText(const TEnumInfo& info, std::uint32_t mask, bool brackets, std::string_view separator) {
  std::string text = Norv_SetToStr(mask, info.Names);
  // Norv_SetToStr puts one bracket at each end; dropping the first and last character turns
  // "[a,b]" into "a,b".
  if (!brackets) text = text.substr(1, text.size() - 2);
  if (separator == ",") return text;
  std::string out;
  for (char c : text) {
    if (c == ',') out += separator;
    else out += c;
  }
  return out;
}

std::uint32_t TextToSet(const TEnumInfo& info, std::string_view text) {
  text = xmlchars::TrimView(text);
  // Each bracket is optional on its own. With members a, b and c in that order, "[a, c]" becomes
  // "a, c", then sets bits 0 and 2, giving mask 5.
  if (!text.empty() && text.front() == '[') text.remove_prefix(1);
  if (!text.empty() && text.back() == ']') text.remove_suffix(1);
  std::uint32_t mask = 0;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view item = xmlchars::TrimView(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Empty items are skipped, so "[]" gives mask 0 and a trailing comma does no harm.
    if (item.empty()) continue;
    const int value = StrToEnum(info, item);
    // The mask has 32 bits, so a member at index 32 or above cannot be held and is refused like an
    // unknown name.
    if (value < 0 || value >= 32)
      throw EPropertyError("'" + std::string(item) + "' is not a member of " + info.TypeName);
    mask |= 1u << value;
  }
  return mask;
}

const TClassInfo& TPersistent::StaticClassInfo() {
  static const TClassInfo info = [] {
    TClassInfo i;
    i.Name = "TPersistent";
    return i;
  }();
  return info;
}

bool TPropInfo::IsDefault(const TPersistent& object) const {
  switch (Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar:
    case TPropKind::pkEnum:
    case TPropKind::pkSet:
      // Without a declared default an ordinal never counts as default, not even at 0; the float
      // and string cases below fall back to 0.0 and "" instead.
      return OrdDefault && GetOrd(object) == *OrdDefault;
    case TPropKind::pkFloat:
      return GetFloat(object) == FloatDefault.value_or(0.0);
    case TPropKind::pkString:
      return GetStr(object) == StrDefault.value_or(std::string());
    case TPropKind::pkBinary:
      return GetStr(object).empty();
    case TPropKind::pkStringList:
      return GetList(object).empty();
    case TPropKind::pkObject:
      return GetObject(object) == nullptr;
  }
  return false;
}

// The pointers lead into the OwnProperties vectors of this class and its ancestors, so those
// tables must stay alive and unchanged while the result is used. With [A, B] in the parent and [B,
// C] here, the result is A, this class's B, then C.
std::vector<const TPropInfo*> TClassInfo::Properties() const {
  std::vector<const TPropInfo*> out = Parent ? Parent->Properties() : std::vector<const TPropInfo*>();
  // A class that redeclares an ancestor's property (a new default) keeps
  // the ancestor's place for it.
  for (const auto& p : OwnProperties) {
    auto same = std::find_if(out.begin(), out.end(), [&p](const TPropInfo* q) { return SameText(q->Name, p.Name); });
    if (same != out.end()) *same = &p;
    else out.push_back(&p);
  }
  return out;
}

std::vector<const TDefinedProperty*> TClassInfo::DefinedProperties() const {
  std::vector<const TDefinedProperty*> out = Parent ? Parent->DefinedProperties() : std::vector<const TDefinedProperty*>();
  for (const auto& d : OwnDefinedProperties) out.push_back(&d);
  return out;
}

const TDefinedProperty* TClassInfo::FindDefinedProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& d : c->OwnDefinedProperties)
      if (SameText(d.Name, name)) return &d;
  return nullptr;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const auto& p : c->OwnProperties)
      if (SameText(p.Name, name)) return &p;
  return nullptr;
}

// Compares addresses, not names, and counts a class as inheriting from itself. Each class
// therefore needs one single TClassInfo object.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == &other) return true;
  return false;
}

namespace {

// Holds pointers only, so a registered TClassInfo must live as long as lookups may return it; the
// function-local statics behind StaticClassInfo do.
struct Registry {
  std::shared_mutex lock;
  std::map<std::string, const TClassInfo*, TextLess> classes;
};

// Built on first use, so classes can be registered from static initialisers whatever order those
// run in.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

std::string OrdinalText(const TPropInfo& p, std::int64_t value) {
  if (p.Idents) {
    std::string name = p.Idents->IntToIdent(value);
    if (!name.empty()) return name;
  }
  return std::to_string(value);
}

namespace {

[[noreturn]] void BadValue(const TPropInfo& p, std::string_view text) {
  throw EPropertyError("Invalid property value '" + std::string(text) + "' for " + p.Name);
}

// Converts text to an ordinal and checks it against the kind before any setter runs. Numbers are
// tried before identifiers.
std::int64_t OrdinalFromText(const TPropInfo& p, std::string_view text) {
  std::string_view t = xmlchars::TrimView(text);
  if (p.Kind == TPropKind::pkEnum) {
    const int v = StrToEnum(*p.Enum, t);
    if (v < 0) BadValue(p, text);
    return v;
  }
  if (p.Kind == TPropKind::pkSet) return TextToSet(*p.Enum, t);
  std::int64_t v = 0;
  if (!TryStrToInt64(t, v) && !(p.Idents && p.Idents->IdentToInt(t, v))) {
    // Tests the untrimmed text, so that a lone blank is still one character. "A" gives 65, and the
    // unsigned cast keeps bytes above 127 positive.
    if (p.Kind == TPropKind::pkChar && text.size() == 1) return static_cast<unsigned char>(text[0]);
    BadValue(p, text);
  }
  // Identifier values pass through these range checks too, not just parsed numbers.
  if (p.Kind == TPropKind::pkInteger && (v < INT32_MIN || v > INT32_MAX)) BadValue(p, text);
  if (p.Kind == TPropKind::pkChar && (v < 0 || v > 255)) BadValue(p, text);
  return v;
}

// Takes CR LF, a lone CR or a lone LF as a line's end. A break at the very end adds no empty line,
// so "a\r\n\r\nb\r\n" gives "a", "" and "b", and the text GetPropText builds from such lines reads
// back the same.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t br = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, br));
    if (br == std::string_view::npos) break;
    text.remove_prefix(br + (text.substr(br, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

}  // namespace

void RegisterClass(const TClassInfo& info) {
  Registry& r = TheRegistry();
  std::unique_lock guard(r.lock);
  // emplace leaves an existing entry alone, so registering a name again changes nothing and raises
  // no error.
  r.classes.emplace(info.Name, &info);
}

const TClassInfo* FindClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::shared_lock guard(r.lock);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

// For "Font.Size" the first round finds Font, which must be an object property, and steps into its
// object; the second finds Size there and returns that object with it. The lookup uses the actual
// class of each object reached. An unknown name, a non-object in the middle or a null sub-object
// gives an empty target.
TPropTarget FindPropPath(TPersistent& object, std::string_view path) {
  TPersistent* at = &object;
  path = xmlchars::TrimView(path);
  for (;;) {
    const std::size_t dot = path.find('.');
    std::string_view head = xmlchars::TrimView(path.substr(0, dot));
    const TPropInfo* p = at->GetClassInfo().FindProperty(head);
    if (!p) return {};
    if (dot == std::string_view::npos) return {at, p};
    if (p->Kind != TPropKind::pkObject) return {};
    at = p->GetObject(*at);
    if (!at) return {};
    path = path.substr(dot + 1);
  }
}

namespace {

// The const_cast lets readers share FindPropPath with writers; GetPropText must therefore call
// only getters on the target.
TPropTarget RequirePath(const TPersistent& object, std::string_view path) {
  TPropTarget t = FindPropPath(const_cast<TPersistent&>(object), path);
  if (!t.Prop)
    throw EPropertyError("Property " + std::string(path) + " does not exist in " + object.GetClassInfo().Name);
  return t;
}

}  // namespace

std::string GetPropText(const TPersistent& object, std::string_view path) {
  const TPropTarget t = RequirePath(object, path);
  const TPropInfo& p = *t.Prop;
  switch (p.Kind) {
    case TPropKind::pkEnum: return EnumToStr(*p.Enum, p.GetOrd(*t.Object));
    case TPropKind::pkSet: return SetToText(*p.Enum, static_cast<std::uint32_t>(p.GetOrd(*t.Object)));
    case TPropKind::pkChar: return std::string(1, static_cast<char>(p.GetOrd(*t.Object)));
    case TPropKind::pkInteger:
    case TPropKind::pkInt64: return OrdinalText(p, p.GetOrd(*t.Object));
    case TPropKind::pkFloat: return FloatToShortestStr(p.GetFloat(*t.Object));
    case TPropKind::pkString:
    case TPropKind::pkBinary: return p.GetStr(*t.Object);
    case TPropKind::pkStringList: {
      std::string out;
      // Every line is ended, the last included, so a list holding one empty line differs from an
      // empty list.
      for (const auto& l : p.GetList(*t.Object)) out += l + "\r\n";
      return out;
    }
    case TPropKind::pkObject: {
      TPersistent* sub = p.GetObject(*t.Object);
      return sub ? sub->GetClassInfo().Name : std::string();
    }
  }
  return {};
}

void SetPropText(TPersistent& object, std::string_view path, std::string_view text) {
  const TPropTarget t = RequirePath(object, path);
  const TPropInfo& p = *t.Prop;
  switch (p.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkInt64:
    case TPropKind::pkChar:
    case TPropKind::pkEnum:
    case TPropKind::pkSet:
      // The text is converted before the setter is called, so a refused text leaves the property
      // as it was.
      p.SetOrd(*t.Object, OrdinalFromText(p, text));
      return;
    case TPropKind::pkFloat: {
      double v = 0;
      if (!TryStrToFloatTolerant(xmlchars::TrimView(text), v)) BadValue(p, text);
      p.SetFloat(*t.Object, v);
      return;
    }
    case TPropKind::pkString:
    case TPropKind::pkBinary:
      // Stored as given, without trimming, since blanks are part of the value.
      p.SetStr(*t.Object, std::string(text));
      return;
    case TPropKind::pkStringList:
      p.SetList(*t.Object, SplitLines(text));
      return;
    case TPropKind::pkObject:
      throw EPropertyError("Property " + p.Name + " holds an object and cannot be set from text");
  }
}

void SetPropVariant(TPersistent& object, std::string_view path, const TVariant& value) {
  const TPropTarget t = RequirePath(object, path);
  const TPropInfo& p = *t.Prop;
  // Texts take the whole route of SetPropText, including its parsing by kind.
  if (const auto* s = std::get_if<std::string>(&value)) return SetPropText(object, path, *s);
  if (std::holds_alternative<std::monostate>(value)) BadValue(p, "(empty)");
  const bool isBool = std::holds_alternative<bool>(value);
  const double number = isBool ? (std::get<bool>(value) ? 1 : 0)
                        : std::holds_alternative<double>(value) ? std::get<double>(value)
                                                                : static_cast<double>(std::get<std::int64_t>(value));
  switch (p.Kind) {
    case TPropKind::pkFloat:
      p.SetFloat(*t.Object, number);
      return;
    case TPropKind::pkString:
      // Integers are formatted from the variant itself rather than from number, because a double
      // cannot hold every 64-bit value exactly.
      if (isBool) p.SetStr(*t.Object, std::get<bool>(value) ? "True" : "False");
      else if (std::holds_alternative<double>(value)) p.SetStr(*t.Object, FloatToShortestStr(number));
      else p.SetStr(*t.Object, std::to_string(std::get<std::int64_t>(value)));
      return;
    case TPropKind::pkObject:
    case TPropKind::pkStringList:
    case TPropKind::pkBinary:
      // BadValue does not return, so control never falls into the default case.
      BadValue(p, "(number)");
    default: {
      const auto v = static_cast<std::int64_t>(number);
      // Refuses fractions instead of rounding them: 2.5 becomes 2, which differs from 2.5, while
      // 3.0 passes as 3.
      if (static_cast<double>(v) != number) BadValue(p, FloatToShortestStr(number));
      if (p.Kind == TPropKind::pkEnum && (v < 0 || v >= static_cast<std::int64_t>(p.Enum->Names.size())))
        BadValue(p, std::to_string(v));
      p.SetOrd(*t.Object, v);
    }
  }
}

}  // namespace rv
