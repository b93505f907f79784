/*
 * Turns the XML text of a change report into named groups of masks and a limit in days, held in
 * memory. Loading goes from file to text to DOM, then through the lookup by group name, so masks
 * are added to groups already held while the limit is overwritten. Copying from another object
 * uses the same lookup.
 */
#include "client/ChangeReportDefinitions.h"

#include <stdexcept>

#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "core/base/TextTrim.h"

namespace rv {

void TChangeReportDefinitions::LoadFromFile(const std::string& fileName) { LoadFromText(ReadWholeFile(fileName)); }

// The reader skips any DOCTYPE and expands no entity but the five standard
// ones, so a hand-kept file cannot pull in other files.
void TChangeReportDefinitions::LoadFromText(const std::string& xml) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseString(xml);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  // Checked before the object is changed, so a document with another root raises and leaves groups
  // and limit as they were.
  if (!root || !root->IsNamed("ChangeReport")) throw std::runtime_error("The file holds no ChangeReport element");
  TNorvXMLNodeList groups;
  root->SelectNodes("Definitions/Group", &groups);
  for (int i = 0; i < groups.Count(); ++i) {
    const TNorvXMLNode& node = *groups.GetItem(i);
    TChangeReportGroup& group = FindOrAddGroup(node.GetAttribute("name"));
    TNorvXMLNodeList fields;
    node.SelectNodes("Field", &fields);
    for (int f = 0; f < fields.Count(); ++f) group.Masks.push_back(fields.GetItem(f)->GetAttribute("mask"));
  }
  const TNorvXMLNode* limit = root->FindChild("Limit");
  // A load without a Limit element resets the value: 30 from an earlier load becomes 0.
  Limit = limit ? StrToIntDef(Trim(limit->GetText()), 0) : 0;
}

void TChangeReportDefinitions::Assign(const TChangeReportDefinitions& other) {
  for (const auto& group : other.groups_) FindOrAddGroup(group->Name).Masks = group->Masks;
  Limit = other.Limit;
}

TChangeReportGroup& TChangeReportDefinitions::FindOrAddGroup(const std::string& name) {
  const int index = IndexOfGroup(name);
  if (index >= 0) return *groups_[static_cast<std::size_t>(index)];
  // Groups are separate heap objects, so a reference returned earlier, such as the one
  // LoadFromText fills, stays valid when the vector grows.
  groups_.push_back(std::make_unique<TChangeReportGroup>());
  groups_.back()->Name = name;
  return *groups_.back();
}

int TChangeReportDefinitions::IndexOfGroup(const std::string& name) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (SameText(groups_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

}  // namespace rv
