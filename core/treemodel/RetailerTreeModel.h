// TRVRetailerTreeModel: the retailer sheets of the forms folder, one node
// per sheet, a company with several visible sheets as a group; the master
// entry sheet (company MasterMatchText) first and never filtered out.
#pragma once

#include <functional>
#include <string>

#include "core/data/SheetList.h"
#include "core/treemodel/TreeModel.h"

namespace rv {

using TRvOnSetLastQuote = std::function<void(TRVQuoteInfo* sheet)>;
using TRvOnSelectRetailer = std::function<void(TRVQuoteInfo* sheet)>;

class TRVRetailerTreeModel : public TRVTreeModel {
public:
  std::string MasterMatchText = "Master";
  TRvOnSetLastQuote OnSetLastQuote;
  TRvOnSelectRetailer OnSelectRetailer;
  std::function<void()> OnFilterChanged;
  // Whether the user's rights mark a sheet obsolete; none: no sheet is.
  std::function<bool(const TRVQuoteInfo& sheet)> IsObsolete;

  TRVQuoteInfoList QuoteInfoList;  // filled by the client
  bool ShowCompany = true;         // captions include the company

  TRVTreeNode* LastQuoteNode() const { return lastQuote_; }
  const std::string& FilterText() const { return filter_; }
  TRVQuoteInfo* SelectedSheet() const { return selected_ ? selected_->Sheet : nullptr; }

  void Clear();
  void Rebuild() override;
  void SelectFirst();
  void SelectLastQuote();
  // The first sheet in tree order with that file name (ignoring case).
  bool SelectSheet(const std::string& fileName);
  // Trimmed; a new text fires OnFilterChanged and rebuilds.  A filter is
  // no new choice: the chosen sheet and the last quote stay when the new
  // filter still shows them, without events.
  void SetFilterText(const std::string& text);

  void ChooseNode(TRVTreeNode* node) override;
  std::string GetNodeText(const TRVTreeNode* node) const override;
  TRVNodeLook GetNodeLook(const TRVTreeNode* node) const override;

protected:
  void DoSelect() override;

private:
  bool Shown(const TRVQuoteInfo& sheet) const;
  bool Obsolete(const TRVQuoteInfo& sheet) const { return IsObsolete && IsObsolete(sheet); }
  // The text before its first "<", trimmed, is the master's.
  bool IsMasterText(const std::string& text) const;
  int BuildNodes();
  void RebuildKeeping(const TRVQuoteInfo* keepSelected, const TRVQuoteInfo* keepLastQuote, bool filtering);
  TRVTreeNode* NodeOfSheet(const TRVQuoteInfo* sheet) const;

  TRVTreeNode* lastQuote_ = nullptr;
  std::string filter_;
};

}  // namespace rv
