// The sheet's fixed rates: named sections of named values, each value with
// an optional abbreviation, arranged as trees.  Pop-up list edits offer a
// section's entries as menus (GetRateSectionItems) and scripts read them
// through FixedRates.  A section may come from an external rate file in the
// forms folder, shared by several sheets; such a file is a RateList
// document of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/xml/TreeNode.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;

// A rate file whose document element is not RateList.
class ERVRateListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TRVInternalRateNode : public TvknNode {
public:
  explicit TRVInternalRateNode(std::string name = {}, std::string abbr = {}, std::string text = {});

  std::string Abbr;
  std::string Text;

  using TvknNode::AddChild;
  TRVInternalRateNode* AddChild(const std::string& name, const std::string& abbr, const std::string& text);
  TRVInternalRateNode* GetRate(int index) const;
  // This node when its Abbr (FindByName: its Name) equals the text ignoring
  // case, else
  // the first match among its children, depth first; nullptr when none.
  TRVInternalRateNode* FindByAbbr(const std::string& abbr);
  TRVInternalRateNode* FindByName(const std::string& name);
  // The trimmed Text as a number (the tolerant reader); 0 when it is none.
  double AsFloat() const;
  // Text from the element's text when not empty, Abbr from its attribute,
  // and every child element (whatever its name) as a child rate.
  void LoadFromXML(const TNorvXMLNode& node);
  void WriteRatesXML(TNorvXMLWriter& writer) const;
};

class TRVRateSection : public TRVInternalRateNode {
public:
  using TRVInternalRateNode::TRVInternalRateNode;
  bool IsExternal = false;
  std::string Date;          // as written in the file
  std::string ExternalFile;  // the external file it came from
};

class TRVInternalRateList {
public:
  std::string Folder;              // where external rate files are found
  std::uint32_t FileVersion = 0;   // low 16 bits the day, high 16 the time x 65535
  std::vector<std::string> ExternalFiles;
  bool Loading = false;            // an external file is being read

  void Clear();
  TRVRateSection* AddSection(const std::string& name, const std::string& date, bool isExternal);
  TRVRateSection* GetSection(int index) const;
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  int IndexOfSection(const std::string& name) const;
  TRVRateSection* FindSection(const std::string& name) const;
  // "Section/Node/..." ignoring case; nullptr when a part is missing.
  TRVInternalRateNode* FindNode(const std::string& path) const;
  // The menu lines of the node at path: each child's Name (Name=Text with
  // showValues and a text), its children between "SUBMENU_START" and
  // "SUBMENU_END".  Answers 0.
  int GetRateSectionItems(const std::string& path, bool showValues, std::vector<std::string>& items) const;

  // Reads a RateList element; external files are found inside Folder (a
  // name leading outside it is refused with EPathRefused).
  void LoadFromXML(const TNorvXMLNode& node);
  void LoadFromFile(const std::string& fileName);
  // Nothing for a list without sections; stamps FileVersion with now.
  void WriteXML(TNorvXMLWriter& writer);

  // The version of a rate file without loading it: the RateList's
  // FileVersion with its halves swapped (day part first); "" when the file
  // has no RateList.  GetFileVersionNumber gives it as a date-time.
  static std::string ReadFileVersion(const std::string& fileName);
  static double GetFileVersionNumber(const std::string& fileName);

private:
  void LoadExternal(const std::string& name);
  std::vector<std::unique_ptr<TRVRateSection>> sections_;
  std::vector<std::string> reading_;  // external files being read, outermost first
};

}  // namespace rv
