/*
 * Holds named pieces of Basic as lists of lines and turns them into a single program text. Text
 * enters through Add or LoadFromNode and is split into Calcs; Expand later walks those lines and
 * puts the target block's lines in place of a GOSUB. GetBlockText joins the result for one block,
 * and BuildScript wraps such texts into functions. Blocks are found by index or by name, and the
 * expansion tracks indexes, so the list must not change while a script is being built. WriteXML
 * alters the blocks it writes, whereas building a script leaves them untouched.
 */
#include "sheets/definitions/RVCalcBlocks.h"

#include <algorithm>
#include <cassert>

#include "core/base/DebugMode.h"
#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/xml/Properties.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlDom.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/AsciiCase.h"
#include "sheets/definitions/ScriptText.h"

namespace rv {

// LoadFromNode casts the number found for a name straight to TRVCalcDirection, so the names must
// stand in the order of the enumerators.
const TEnumInfo& CalcDirectionEnumInfo() {
  static const TEnumInfo info{"TRVCalcDirection",
                              {"cdirAll", "cdirForward", "cdirReverse", "cdirTranslation", "cdirSubRoutine"}};
  return info;
}

std::string TRVCalcBlock::GetText() const { return JoinLinesCrLf(Calcs); }

void TRVCalcBlock::SetText(const std::string& text) { Calcs = SplitTextLines(text); }

// A name already in the list is accepted. IndexOf then finds the earlier block, so a GOSUB cannot
// reach the later one, although BuildScript still writes a function for it.
int TRVCalcBlockList::Add(const std::string& name, const std::string& text, TRVCalcDirection direction) {
  auto block = std::make_unique<TRVCalcBlock>();
  block->Name = name;
  block->Direction = direction;
  block->SetText(text);
  blocks_.push_back(std::move(block));
  return GetCount() - 1;
}

// A negative index becomes a huge unsigned one, so at() throws std::out_of_range for it just as
// for one past the end.
TRVCalcBlock& TRVCalcBlockList::GetBlock(int index) const { return *blocks_.at(static_cast<std::size_t>(index)); }

int TRVCalcBlockList::IndexOf(const std::string& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SameText(blocks_[static_cast<std::size_t>(i)]->Name, name)) return i;
  return -1;
}

namespace {

// The block a GOSUB line names, or "" when the line is no GOSUB.  The name
// is the rest of the trimmed line after "GOSUB " as it stands, so a second
// blank makes the name begin with a blank and find nothing.
bool GosubTarget(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  // A bare "GOSUB" has five characters and therefore stays in the script as an ordinary line.
  // "gosub Tax" passes the test and gives the name "Tax".
  if (t.size() < 6 || !SameText(std::string_view(t).substr(0, 6), "GOSUB ")) return false;
  name = t.substr(6);
  return true;
}

}  // namespace

// Appends the block's lines to out, descending depth first into GOSUB targets. path holds the
// indexes of the blocks now open, outermost first. With A = "x", "GOSUB B" and B = "y", "GOSUB A",
// expanding A yields x and y, then finds A still in path and reports it.
void TRVCalcBlockList::Expand(int index, std::vector<int>& path, std::vector<std::string>& out,
                              const std::function<void(const std::string&)>& onCycle) const {
  path.push_back(index);
  for (const std::string& line : GetBlock(index).Calcs) {
    std::string name;
    if (!GosubTarget(line, name)) {
      out.push_back(line);
      continue;
    }
    const int target = IndexOf(name);
    if (target < 0) continue;  // a GOSUB to no block is dropped
    if (std::find(path.begin(), path.end(), target) != path.end()) {
      if (onCycle) onCycle("GOSUB " + name + " in " + GetBlock(index).Name + " comes back to a block being expanded; dropped");
      continue;
    }
    Expand(target, path, out, onCycle);
  }
  // Leaving the path makes the block available again, so two GOSUBs to it one after the other both
  // expand; what counts as a cycle is a block inside itself.
  path.pop_back();
}

namespace {

// Without a receiver of its own a dropped GOSUB goes to the debug output.
void DebugNote(const std::string& text) { Norv_DebugStr(text, RVDebugMode()); }

}  // namespace

std::string TRVCalcBlockList::GetBlockText(int index) const { return GetBlockText(index, DebugNote); }

std::string TRVCalcBlockList::GetBlockText(int index, const std::function<void(const std::string&)>& onCycle) const {
  std::vector<int> path;
  std::vector<std::string> lines;
  Expand(index, path, lines, onCycle);
  assert(path.empty());
  return JoinLinesCrLf(lines);
}

std::string TRVCalcBlockList::BuildScript() const { return BuildScript(DebugNote); }

std::string TRVCalcBlockList::BuildScript(const std::function<void(const std::string&)>& onCycle) const {
  std::string program;
  auto piece = [&program](std::string_view text) {
    program += text;
    program += "\r\n";
  };
  std::vector<std::string> translations;
  std::vector<std::string> forwards;
  for (int i = 0; i < GetCount(); ++i) {
    // GOSUB lines are expanded in place, so a function needs no other block at run time. A cycle
    // is reported again for each block whose expansion runs into it.
    const TRVCalcBlock& block = GetBlock(i);
    if (block.Direction == cdirTranslation) {
      translations.push_back(GetBlockText(i, onCycle));
      continue;
    }
    if (block.Direction == cdirForward) forwards.push_back(block.Name);
    piece("FUNCTION " + block.Name);
    piece("SetUseAltData(bUseAltData)");
    piece(GetBlockText(i, onCycle));
    piece("END FUNCTION");
    piece("");
  }
  if (!translations.empty()) {
    piece("FUNCTION Translations");
    piece("SetUseAltData(bUseAltData)");
    for (const std::string& text : translations) piece(text);
    piece("END FUNCTION");
    piece("");
  }
  // The bare names come after the functions they call and keep list order, so a forward block that
  // uses another's result must stand behind it.
  for (const std::string& name : forwards) piece(name);
  return program;
}

void TRVCalcBlockList::LoadFromNode(const TNorvXMLNode& node) {
  // Clearing first means that a bad Direction further down leaves the list with just the blocks
  // read before it.
  Clear();
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    TRVCalcDirection direction = cdirForward;
    const std::string dirName = child->GetAttribute("Direction");
    if (!dirName.empty()) {
      const int value = StrToEnum(CalcDirectionEnumInfo(), dirName);
      if (value < 0) throw EPropertyError("Invalid property value '" + dirName + "' for Direction");
      direction = static_cast<TRVCalcDirection>(value);
    }
    Add(child->GetAttribute("Name"), Trim(child->GetText()), direction);
  }
}

void TRVCalcBlockList::WriteXML(TNorvXMLWriter& writer) {
  if (blocks_.empty()) return;
  writer.StartElement("TRVCalcBlockList");
  // A block with nothing but blank lines ends up without lines, yet its element is still written
  // with Name and Direction.
  for (auto& block : blocks_) {
    while (!block->Calcs.empty() && Trim(block->Calcs.back()).empty()) block->Calcs.pop_back();
    writer.StartElementAttrs(
        "TRVCalcBlock", {XMLFormatAttribute("Name", block->Name),
                         XMLFormatAttribute("Direction", EnumToStr(CalcDirectionEnumInfo(), block->Direction))});
    writer.WriteText(block->GetText());
    writer.EndElement();
  }
  writer.EndElement();
}

}  // namespace rv
