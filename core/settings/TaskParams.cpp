/*
 * Keeps a task's parameters as text and converts that text at the edges: typed getters and
 * setters, TaskParams XML and the folder registry. Loads from a file, stream or string all end in
 * LoadFromNode, which fills the list through AddParam; the saves all pass through WriteXML.
 * SaveValues and LoadValues move only the values, under the key Name, so the parameters and the
 * name must be in place before either is called. Names are matched ignoring case throughout, and
 * the type of a parameter matters mainly when its value meets the registry.
 */
#include "core/settings/TaskParams.h"
#include "platform/stream/AtomicFile.h"

#include "core/base/ListError.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/codec/Base64.h"
#include "core/settings/FolderRegistry.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// Indexed by the numeric value of TTaskParamType, so the order must follow the enumeration; the
// conversions below use the position in both directions.
constexpr const char* kTypeNames[] = {"tptUnknown", "tptString", "tptInteger", "tptFloat",
                                      "tptDate",    "tptBinary", "tptBoolean", "tptEnum"};

// Only the first character counts: "t" and "True" are true, while "1", "yes" and " True" with its
// leading blank are false.
bool StartsWithT(std::string_view v) { return !v.empty() && (v[0] == 'T' || v[0] == 't'); }

std::string JoinLines(const std::vector<std::string>& lines, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += sep;
    out += lines[i];
  }
  return out;
}

// Takes LF and CRLF alike, dropping one CR before each break. "a\r\nb" gives "a" and "b"; "a\n"
// gives "a" and an empty line, since the loop still runs when start equals the size. Empty text
// gives one empty line, not an empty list.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto lf = text.find('\n', start);
    std::string line(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// True for a list without lines as well as for one holding only white space, so the single empty
// line SplitLines makes of an empty script is not written back as a script.
bool IsBlank(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (!Trim(l).empty()) return false;
  return true;
}

// SaveValue="..." as a Boolean word or a number; anything else is an error.
bool ParseSaveValue(const std::string& text) {
  const std::string t = Trim(text);
  if (SameText(t, "True")) return true;
  if (SameText(t, "False")) return false;
  std::int64_t n = 0;
  // Any number but 0 counts as true, so "-1" is true and "0" is false.
  if (TryStrToInt64(t, n)) return n != 0;
  throw EConvertError("'" + t + "' is not a valid boolean value");
}

int EnumIndex(const TTaskParam& p, std::string_view text) {
  for (std::size_t i = 0; i < p.Enums.size(); ++i)
    if (SameText(p.Enums[i], text)) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string TaskParamTypeName(TTaskParamType type) {
  // A negative value turns into a huge index here, so the one upper bound check sends it to
  // "tptUnknown" too.
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kTypeNames) ? kTypeNames[i] : kTypeNames[0];
}

TTaskParamType TaskParamTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kTypeNames); ++i)
    if (SameText(kTypeNames[i], Trim(name))) return static_cast<TTaskParamType>(i);
  return tptUnknown;
}

bool LooksLikeSecret(std::string_view paramName) { return LowerCase(paramName).find("password") != std::string::npos; }

// ---- TTaskParam ------------------------------------------------------------

bool TTaskParam::AsBoolean() const { return StartsWithT(Value); }

// Text that is not an integer reads as 0, so a caller cannot tell it from a stored 0.
int TTaskParam::AsInteger() const { return StrToIntDef(Trim(Value), 0); }

double TTaskParam::AsFloat() const {
  double v = 0;
  return TryStrToFloatTolerant(Trim(Value), v) ? v : 0;
}

void TTaskParam::SetBool(bool value) { Value = value ? "True" : "False"; }
void TTaskParam::SetInt(int value) { Value = std::to_string(value); }
void TTaskParam::SetFloat(double value) { Value = FloatToStr(value); }
std::string TTaskParam::GetEnumsText() const { return JoinLines(Enums, ";"); }

// Rewinds first, so that Size() bytes are there to read wherever the caller left the position. For
// example, 100 bytes become 136 characters, broken into lines of 76 and 60.
void TTaskParam::SetValueFromStream(TStream& stream) {
  stream.SetPosition(0);
  Value = Base64Encode(stream.ReadBytes(stream.Size()), 76);
}

// ---- TTaskParamList ----------------------------------------------------------

void TTaskParamList::Clear() {
  params_.clear();
  GUILines.clear();
  BeforeSetParams.clear();
  AfterSetParams.clear();
  Name.clear();
}

int TTaskParamList::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < params_.size(); ++i)
    if (SameText(params_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

// The pointer stays valid while further parameters are added, because the vector holds each one by
// unique_ptr and moves only those; Clear ends its life.
TTaskParam* TTaskParamList::Find(std::string_view name) {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : params_[static_cast<std::size_t>(i)].get();
}

const TTaskParam* TTaskParamList::Find(std::string_view name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : params_[static_cast<std::size_t>(i)].get();
}

TTaskParam& TTaskParamList::AddParam(std::string_view name, std::string_view value, TTaskParamType type,
                                     bool saveValue, std::string_view compName, std::string_view compProp,
                                     std::string_view enumsText) {
  // On a known name the type, flags, component names and enumeration texts passed in are ignored.
  // Adding "port" as a string when "Port" exists as an integer changes the value and leaves an
  // integer named "Port".
  if (TTaskParam* existing = Find(name)) {
    existing->Value = std::string(value);
    return *existing;
  }
  auto p = std::make_unique<TTaskParam>();
  p->Name = std::string(name);
  p->Value = std::string(value);
  p->ParamType = type;
  p->SaveValue = saveValue;
  p->CompName = std::string(compName);
  p->CompProp = std::string(compProp);
  // The default judged from the name; LoadFromNode overrides it when the XML carries a Secret
  // attribute.
  p->Secret = LooksLikeSecret(name);
  Norv_StrToStrings(enumsText, ";", p->Enums);
  params_.push_back(std::move(p));
  return *params_.back();
}

bool TTaskParamList::GetBool(std::string_view name, bool def) const {
  const TTaskParam* p = Find(name);
  return p ? p->AsBoolean() : def;
}

int TTaskParamList::GetInt(std::string_view name, int def) const {
  const TTaskParam* p = Find(name);
  // The default stands in only for a missing parameter. One that exists with unreadable text gives
  // 0 through AsInteger.
  if (!p) return def;
  // The value may be a member's text or its index, and the text is tried first. With the members
  // Low, Mid and High, "mid" gives 1 and "2" gives 2; with the members 5 and 10, "10" gives 1.
  if (p->ParamType == tptEnum) {
    const int i = EnumIndex(*p, p->Value);
    if (i >= 0) return i;
  }
  return p->AsInteger();
}

std::string TTaskParamList::GetString(std::string_view name, std::string_view def) const {
  const TTaskParam* p = Find(name);
  return p ? p->Value : std::string(def);
}

// The three setters by name do nothing for an unknown name; only AddParam makes a parameter.
void TTaskParamList::SetBool(std::string_view name, bool value) {
  if (TTaskParam* p = Find(name)) p->SetBool(value);
}
void TTaskParamList::SetInt(std::string_view name, int value) {
  if (TTaskParam* p = Find(name)) p->SetInt(value);
}
void TTaskParamList::SetString(std::string_view name, std::string_view value) {
  if (TTaskParam* p = Find(name)) p->Value = std::string(value);
}

void TTaskParamList::AssignValues(const TTaskParamList& other) {
  // Walks this list's own parameters, so those found only in the other list are not added, and
  // types and flags here stay as they are.
  for (auto& p : params_)
    if (const TTaskParam* o = other.Find(p->Name)) p->Value = o->Value;
}

// ---- XML ----------------------------------------------------------------------

void TTaskParamList::WriteXML(TNorvXMLWriter& writer, bool includeGUI, bool includeComponentInfo) const {
  writer.StartElementAttrs("TaskParams", {XMLFormatAttribute("Name", Name), XMLFormatAttribute("Version", Version)});
  for (const auto& p : params_) {
    std::vector<std::string> attrs = {XMLFormatAttribute("Name", p->Name),
                                      XMLFormatAttribute("ParamType", TaskParamTypeName(p->ParamType))};
    if (!p->Enums.empty()) attrs.push_back(XMLFormatAttribute("Enums", p->GetEnumsText()));
    if (includeComponentInfo) {
      attrs.push_back(XMLFormatAttribute("CompName", p->CompName));
      attrs.push_back(XMLFormatAttribute("CompProp", p->CompProp));
    }
    attrs.push_back(XMLFormatAttribute("SaveValue", p->SaveValue ? "True" : "False"));
    // Written only where the flag differs from what the name implies, as AddParam works out the
    // same default on loading. A secret "ProxyPassword" needs no attribute, a secret "ApiKey" gets
    // Secret="True", and a "PasswordHint" that is not secret gets "False".
    if (p->Secret != LooksLikeSecret(p->Name)) attrs.push_back(XMLFormatAttribute("Secret", p->Secret ? "True" : "False"));
    writer.WriteElementAttrs("Param", attrs, p->Value);
  }
  if (!IsBlank(BeforeSetParams))
    writer.WriteElementAttrs("Script", {XMLFormatAttribute("type", "BeforeSetParams")}, JoinLines(BeforeSetParams, "\r\n"));
  if (!IsBlank(AfterSetParams))
    writer.WriteElementAttrs("Script", {XMLFormatAttribute("type", "AfterSetParams")}, JoinLines(AfterSetParams, "\r\n"));
  // The GUI lines are markup already, gathered from elements by LoadFromNode, so they go out as
  // lines and not as the text of an element.
  if (includeGUI) {
    writer.StartElement("GUI");
    std::string raw;
    for (const auto& l : GUILines) raw += l + "\r\n";
    writer.WriteLine(raw);
    writer.EndElement();
  }
  writer.EndElement();
}

std::string TTaskParamList::GetXML(bool includeGUI, bool includeComponentInfo) const {
  TNorvXMLWriter writer;
  writer.Indent = 2;
  WriteXML(writer, includeGUI, includeComponentInfo);
  return writer.GetXMLText();
}

void TTaskParamList::SaveToStream(TStream& stream, bool includeGUI, bool includeComponentInfo) const {
  stream.WriteBytes(GetXML(includeGUI, includeComponentInfo));
}

void TTaskParamList::SaveToFile(const std::string& fileName, bool includeGUI, bool includeComponentInfo) const {
  WriteFileAtomic(fileName, GetXML(includeGUI, includeComponentInfo));
}

void TTaskParamList::LoadFromStream(TStream& stream) {
  // Emptied before parsing, so nothing of the previous content is left if the parse raises or the
  // document has no root element.
  Clear();
  TNorvXMLReader reader;
  // Has to be set before Parse, as the tree is read from the reader afterwards.
  reader.BuildDom = true;
  reader.Parse(stream);
  if (const TNorvXMLNode* root = reader.Dom().DocumentElement()) LoadFromNode(*root);
}

void TTaskParamList::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, TFileMode::fmOpenRead);
  LoadFromStream(f);
}

void TTaskParamList::LoadFromXML(std::string_view text) {
  TMemoryStream m{std::string(text)};
  LoadFromStream(m);
}

void TTaskParamList::LoadFromNode(const TNorvXMLNode& node) {
  Name = node.GetAttribute("Name");
  // A missing or blank Version leaves the current number, which Clear does not reset either; text
  // that is no number becomes 1.
  if (const std::string v = Trim(node.GetAttribute("Version")); !v.empty()) Version = StrToIntDef(v, 1);
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    if (child->IsNamed("Param")) {
      // White space around a value is lost here. When a name comes twice the later value wins,
      // while the type and enumeration texts of the first stay.
      TTaskParam& p = AddParam(child->GetAttribute("Name"), Trim(child->GetText()),
                               TaskParamTypeFromName(child->GetAttribute("ParamType")), true,
                               child->GetAttribute("CompName"), child->GetAttribute("CompProp"),
                               child->GetAttribute("Enums"));
      // AddParam was given true for SaveValue, so the attribute is needed only to turn saving off.
      // A text ParseSaveValue cannot read raises and ends the load, with the parameters before it
      // already in the list.
      if (child->HasAttribute("SaveValue")) p.SaveValue = ParseSaveValue(child->GetAttribute("SaveValue"));
      if (child->HasAttribute("Secret")) p.Secret = ParseSaveValue(child->GetAttribute("Secret"));
    } else if (child->IsNamed("Script")) {
      const std::string type = child->GetAttribute("type");
      if (SameText(type, "BeforeSetParams")) BeforeSetParams = SplitLines(Trim(child->GetText()));
      else if (SameText(type, "AfterSetParams")) AfterSetParams = SplitLines(Trim(child->GetText()));
    } else if (child->IsNamed("GUI")) {
      for (int g = 0; g < child->ChildCount(); ++g) {
        const TNorvXMLNode* element = child->GetChildNode(g);
        if (!element || element->NodeType != ntElement) continue;
        // Each element is written out again by a writer of its own, and the result without its
        // first line is appended to the GUI lines. The check for an empty result keeps the start
        // iterator from passing the end.
        TNorvXMLWriter writer;
        element->WriteTo(writer);
        const auto& lines = writer.Lines();
        GUILines.insert(GUILines.end(), lines.begin() + (lines.empty() ? 0 : 1), lines.end());
      }
    }
  }
}

// ---- the folder registry form ---------------------------------------------------

void TTaskParamList::SaveValues(const std::string& rootFolder) const {
  TNorvRegFolder reg;
  reg.SetRootFolder(rootFolder);
  // Creates the key when it is missing; if it cannot be opened, nothing is saved and the caller is
  // not told.
  if (!reg.OpenKey(Name, true)) return;
  for (const auto& p : params_) {
    if (!p->SaveValue) continue;
    switch (p->ParamType) {
      case tptInteger: reg.WriteInteger(p->Name, p->AsInteger()); break;
      case tptFloat: reg.WriteFloat(p->Name, p->AsFloat()); break;
      case tptDate: reg.WriteDateTime(p->Name, p->AsFloat()); break;
      // Stores one of two fixed words whatever the spelling in memory, so "t" is stored as "True".
      case tptBoolean: reg.WriteString(p->Name, p->AsBoolean() ? "True" : "False"); break;
      // Value holds the index as text, but the member's own text is stored: with Low, Mid and
      // High, "1" is written as "Mid". LoadValues makes the reverse step, so a stored choice
      // survives a reordering of the members.
      case tptEnum: {
        const int i = StrToIntDef(Trim(p->Value), -1);
        CheckListIndex(i, p->Enums.size());
        reg.WriteString(p->Name, p->Enums[static_cast<std::size_t>(i)]);
        break;
      }
      default:
        // Reached by the string, binary and unknown types, whose values are stored as they are.
        if (p->Secret) reg.WriteSecretString(p->Name, p->Value);
        else reg.WriteString(p->Name, p->Value);
        break;
    }
  }
  reg.CloseKey();
}

void TTaskParamList::LoadValues(const std::string& rootFolder) {
  TNorvRegFolder reg;
  reg.SetRootFolder(rootFolder);
  // Opens without creating, so loading a task that was never saved leaves its values untouched and
  // makes no folder.
  if (!reg.OpenKey(Name, false)) return;
  for (auto& p : params_) {
    // A parameter without a stored value keeps the one it has, which lets values from the XML
    // serve as defaults.
    if (!p->SaveValue || !reg.ValueExists(p->Name)) continue;
    switch (p->ParamType) {
      case tptInteger: p->Value = std::to_string(reg.ReadInteger(p->Name)); break;
      case tptFloat: p->Value = FloatToStr(reg.ReadFloat(p->Name)); break;
      case tptDate: p->Value = FloatToStr(reg.ReadDateTime(p->Name)); break;
      // Turns the stored text back into its index, ignoring case; a text that is no member gives
      // "-1".
      case tptEnum: p->Value = std::to_string(EnumIndex(*p, reg.ReadText(p->Name))); break;
      default: p->Value = reg.ReadText(p->Name); break;
    }
  }
  reg.CloseKey();
}

}  // namespace rv
