// The calc blocks of a sheet: named pieces of Basic that fill derived
// fields (forward), work back from a target (reverse), translate product
// data (translation) or serve as shared routines, and how they become one
// program (BuildScript) with their GOSUB lines expanded.  The blocks stream
// inside the sheet XML as TRVCalcBlockList.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;
struct TEnumInfo;

enum TRVCalcDirection : int {
  cdirAll = 0,
  cdirForward = 1,
  cdirReverse = 2,
  cdirTranslation = 3,
  cdirSubRoutine = 4,
};

// cdirAll ... cdirSubRoutine, as the XML writes Direction.
const TEnumInfo& CalcDirectionEnumInfo();

class TRVCalcBlock {
public:
  std::string Name;
  TRVCalcDirection Direction = cdirForward;
  std::vector<std::string> Calcs;

  // Calcs as one text, each line followed by CR LF.
  std::string GetText() const;
  // Replaces Calcs by the lines of text (split at CR LF, CR or LF).
  void SetText(const std::string& text);
};

class TRVCalcBlockList {
public:
  int Add(const std::string& name, const std::string& text, TRVCalcDirection direction);
  TRVCalcBlock& GetBlock(int index) const;
  int GetCount() const { return static_cast<int>(blocks_.size()); }
  // The first block named so ignoring case; -1 when none.
  int IndexOf(const std::string& name) const;
  void Clear() { blocks_.clear(); }

  // The block's text with every "GOSUB <block>" line replaced by that
  // block's own expanded text; a line naming no block is dropped.  A GOSUB
  // to a block already being expanded is dropped too and reported through
  // onCycle (by default to the debug output in debug mode), so a cycle
  // cannot recurse without end.
  std::string GetBlockText(int index) const;
  std::string GetBlockText(int index, const std::function<void(const std::string&)>& onCycle) const;
  // The sheet's Basic program: one function per non-translation block, one
  // Translations function for all translation blocks, then the forward
  // blocks' names as the main block.
  std::string BuildScript() const;
  std::string BuildScript(const std::function<void(const std::string&)>& onCycle) const;

  // Clears the list and makes one block of every child element.  An unknown
  // Direction name raises EPropertyError.
  void LoadFromNode(const TNorvXMLNode& node);
  // Nothing for an empty list.  Trailing blank lines of each block are
  // dropped from the block itself first.
  void WriteXML(TNorvXMLWriter& writer);

private:
  void Expand(int index, std::vector<int>& path, std::vector<std::string>& out,
              const std::function<void(const std::string&)>& onCycle) const;
  std::vector<std::unique_ptr<TRVCalcBlock>> blocks_;
};

}  // namespace rv
