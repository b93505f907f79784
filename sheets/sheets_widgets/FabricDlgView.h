// TRVKWXFabricDlgView: the fabric edit's pop-up, a borderless grid of 338 x
// 166 pixels whose rows are the model's fabric lines (content, type,
// percent).  Content and type are picked from drop-downs of the model's
// names; a percent must be a positive number, and one that is not stays in
// its cell, refused, while the grid stays open.  The grid shows the model's
// rows and hands the edited rows back (ReadBack); the value is the model's.
#pragma once

#include <QTableWidget>
#include <memory>

#include "sheets/sheets_widgets/PopupHost.h"

namespace rv {

class TRVKWXFabricDlg;
class TRvcKWXFabricEdit;

class TRVKWXFabricDlgView : public QTableWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 338, kHeight = 166;
  static constexpr int kContentWidth = 116, kTypeWidth = 116, kPercentWidth = 101;

  explicit TRVKWXFabricDlgView(QWidget* parent = nullptr);

  // Shows the model's rows, with its names in the drop-downs.
  void Load(const TRVKWXFabricDlg& model);
  // A cell's editor is open.
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  // Ends the editing of a cell: a value the cell takes is kept, a refused
  // one dropped.
  void FinishEditing();
  // Ends the editing of a cell, then writes every row into the model.
  void Store(TRVKWXFabricDlg& model);
  QWidget* FocusTarget() { return this; }

  // Enter or Escape outside a cell's editor: the owner closes the grid.
  std::function<void()> OnCloseRequested;

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The percent a cell takes: a positive number, written with two decimals;
// false for anything else.
bool FabricPercentText(const QString& typed, QString& stored);

std::unique_ptr<IEditPopup> MakeFabricPopup(TRvcKWXFabricEdit& model, QWidget& edit);

}  // namespace rv
