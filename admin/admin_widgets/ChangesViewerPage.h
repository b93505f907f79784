// The "Changes Viewer" page: the server's change reports in an
// owner-drawn list (each as the date and time its name carries), the
// summary label (the header as rich text, the body as its hint), the
// changes tree by user or by sheet, and a status strip of the progress
// bar and the report's state.  Selecting a report fetches it once, unpacks
// it and shows it; one that cannot be fetched or unpacked leaves the view
// as it was and says why.
#pragma once

#include <QStyledItemDelegate>
#include <string>

#include "admin/admin_widgets/AdminPageHost.h"

class QComboBox;
class QLabel;

namespace rv {

class TChangeProgressPanel;
class TChangeReportDesk;
class TChangeTreeView;

// Draws each report's text one pixel right of and below its corner.
class TChangeReportItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The summary's mark-up as rich text for a label, its images carried as
// data so that the label needs no document of its own.
QString ChangeSummaryRichText(const std::string& markup);

inline constexpr const char* kNoChangeReports =
    "No Change Reports to process.  Please run the Change Report Event.";

class TChangesViewerPage : public TAdminPageBase {
  Q_OBJECT
public:
  TChangesViewerPage(TAdminWindowServices& window, QWidget* parent = nullptr);

  void Open(const TAdminRoute& route) override;

  // The node "Changes Viewer".
  void ShowChangesViewer();
  // The report list's selection handler.
  void ReportChanged();
  // The administrator's progress.
  void ChangeReportProgress(int percent);

  QComboBox* Reports() const { return reports_; }
  QLabel* Summary() const { return summary_; }
  TChangeTreeView* ChangesTree() const { return tree_; }
  TChangeProgressPanel* Progress() const { return progress_; }
  QLabel* StatusText() const { return status_; }

private:
  TChangeReportDesk& Desk() const;
  void SelectListed(const std::string& file);
  void SetStatus(const std::string& text);

  QComboBox* reports_;
  QLabel* summary_;
  TChangeTreeView* tree_;
  TChangeProgressPanel* progress_;
  QLabel* status_;
};

}  // namespace rv
