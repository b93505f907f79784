// TDlgSyncProducts ("Compare Database"): the products changed both on the
// road and on the server, one group per sheet.  Each group's header
// chooses the local or the server versions for all its rows; its grid
// chooses per row (column 2 local, column 3 server), the magnifying glass
// opens the side-by-side view, and a shift-click selects a range that
// "Set Range Local" / "Set Range Server" apply.  "Update Server" leaves in
// Products only the entries whose local version the server keeps.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "client/SyncProductGroups.h"
#include "client/WheelNotches.h"
#include "core/data/Products.h"
#include "core/data/SheetList.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace rv {

class TSyncGroupPanel;

class TDlgSyncProducts : public QDialog {
  Q_OBJECT
public:
  explicit TDlgSyncProducts(QWidget* parent = nullptr);
  ~TDlgSyncProducts() override;

  std::string DatabaseName, SyncId;
  std::string Title = "Ravlen Enterprise", HostName;
  std::string FormsFolder;
  TRVProductList Products;
  TRVQuoteInfoList SheetList;
  // The side-by-side view of a row: answers false when it could not be
  // prepared (the choice stays); keepLocal is in and out.
  std::function<bool(const TRVProduct& entry, const std::string& serverText, const std::string& localText,
                     bool& keepLocal)>
      ViewProduct;

  // Rebuilds the groups from Products (as showing does).
  void BuildGroups();
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TSyncGroup& Group(int index) { return groups_.at(index); }
  QTableWidget* Grid(int index) const { return grids_.at(index); }
  QWidget* Panel(int index) const;
  void ToggleGroup(int index);
  void ChooseGroup(int index, int choice);
  // A left click on a grid cell, as the mouse gives it.
  void ClickCell(int group, int row, int column, bool shift);
  void UseAll(bool local);
  void SetRange(bool local);
  QPushButton* BtnUseLocal() const { return useLocal_; }
  QPushButton* BtnUseServer() const { return useServer_; }
  QPushButton* BtnSetRangeLocal() const { return rangeLocal_; }
  QPushButton* BtnSetRangeServer() const { return rangeServer_; }
  QPushButton* BtnUpdateServer() const { return update_; }
  QLabel* LblInstructions() const { return instructions_; }

  QScrollArea* ScrollBox() const { return scroll_; }

protected:
  void showEvent(QShowEvent* event) override;
  // The wheel anywhere over the groups moves the list a row per notch.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillGrid(int index);
  void PaintGrid(int index);
  void ShowRangeButtons(bool range);
  void RowChanged(int group);

  std::vector<TSyncGroup> groups_;
  std::vector<TSyncGroupPanel*> panels_;
  std::vector<QTableWidget*> grids_;
  QLabel* instructions_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* box_ = nullptr;
  QVBoxLayout* boxLayout_ = nullptr;
  QProgressBar* progress_ = nullptr;
  TWheelNotches wheel_;
  QPushButton *useLocal_ = nullptr, *useServer_ = nullptr, *rangeLocal_ = nullptr, *rangeServer_ = nullptr,
              *update_ = nullptr, *cancel_ = nullptr;
};

}  // namespace rv
