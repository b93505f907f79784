/*
 * Reads and writes the header of a sheet file, in a binary record form and an XML form. Loading a
 * file picks the form from its first four bytes, fills the fields from the record or from the XML
 * node, then sets the file time and base name from the path itself. A sheet that names a template
 * in its own folder finally takes that template's file version in place of its own. The writers
 * and readers share one field order in the binary form and one set of element names in the XML
 * form, so each pair has to change together.
 */
#include "core/data/QuoteInfo.h"

#include <algorithm>

#include "core/base/ListError.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The position of a name is its bit number in a format set, so reordering the names would change
// what stored sets mean. kFormatCount has to match the number of names.
constexpr const char* kFormatNames[] = {"sfPrint", "sfExcel", "sfPDF", "sfXML", "sfDirect", "sfTextFiles", "sfQTX"};
constexpr int kFormatCount = 7;
constexpr std::string_view kOpenTag = "<TRVQuoteInfo";
constexpr std::string_view kCloseTag = "</TRVQuoteInfo>";

// Fills the eight digits from the right, so short values keep their leading zeros: 26 becomes
// "0000001A".
std::string HexWord(std::uint32_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 0xF];
  return s;
}

void WriteVersion(TStream& stream, std::uint64_t v) { stream.WriteU64(v); }

// Accepts both "\n" and "\r\n" endings. Text that ends in a line break yields a last empty line,
// and empty text yields one empty line, so the result is never empty.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string SubmissionFormatsToText(TRVSubmissionFormats set) {
  std::string text = "[";
  for (int i = 0; i < kFormatCount; ++i) {
    if (!(set & (1u << i))) continue;
    // A length above 1 means a name already follows the bracket: bits 0 and 2 give
    // "[sfPrint,sfPDF]", and the empty set gives "[]".
    if (text.size() > 1) text += ',';
    text += kFormatNames[i];
  }
  return text + "]";
}

// The inverse of SubmissionFormatsToText, but more lenient: the brackets may be missing, case and
// blanks around a name do not matter, and an unknown name adds nothing.
TRVSubmissionFormats TextToSubmissionFormats(std::string_view text) {
  std::string body = Trim(text);
  if (!body.empty() && body.front() == '[') body.erase(0, 1);
  if (!body.empty() && body.back() == ']') body.pop_back();
  std::vector<std::string> names;
  Norv_StrToStrings(body, ",", names);
  TRVSubmissionFormats set = 0;
  for (const auto& name : names)
    for (int i = 0; i < kFormatCount; ++i)
      if (SameText(Trim(name), kFormatNames[i])) set |= static_cast<TRVSubmissionFormats>(1u << i);
  return set;
}

std::string SheetBaseName(std::string_view path) {
  std::string native = FromWindowsPath(path);
  std::size_t slash = native.rfind('/');
  if (slash != std::string::npos) native.erase(0, slash + 1);
  std::size_t dot = native.rfind('.');
  // Only the last extension goes, so "Acme.v2.rvx" becomes "Acme.v2". A dot in first place is
  // kept, or a name such as ".rvx" would end up empty.
  if (dot != std::string::npos && dot > 0) native.erase(dot);
  return native;
}

std::string GetFormFilePath(const std::string& fileName, const TRVDirs& dirs) {
  // The parts are joined without a separator, so the forms directory has to end with one.
  return dirs.GetFormsDir() + SheetBaseName(fileName) + ".rvx";
}

// Any folder and extension in the name are dropped, and only ".rvt" survives as an extension:
// "Acme" and "Acme.xls" both give "Acme.rvx", while "Acme.RVT" gives "Acme.rvt". A name without a
// base part gives an empty text, which LoadHeader takes as no template.
std::string TemplateFileName(std::string_view templateName) {
  const std::string name = Trim(templateName), base = SheetBaseName(name);
  if (base.empty()) return {};
  const bool custom = name.size() >= 4 && SameText(std::string_view(name).substr(name.size() - 4), ".rvt");
  return base + (custom ? ".rvt" : ".rvx");
}

void TRVQuoteInfo::Clear() {
  Description.clear();
  Name.clear();
  FileTime = {};
  Company.clear();
  FileName.clear();
  MainTable.clear();
  OldTable.clear();
  Template.clear();
  SubmissionFormats = FormatBit(sfPrint);
  OutputFormats = FormatBit(sfPrint) | FormatBit(sfPDF);
  // Only the upper 32 bits of the two versions are cleared; the lower 32 stay, as does Visible.
  FileVersion &= 0xFFFFFFFFull;
  TemplateVersion &= 0xFFFFFFFFull;
  associatedFiles_.clear();
}

// The format sets and the associated files are not copied; this header keeps its own.
void TRVQuoteInfo::Assign(const TRVQuoteInfo& other) {
  Company = other.Company;
  Name = other.Name;
  Description = other.Description;
  FileTime = other.FileTime;
  FileName = other.FileName;
  Visible = other.Visible;
  MainTable = other.MainTable;
  OldTable = other.OldTable;
  // The upper 32 bits come from the other header and the lower 32 stay: 0x0000000100000005
  // assigned from 0x0000000200000009 becomes 0x0000000200000005.
  FileVersion = (FileVersion & 0xFFFFFFFFull) | (other.FileVersion & ~0xFFFFFFFFull);
  TemplateVersion = (TemplateVersion & 0xFFFFFFFFull) | (other.TemplateVersion & ~0xFFFFFFFFull);
  Template = other.Template;
}

// A name already listed, ignoring case, is not added again; its index is returned and the first
// spelling stays.
int TRVQuoteInfo::AddAssociatedFile(const std::string& name) {
  for (std::size_t i = 0; i < associatedFiles_.size(); ++i)
    if (SameText(associatedFiles_[i], name)) return static_cast<int>(i);
  associatedFiles_.push_back(name);
  return static_cast<int>(associatedFiles_.size()) - 1;
}

// The reference points into the list, so it must not be held across a call that adds or clears
// associated files.
const std::string& TRVQuoteInfo::GetAssociatedFile(int index) const {
  CheckListIndex(index, associatedFiles_.size());
  return associatedFiles_[static_cast<std::size_t>(index)];
}

// The major part counts whole days and the minor part is the fraction of a day in steps of
// 1/65535: major 45474 with minor 16384 gives about 45474.25.
TDateTime TRVQuoteInfo::GetVersionDate() const {
  return GetVersionMajor() + GetVersionMinor() / 65535.0;
}

TDateTime TRVQuoteInfo::GetFileDateTime() const { return Norv_FileTimeToDateTime(FileTime); }

// The separator appears only when both texts are present; with one of them empty, the other stands
// alone.
std::string TRVQuoteInfo::GetCaption() const {
  if (Name.empty()) return UpperCase(Company);
  if (Company.empty()) return Norv_ProperCase(Name);
  return UpperCase(Company) + " :  " + Norv_ProperCase(Name);
}

std::string TRVQuoteInfo::GetDescriptionText() const {
  return UpperCase(Company) + "\r\n" + Norv_ProperCase(Name) + "\r\n\r\nUpdated: " +
         FormatDateTime("mmm d, yyyy", GetVersionDate()) + "\r\n" + Description;
}

// The fields carry no tags or lengths of their own as a record, so ReadFromStream must read them
// in exactly this order and width. A field added on one side alone would shift everything after
// it.
void TRVQuoteInfo::WriteToStream(TStream& stream) const {
  Norv_WritePackedStr(Description, stream);
  Norv_WritePackedStr(Name, stream);
  stream.WriteU32(FileTime.dwLowDateTime);
  stream.WriteU32(FileTime.dwHighDateTime);
  Norv_WritePackedStr(Company, stream);
  Norv_WritePackedStr(FileName, stream);
  stream.WriteBool(Visible);
  Norv_WritePackedStr(MainTable, stream);
  WriteVersion(stream, FileVersion);
  Norv_WritePackedStr(OldTable, stream);
  stream.WriteU8(SubmissionFormats);
  stream.WriteI32(static_cast<std::int32_t>(associatedFiles_.size()));
  for (const auto& f : associatedFiles_) Norv_WritePackedStr(f, stream);
  stream.WriteU8(OutputFormats);
  Norv_WritePackedStr(Template, stream);
  WriteVersion(stream, TemplateVersion);
}

void TRVQuoteInfo::ReadFromStream(TStream& stream) {
  // Read into a copy so that a record cut short leaves this header whole.
  TRVQuoteInfo r(*this);
  r.Description = Norv_ReadPackedStr(stream);
  r.Name = Norv_ReadPackedStr(stream);
  r.FileTime.dwLowDateTime = stream.ReadU32();
  r.FileTime.dwHighDateTime = stream.ReadU32();
  r.Company = Norv_ReadPackedStr(stream);
  r.FileName = Norv_ReadPackedStr(stream);
  r.Visible = stream.ReadBool();
  r.MainTable = Norv_ReadPackedStr(stream);
  r.FileVersion = stream.ReadU64();
  r.OldTable = Norv_ReadPackedStr(stream);
  r.SubmissionFormats = stream.ReadU8();
  r.associatedFiles_ = ReadCountedItems(stream, 1, Norv_ReadPackedStr);
  r.OutputFormats = stream.ReadU8();
  r.Template = Norv_ReadPackedStr(stream);
  r.TemplateVersion = stream.ReadU64();
  *this = std::move(r);
}

void TRVQuoteInfo::WriteXML(TNorvXMLWriter& writer) const {
  // The attributes are escaped: a retailer named "A&B" must not make the
  // sheet unreadable.
  writer.StartElementAttrs("TRVQuoteInfo", {XMLFormatAttribute("Company", Trim(Company)),
                                             XMLFormatAttribute("Name", Trim(Name))});
  writer.WriteElement("Description", Trim(Description));
  writer.WriteElement("MainTable", Trim(MainTable));
  writer.WriteElement("OldTable", Trim(OldTable));
  // The minor part goes in the upper 16 bits and the major in the lower: minor 0x4000 with major
  // 0xB1A2 is written as "4000B1A2". LoadFromXMLNode splits the word the same way.
  writer.WriteElement("FileVersion",
                      HexWord(static_cast<std::uint32_t>(GetVersionMinor()) * 65536u + GetVersionMajor()));
  writer.WriteElement("SubmissionFormats", SubmissionFormatsToText(SubmissionFormats));
  writer.WriteElement("OutputFormats", SubmissionFormatsToText(OutputFormats));
  // A blank template is left out altogether; on reading, the Clear at the start of a full load
  // already leaves it empty.
  if (!Trim(Template).empty()) writer.WriteElement("Template", Trim(Template));
  if (!associatedFiles_.empty()) {
    writer.StartElement("AssociatedFiles");
    for (const auto& f : associatedFiles_) writer.WriteElement("FileName", f);
    writer.EndElement();
  }
  writer.EndElement();
}

// With full false, only the version is considered, and it is taken only when newer than the
// present one; no other field changes. With full true, the header is cleared first, so an element
// absent from the node leaves its cleared value rather than an old one.
void TRVQuoteInfo::LoadFromXMLNode(const TNorvXMLNode& node, bool full) {
  const auto versionOf = [](const TNorvXMLNode& child) {
    // The "$" marks the text as hexadecimal for StrToInt64.
    return static_cast<std::uint32_t>(StrToInt64("$" + Trim(child.GetText())));
  };
  if (!full) {
    const TNorvXMLNode* child = node.FindChild("FileVersion");
    if (!child) return;
    const std::uint32_t word = versionOf(*child);
    // The candidate starts from the present FileVersion, so the bits outside the major and minor
    // parts are carried over and the comparison turns on the new parts.
    std::uint64_t candidate = SetMinor(SetMajor(FileVersion, word & 0xFFFF), static_cast<std::uint16_t>(word >> 16));
    if (CompareFileVersions(candidate, FileVersion) > 0) {
      FileVersion = candidate;
      TemplateVersion = SetMinor(SetMajor(TemplateVersion, word & 0xFFFF), static_cast<std::uint16_t>(word >> 16));
    }
    return;
  }
  Clear();
  Company = node.GetAttribute("Company");
  Name = node.GetAttribute("Name");
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    if (child->IsNamed("Description")) Description = Trim(child->GetText());
    else if (child->IsNamed("MainTable")) MainTable = Trim(child->GetText());
    else if (child->IsNamed("OldTable")) OldTable = Trim(child->GetText());
    else if (child->IsNamed("Template")) Template = Trim(child->GetText());
    else if (child->IsNamed("FileVersion")) {
      const std::uint32_t word = versionOf(*child);
      const auto major = static_cast<std::uint16_t>(word & 0xFFFF);
      const auto minor = static_cast<std::uint16_t>(word >> 16);
      // The XML form stores a single version word, so the template version starts out equal to the
      // file's.
      SetVersionMajor(major);
      SetVersionMinor(minor);
      SetTemplateVersionMajor(major);
      SetTemplateVersionMinor(minor);
    } else if (child->IsNamed("SubmissionFormats")) SubmissionFormats = TextToSubmissionFormats(child->GetText());
    else if (child->IsNamed("OutputFormats")) OutputFormats = TextToSubmissionFormats(child->GetText());
    else if (child->IsNamed("AssociatedFiles")) {
      associatedFiles_.clear();
      for (int j = 0; j < child->ChildCount(); ++j) {
        const TNorvXMLNode* f = child->GetChildNode(j);
        if (f && f->NodeType == ntElement && f->IsNamed("FileName")) associatedFiles_.push_back(Trim(f->GetText()));
      }
    }
  }
}

void TRVQuoteInfo::ReadXMLHeader(const std::string& text, const std::string& path) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.size() >= 2) {
    // Keep the declaration and the header itself; the sheet's own opening
    // tag (and anything else before the header) would leave the text
    // unbalanced.
    std::size_t open = lines.size();
    // Searched from the end, so the opening tag nearest the closing tag is the one used.
    for (std::size_t i = lines.size(); i-- > 0;) {
      std::string t = Trim(lines[i]);
      if (t.size() >= kOpenTag.size() && SameText(std::string_view(t).substr(0, kOpenTag.size()), kOpenTag)) {
        open = i;
        break;
      }
    }
    if (open == lines.size()) throw ERVQuoteInfoError("The sheet header of " + path + " has no opening tag.");
    if (open > 1) lines.erase(lines.begin() + 1, lines.begin() + static_cast<std::ptrdiff_t>(open));
  }
  std::string joined;
  for (const auto& l : lines) joined.append(l).append("\n");
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseString(joined);
  const TNorvXMLNode* element = reader.Dom().DocumentElement();
  if (!element) throw ERVQuoteInfoError("The sheet header of " + path + " is empty.");
  LoadFromXMLNode(*element, true);
}

// Fills this header from the file at path. The followTemplate flag is true for the sheet the
// caller asked for and false for its template, which limits the recursion to one level.
void TRVQuoteInfo::LoadHeader(const std::string& path, bool followTemplate) {
  const std::string bytes = ReadWholeFile(path);
  const std::string_view head = std::string_view(bytes).substr(0, 4);
  if (SameText(head, "RVFM")) {
    TMemoryStream stream(bytes);
    stream.SetPosition(4);
    // The mark is "RVFM" twice; the first half was matched ignoring case, the second must match
    // exactly. After the 12 bytes skipped next, the record length stands at offset 20.
    if (stream.ReadBytes(4) != "RVFM") throw ERVQuoteInfoError("Invalid Ravlen Form File.");
    stream.Seek(12, TSeekOrigin::soCurrent);
    // The record length is checked against the file before it is read.
    const std::size_t n = stream.CheckCount(stream.ReadI32(), 1);
    if (n > 0) {
      // The record gets a stream of its own, so reading its fields cannot run on into the data
      // that follows it.
      TMemoryStream record(stream.ReadBytes(static_cast<std::int64_t>(n)));
      ReadFromStream(record);
    }
  } else if (SameText(head, "<?xm") || SameText(head, "XRVF")) {
    const bool plain = SameText(head, "<?xm");
    // A plain XML file is cut from its start to keep the declaration; the other form is cut from
    // the header's opening tag, dropping whatever precedes it.
    const std::size_t start = plain ? 0 : bytes.find(kOpenTag);
    if (start == std::string::npos) throw ERVQuoteInfoError("The sheet header of " + path + " has no opening tag.");
    const std::size_t close = bytes.find(kCloseTag, start);
    if (close == std::string::npos) throw ERVQuoteInfoError("The sheet header of " + path + " has no closing tag.");
    // The text ends right after the closing tag, so the rest of the sheet is never parsed.
    ReadXMLHeader(bytes.substr(start, close + kCloseTag.size() - start), path);
  }
  // Set after the header is read, because the record carries its own file time and name and an XML
  // load clears both; the values of the actual file have to win.
  FileTime = Norv_GetFileTime(path);
  FileName = SheetBaseName(path);

  if (!followTemplate || Trim(Template).empty()) return;
  // The template is a name, never a path: only its base name in this
  // sheet's folder is opened, and its own template is not followed.
  const std::string native = FromWindowsPath(path);
  const std::size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
  const std::string wanted = TemplateFileName(Template);
  if (wanted.empty()) return;
  const auto found = FindNameInFolder(folder, wanted);
  if (!found) return;
  // The name found may be a link: like any outside name it must resolve
  // inside the folder, or the template is not followed.
  std::string templatePath;
  try {
    templatePath = ResolveInside(folder, *found);
  } catch (const EPathRefused&) {
    return;
  }
  TRVQuoteInfo templ;
  // An error while reading the template reaches the caller, with this header's own fields already
  // filled in.
  templ.LoadHeader(templatePath, false);
  // Only the file version is taken from the template; TemplateVersion stays as this sheet's header
  // gave it.
  FileVersion = templ.FileVersion;
}

void TRVQuoteInfo::LoadFromFile(const std::string& path) { LoadHeader(path, true); }

}  // namespace rv
