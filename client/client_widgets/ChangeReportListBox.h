// TChangeReportListBox: the results of a change report as a two-level
// list - one row per sheet ("(shown/all) caption"), under it one row per
// change ("model (dash) - name") with an "X" in the column of each of its
// groups.  Clicking a group's header sorts that group's changes first;
// the text column's header clears it.
#pragma once

#include <QTreeView>
#include <functional>
#include <memory>

#include "client/ChangeReportDefinitions.h"
#include "client/ChangeReportResults.h"

namespace rv {

class TChangeReportModel;

class TChangeReportListBox : public QTreeView {
  Q_OBJECT
public:
  static constexpr int kGroupColumnWidth = 40;

  explicit TChangeReportListBox(QWidget* parent = nullptr);
  ~TChangeReportListBox() override;

  // One column per group of the definitions, then Refresh.
  void SetDefinitions(const TChangeReportDefinitions& definitions);
  const TChangeReportDefinitions& Definitions() const { return definitions_; }
  void AddChange(const TRVQuoteInfo& quoteInfo, const TRVProduct& product, const TChangeReportGroupList* groups,
                 const std::string& groupsText);
  void Clear();
  void Refresh();
  TChangeReportResults& Results() { return results_; }
  // The preferred group of a header column: 0 clears it.
  void ClickHeader(int column);

  std::function<void(TChangeReportListBox& sender)> OnChanged;
  std::function<void(TChangeReportListBox& sender, const TRVQuoteInfo& quoteInfo, const TRVProduct& product)>
      OnProductSelected;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
  void SizeColumns();

  TChangeReportResults results_;
  TChangeReportDefinitions definitions_;
  std::unique_ptr<TChangeReportModel> model_;
};

}  // namespace rv
