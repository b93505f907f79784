// TDlgChecklist: a list of check boxes in one of six modes (see
// TChecklistMode): retailers displayed, briefcase databases, or the
// categories, users, status or brands of a search.  The caller sets Mode
// and the items (in the briefcase mode DatabaseSizes, then
// FillDatabaseSizes), shows the dialog and reads the checked items.
//
// Every click toggles the item under the mouse, on its box or beside it;
// with Shift the items from the previous click's to this one all take the
// clicked item's new state.  In the briefcase mode the two space lines say
// what the checked databases need on the volumes of the databases and
// pictures folders, and "OK" is refused while a line is red or nothing is
// required.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "client/ProductDialogRules.h"
#include "core/base/RecordLists.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace rv {

class TDlgChecklist : public QDialog {
  Q_OBJECT
public:
  explicit TDlgChecklist(QWidget* parent = nullptr);

  int Mode = cmRetailers;
  TRVDatabaseSizeList DatabaseSizes;
  int LastIndex = -1;
  // Where the briefcase copies go, and how free space is measured there
  // (statvfs by default).
  std::string DatabaseFolder, PictureFolder;
  TVolumeSpaceProc VolumeSpace = VolumeSpaceOf;

  void SetItems(const std::vector<std::string>& items);
  void FillDatabaseSizes();
  std::vector<bool> Checked() const;
  void SetChecked(int index, bool checked);
  void SelectAll(bool checked);
  // A click on the item: it toggles; with shift the items from LastIndex
  // to it take its new state.
  void ClickItem(int index, bool shift);
  void CheckSpace();

  QListWidget* CheckItems() const { return items_; }
  QCheckBox* ChkIncludePics() const { return includePictures_; }
  QLabel* LblDBSpace() const { return dbSpace_; }
  QLabel* LblPicSpace() const { return picSpace_; }
  QPushButton* OkButton() const { return ok_; }

protected:
  void showEvent(QShowEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ScrollOneLine(bool down);

  QLabel* instruction_ = nullptr;
  QListWidget* items_ = nullptr;
  std::vector<QLabel*> sizeTitles_;
  QCheckBox* includePictures_ = nullptr;
  QLabel* dbSpace_ = nullptr;
  QLabel* picSpace_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace rv
