// A database's field page below "Changes Viewer": the master fields on the
// left, the database's selected fields on the right (none: every field is
// reported), moved with ">", "<" and "Clear >" in edit mode.  Save writes
// the selection into the "Changes Report" task's values (1092); Cancel
// shows it again from the server.
#pragma once

#include "admin/admin_core/ChangeViewerWork.h"
#include "admin/admin_widgets/AdminPageHost.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace rv {

class TChangeReportDesk;

class TChangeFieldsPage : public TAdminPageBase {
  Q_OBJECT
public:
  TChangeFieldsPage(TAdminWindowServices& window, QWidget* parent = nullptr);

  void Open(const TAdminRoute& route) override;
  void Leave() override;

  void ShowChangeFieldsPage(const std::string& database);
  void EditClick();
  void CancelClick();
  // ">", "<" and "Clear >".
  void SelectClick();
  void DeselectClick();
  void SelectAllClick();

  const std::string& Database() const { return database_; }
  bool Editing() const { return editing_; }
  QListWidget* MasterList() const { return master_; }
  QListWidget* SelectedList() const { return selected_; }
  QPushButton* SelectButton() const { return select_; }
  QPushButton* DeselectButton() const { return deselect_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* CancelButton() const { return cancel_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TChangeReportDesk& Desk() const;
  void ShowLists();
  void SetViewMode();
  void LayOutPanel();

  QWidget* panel_;
  QLabel* masterHeading_;
  QLabel* selectedHeading_;
  QListWidget* master_;
  QListWidget* selected_;
  QPushButton* select_;
  QPushButton* deselect_;
  QPushButton* clear_;
  QPushButton* edit_;
  QPushButton* cancel_;
  TChangeFieldLists lists_;
  std::string database_;
  bool editing_ = false;
};

}  // namespace rv
