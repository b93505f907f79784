/*
 * Keeps a sheet's fixed rates as trees of named values and moves them between XML, menu lines and
 * lookups by path. Loading goes from LoadFromFile to LoadFromXML, which gives each section's
 * element to the node code that builds the tree recursively; a file named inside the document
 * leads through LoadExternal back into LoadFromFile. The lists reading_ and ExternalFiles keep
 * that loop from taking a file twice. Writing follows the same shape, except that a section marked
 * external goes out as a reference to its file. Section and file names are compared ignoring case.
 */
#include "sheets/controls/RVRateList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/base/NumberUtils.h"
#include "core/data/RateListVersion.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/ConvertError.h"
#include "platform/text/DateText.h"
#include "platform/text/PathGuard.h"

namespace rv {

TRVInternalRateNode::TRVInternalRateNode(std::string name, std::string abbr, std::string text)
    : TvknNode(std::move(name)), Abbr(std::move(abbr)), Text(std::move(text)) {}

TRVInternalRateNode* TRVInternalRateNode::AddChild(const std::string& name, const std::string& abbr,
                                                    const std::string& text) {
  return static_cast<TRVInternalRateNode*>(AddChildNode(std::make_unique<TRVInternalRateNode>(name, abbr, text)));
}

TRVInternalRateNode* TRVInternalRateNode::GetRate(int index) const {
  return static_cast<TRVInternalRateNode*>(GetChild(index));
}

namespace {

// Every child of a rate node is a rate node: only AddChild(name, abbr,
// text) adds children to them.
template <class Match>
TRVInternalRateNode* FindDepthFirst(TRVInternalRateNode* node, const Match& match) {
  // The node is tested before its children, and a child's whole subtree before the next sibling,
  // so a parent wins over a descendant that matches too.
  if (match(*node)) return node;
  for (int i = 0; i < node->ChildCount(); ++i)
    if (TRVInternalRateNode* found = FindDepthFirst(node->GetRate(i), match)) return found;
  return nullptr;
}

}  // namespace

TRVInternalRateNode* TRVInternalRateNode::FindByAbbr(const std::string& abbr) {
  return FindDepthFirst(this, [&abbr](const TRVInternalRateNode& n) { return SameText(n.Abbr, abbr); });
}

TRVInternalRateNode* TRVInternalRateNode::FindByName(const std::string& name) {
  return FindDepthFirst(this, [&name](const TRVInternalRateNode& n) { return SameText(n.Name, name); });
}

double TRVInternalRateNode::AsFloat() const { return Norv_StrToFloatDef(Trim(Text), 0.0, StoredFormatSettings()); }

void TRVInternalRateNode::LoadFromXML(const TNorvXMLNode& node) {
  const std::string text = node.GetText();
  // An empty element text keeps the Text the node already has, whereas Abbr below is replaced by
  // whatever the attribute gives.
  if (!text.empty()) Text = text;
  Abbr = node.GetAttribute("Abbr");
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    // The name has to be passed here because LoadFromXML does not read it. Text and Abbr are read
    // once more by the recursive call, from the same element.
    TRVInternalRateNode* rate = AddChild(child->GetAttribute("Name"), child->GetAttribute("Abbr"), child->GetText());
    rate->LoadFromXML(*child);
  }
}

// Writes the children, not the node itself: the caller opens and closes the element around them,
// as WriteXML does for a section and the recursion for a rate with children.
void TRVInternalRateNode::WriteRatesXML(TNorvXMLWriter& writer) const {
  for (int i = 0; i < ChildCount(); ++i) {
    const TRVInternalRateNode& rate = *GetRate(i);
    std::vector<std::string> attrs{XMLFormatAttribute("Name", rate.Name)};
    if (!rate.Abbr.empty()) attrs.push_back(XMLFormatAttribute("Abbr", rate.Abbr));
    if (rate.ChildCount() == 0) {
      writer.WriteElementAttrs("Rate", attrs, rate.Text);
      continue;
    }
    writer.StartElementAttrs("Rate", attrs);
    // In a rate with both a value and children the text comes first, then the nested Rate
    // elements.
    if (!rate.Text.empty()) writer.WriteText(rate.Text);
    rate.WriteRatesXML(writer);
    writer.EndElement();
  }
}

// ---- the list ---------------------------------------------------------------

void TRVInternalRateList::Clear() {
  sections_.clear();
  ExternalFiles.clear();
}

// Appends without looking for an equal name; LoadFromXML removes the old section beforehand. The
// list owns the section. The returned pointer survives later additions, since a growing vector
// moves only the unique_ptrs, but not the section's removal or Clear.
TRVRateSection* TRVInternalRateList::AddSection(const std::string& name, const std::string& date, bool isExternal) {
  auto section = std::make_unique<TRVRateSection>(name);
  section->Date = date;
  section->IsExternal = isExternal;
  sections_.push_back(std::move(section));
  return sections_.back().get();
}

TRVRateSection* TRVInternalRateList::GetSection(int index) const {
  // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and fails
  // the same way.
  return sections_.at(static_cast<std::size_t>(index)).get();
}

int TRVInternalRateList::IndexOfSection(const std::string& name) const {
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (SameText(sections_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

TRVRateSection* TRVInternalRateList::FindSection(const std::string& name) const {
  const int i = IndexOfSection(name);
  return i < 0 ? nullptr : GetSection(i);
}

TRVInternalRateNode* TRVInternalRateList::FindNode(const std::string& path) const {
  const std::string trimmed = Trim(path);
  // Without a slash, find gives npos and substr takes the whole text, so "Steel" means the section
  // itself. For "Steel/Bolt" the section is looked up as "Steel", but the search below still gets
  // the full path, section name included.
  TRVRateSection* section = FindSection(trimmed.substr(0, trimmed.find('/')));
  if (!section) return nullptr;
  return static_cast<TRVInternalRateNode*>(FindNodeByPath(section, trimmed));
}

namespace {

void AddMenuLines(const TRVInternalRateNode& node, bool showValues, std::vector<std::string>& items) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TRVInternalRateNode& child = *node.GetRate(i);
    // A child "Bolt" with the text "2.5" gives "Bolt=2.5" with showValues and "Bolt" without; a
    // text of blanks counts as none.
    items.push_back(showValues && !Trim(child.Text).empty() ? child.Name + "=" + child.Text : child.Name);
    if (child.ChildCount() == 0) continue;
    // The submenu follows its parent's line: Bolt with a child M8 gives Bolt, SUBMENU_START, M8,
    // SUBMENU_END.
    items.emplace_back("SUBMENU_START");
    AddMenuLines(child, showValues, items);
    items.emplace_back("SUBMENU_END");
  }
}

// Takes hexadecimal digits of either case, with no prefix, sign or blank: "1F" gives 1 * 16 + 15 =
// 31. Empty text gives 0, and beyond eight digits the unsigned value wraps, so the last eight
// count.
std::uint32_t HexVersion(const std::string& text) {
  std::uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else throw EConvertError("'" + text + "' is not a valid integer value");
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

int TRVInternalRateList::GetRateSectionItems(const std::string& path, bool showValues,
                                             std::vector<std::string>& items) const {
  // Lines are appended to what items already holds; an unknown path adds none.
  if (const TRVInternalRateNode* node = FindNode(path)) AddMenuLines(*node, showValues, items);
  return 0;
}

void TRVInternalRateList::LoadExternal(const std::string& name) {
  auto same = [&name](const std::string& other) { return SameText(other, name); };
  // A file already taken in is not read again. The test of reading_ ends cycles: two files naming
  // each other would otherwise recurse without end.
  if (std::any_of(ExternalFiles.begin(), ExternalFiles.end(), same) ||
      std::any_of(reading_.begin(), reading_.end(), same))
    return;
  // The name comes from a sheet file: it must stay inside the forms folder.
  const std::string fileName = ResolveInside(Folder, name, TNameCase::IgnoreCase);
  const std::size_t before = sections_.size();
  reading_.push_back(name);
  Loading = true;
  try {
    LoadFromFile(fileName);
  } catch (...) {
    // A failed file must leave reading_, or a later attempt would pass for one in progress and be
    // ignored. It is not entered in ExternalFiles either, so it can be tried again.
    reading_.pop_back();
    Loading = !reading_.empty();
    throw;
  }
  reading_.pop_back();
  // Stays true when this file was named by another external file that is still being read.
  Loading = !reading_.empty();
  ExternalFiles.push_back(name);
  // The outer file's pass runs after that of a nested one, so a section in this range that a
  // nested file added ends up under the outer name, and WriteXML refers to the outer file.
  for (std::size_t i = before; i < sections_.size(); ++i) {
    sections_[i]->IsExternal = true;
    sections_[i]->ExternalFile = name;
  }
}

void TRVInternalRateList::LoadFromXML(const TNorvXMLNode& node) {
  const std::string version = node.GetAttribute("FileVersion");
  FileVersion = version.empty() ? 0 : HexVersion(version);
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    if (SameText(child->Name, "ExternalFile")) {
      LoadExternal(Trim(child->GetText()));
    } else if (SameText(child->Name, "RateSection")) {
      const std::string name = child->GetAttribute("Name");
      // A section of a known name is replaced, not merged: the old one is destroyed with its tree
      // and the new one goes to the end, so A, B followed by another A becomes B, A.
      const int old = IndexOfSection(name);
      if (old >= 0) sections_.erase(sections_.begin() + old);
      AddSection(name, child->GetAttribute("Date"), false)->LoadFromXML(*child);
    }
  }
}

void TRVInternalRateList::LoadFromFile(const std::string& fileName) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseFile(fileName);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (!root || !SameText(root->Name, "RateList")) throw ERVRateListError("Invalid Rate XML File: " + fileName);
  LoadFromXML(*root);
}

void TRVInternalRateList::WriteXML(TNorvXMLWriter& writer) {
  if (sections_.empty()) return;
  const TDateTime now = Now();
  const double day = std::floor(now);
  // Day 45000 is AFC8 in hexadecimal and noon is 0.5 * 65535, rounded to 32768 or 8000, so the
  // stamp reads "8000AFC8". The fraction stays below 1, so the scaled time fits its 16 bits.
  FileVersion = (static_cast<std::uint32_t>(day) & 0xFFFF) |
                (static_cast<std::uint32_t>(std::lround((now - day) * 65535)) << 16);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", FileVersion);
  writer.StartElementAttrs("RateList", {XMLFormatAttribute("FileVersion", std::string(hex))});
  std::vector<std::string> written;
  for (const auto& section : sections_) {
    if (section->IsExternal) {
      auto same = [&section](const std::string& n) { return SameText(n, section->ExternalFile); };
      // Several sections may share one file; the reference is written at the first of them, and
      // their rates are not copied into this document.
      if (std::none_of(written.begin(), written.end(), same)) {
        writer.WriteElement("ExternalFile", section->ExternalFile);
        written.push_back(section->ExternalFile);
      }
      continue;
    }
    writer.StartElementAttrs("RateSection",
                             {XMLFormatAttribute("Name", section->Name), XMLFormatAttribute("Date", section->Date)});
    section->WriteRatesXML(writer);
    writer.EndElement();
  }
  writer.EndElement();
}

std::string TRVInternalRateList::ReadFileVersion(const std::string& fileName) {
  return ReadRateListFileVersion(fileName);
}

double TRVInternalRateList::GetFileVersionNumber(const std::string& fileName) {
  const std::string version = ReadFileVersion(fileName);
  // Each half falls back to 0 by itself, so unreadable digits in the time still leave the day
  // usable.
  auto half = [](const std::string& text) -> double {
    try {
      return text.empty() ? 0.0 : static_cast<double>(HexVersion(text));
    } catch (const EConvertError&) {
      return 0.0;
    }
  };
  // The day comes first here: "AFC88000" gives 45000 + 32768 / 65535, about noon of that day. The
  // divisor must match the factor in WriteXML. Four digits or fewer give a day without a time.
  return half(version.substr(0, 4)) + half(version.size() > 4 ? version.substr(4) : std::string()) / 65535.0;
}

}  // namespace rv
