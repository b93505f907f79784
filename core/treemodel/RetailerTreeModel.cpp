/*
 * Builds the tree of retailer sheets and tracks two choices in it: the selected node and
 * lastQuote_, the sheet node last chosen that is not the master's. Nodes point straight at the
 * sheets in QuoteInfoList, so those must outlive the nodes. A rebuild throws the nodes away, so
 * choices cross it as sheet pointers, which NodeOfSheet turns back into nodes. Choosing goes
 * through ChooseNode and can fire events; restoring a selection goes through SetSelectedNode and
 * fires none.
 */
#include "core/treemodel/RetailerTreeModel.h"

#include <algorithm>

#include "core/base/DebugMode.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/VersionInfo.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void TRVRetailerTreeModel::Clear() {
  View().TreeBeginUpdate();
  ClearNodes();
  lastQuote_ = nullptr;
  // The sheets go after the nodes that point at them.
  QuoteInfoList.Clear();
  View().TreeEndUpdate();
}

bool TRVRetailerTreeModel::IsMasterText(const std::string& text) const {
  // Without the character, find answers npos and the whole text is kept; otherwise this cuts off
  // the file name that GetNodeText adds in debug mode.
  return SameText(Trim(text.substr(0, text.find('<'))), MasterMatchText);
}

bool TRVRetailerTreeModel::Shown(const TRVQuoteInfo& sheet) const {
  if (!sheet.Visible) return false;
  if (filter_.empty()) return true;
  const std::string caption = sheet.GetCaption();
  return LowerCase(caption).find(LowerCase(filter_)) != std::string::npos || SameText(caption, MasterMatchText);
}

void TRVRetailerTreeModel::Rebuild() { RebuildKeeping(nullptr, nullptr, false); }

TRVTreeNode* TRVRetailerTreeModel::NodeOfSheet(const TRVQuoteInfo* sheet) const {
  if (!sheet) return nullptr;
  for (TRVTreeNode* node = nodes_.First(); node; node = nodes_.Next(node))
    if (node->Sheet == sheet) return node;
  return nullptr;
}

void TRVRetailerTreeModel::RebuildKeeping(const TRVQuoteInfo* keepSelected, const TRVQuoteInfo* keepLastQuote,
                                          bool filtering) {
  TRVTreeRebuildScope busy(View());
  View().TreeBeginUpdate();
  ClearNodes();
  lastQuote_ = nullptr;
  // BuildNodes groups neighbours only, so the sheets of one company must stand together first.
  QuoteInfoList.SortByCompany();
  const int largestGroup = BuildNodes();
  for (const auto& root : nodes_.Roots())
    if (IsMasterText(GetNodeText(root.get()))) {
      nodes_.MoveToFirst(root.get());
      break;
    }
  View().TreeEndUpdate();
  // The sheets themselves stay where they are in the list while it sorts.
  lastQuote_ = NodeOfSheet(keepLastQuote);
  // A full rebuild forgets the last quote and announces that each time; under a filter the event
  // fires only if there was a last quote and its node is gone.
  const bool lostLastQuote = !filtering || (keepLastQuote && !lastQuote_);
  if (lostLastQuote && OnSetLastQuote) OnSetLastQuote(nullptr);
  // Room for the roots and the largest group opened: 4 roots and a largest group of 3 ask for 9
  // rows, limited by DisplayCount.
  SetHeightForRows(nodes_.RootCount() + largestGroup + 2);
  if (TRVTreeNode* kept = NodeOfSheet(keepSelected))
    SetSelectedNode(kept);
  else
    SelectFirst();
  if (OnUpdateTree) OnUpdateTree();
}

// Answers the number of sheets in the largest group.
int TRVRetailerTreeModel::BuildNodes() {
  const bool grouping = RVVersionInfo().RetailerTreeOption == 0;
  int largest = 0;
  const int count = QuoteInfoList.Count();
  for (int i = 0; i < count;) {
    TRVQuoteInfo& sheet = QuoteInfoList.GetItem(i);
    if (!Shown(sheet)) {
      ++i;
      continue;
    }
    // The company's run: this sheet and the ones after it of the same company.
    int end = i + 1;
    // With grouping on, visible sheets of Acme, Acme and Bolt give othersVisible 1 and a group of
    // two, then Bolt as a root of its own. If the second Acme is not visible, the first stands
    // alone and the run still steps past the second.
    int othersVisible = 0;
    if (grouping)
      for (; end < count && SameText(QuoteInfoList.GetItem(end).Company, sheet.Company); ++end)
        if (QuoteInfoList.GetItem(end).Visible) ++othersVisible;
    if (othersVisible == 0) {
      nodes_.Add(nullptr)->Sheet = &sheet;
    } else {
      TRVTreeNode* group = nodes_.Add(nullptr);
      for (int j = i; j < end; ++j)
        if (QuoteInfoList.GetItem(j).Visible) nodes_.Add(group)->Sheet = &QuoteInfoList.GetItem(j);
      largest = std::max(largest, static_cast<int>(group->Children.size()));
    }
    i = end;
  }
  return largest;
}

void TRVRetailerTreeModel::SelectFirst() {
  TRVTreeNode* first = nodes_.First();
  if (!first || first == selected_) return;
  CollapseAll();
  // A group in first place is marked in the view but does not become the selection, as ChooseNode
  // takes only nodes without children.
  SelectNode(first);
}

void TRVRetailerTreeModel::SelectLastQuote() {
  if (lastQuote_ && lastQuote_ != selected_) SelectNode(lastQuote_);
}

bool TRVRetailerTreeModel::SelectSheet(const std::string& fileName) {
  for (TRVTreeNode* node = nodes_.First(); node; node = nodes_.Next(node))
    if (node->Sheet && SameText(node->Sheet->FileName, fileName)) {
      if (node != selected_) SelectNode(node);
      return true;
    }
  return false;
}

void TRVRetailerTreeModel::SetFilterText(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed == filter_) return;
  // Stored before the event, so a handler that reads FilterText gets the new text.
  filter_ = trimmed;
  if (OnFilterChanged) OnFilterChanged();
  RebuildKeeping(SelectedSheet(), lastQuote_ ? lastQuote_->Sheet : nullptr, true);
}

void TRVRetailerTreeModel::ChooseNode(TRVTreeNode* node) {
  TRVTreeModel::ChooseNode(node);
  // Tested on selected_ after the base call, because that call refuses groups. OnSelectRetailer
  // has fired by then if the selection changed. Choosing the master sheet leaves lastQuote_ as it
  // was.
  if (selected_ && selected_->Sheet && !IsMasterText(GetNodeText(selected_))) {
    lastQuote_ = selected_;
    if (OnSetLastQuote) OnSetLastQuote(selected_->Sheet);
  }
}

void TRVRetailerTreeModel::DoSelect() {
  if (selected_ && selected_->Sheet && OnSelectRetailer) OnSelectRetailer(selected_->Sheet);
}

std::string TRVRetailerTreeModel::GetNodeText(const TRVTreeNode* node) const {
  if (!node) return {};
  if (!node->Sheet) return node->HasChildren() && node->Children.front()->Sheet ? node->Children.front()->Sheet->Company
                                                                                : std::string();
  const TRVQuoteInfo& sheet = *node->Sheet;
  if (!sheet.Visible) return {};
  std::string text = sheet.GetCaption();
  if (Obsolete(sheet)) text += " [Obsolete]";
  if (RVDebugMode()) text += "  <" + sheet.FileName + ">";
  return text;
}

TRVNodeLook TRVRetailerTreeModel::GetNodeLook(const TRVTreeNode* node) const {
  TRVNodeLook look;
  if (node == selected_) look.Background = kTreeSelectedRowColor;
  if (!node->Sheet) {
    look.Pieces.push_back({UpperCase(GetNodeText(node)), clNavy});
    return look;
  }
  const TRVQuoteInfo& sheet = *node->Sheet;
  const bool nameBlank = Trim(sheet.Name).empty();
  std::string name = Norv_ProperCase(sheet.Name);
  if (nameBlank && !SameText(sheet.Company, MasterMatchText)) name = "Quotesheet";
  // A root with a blank name shows the company alone, while a blank name inside a group reads
  // Quotesheet. A named root of Acme starts with "ACME: " when ShowCompany is set; inside a group
  // the parent already shows the company.
  if (!node->Parent && nameBlank) {
    look.Pieces.push_back({UpperCase(sheet.Company), clNavy});
  } else {
    if (!node->Parent && ShowCompany) look.Pieces.push_back({UpperCase(sheet.Company) + ": ", clNavy});
    look.Pieces.push_back({name, clNavy});
  }
  if (Obsolete(sheet)) look.Pieces.push_back({" [Obsolete]", clRed});
  if (RVDebugMode()) look.Pieces.push_back({"  <" + sheet.FileName + ">", clNavy});
  return look;
}

}  // namespace rv
