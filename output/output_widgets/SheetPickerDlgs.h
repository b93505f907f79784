// The sheet pickers: a quote sheet (or several, by check marks) picked out
// of a list of sheet headers by typing a filter (SheetPickerRows.h).  Each
// dialog keeps copies of the headers it was given, valid until its next
// Execute.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <memory>

#include "core/data/SheetList.h"
#include "output/output_widgets/ModalForm.h"
#include "output/dialogs/SheetPickerRows.h"

class QCheckBox;
#include <QLabel>
class QLineEdit;
class QListView;
class QPushButton;

namespace rv {

class TRVClientPrefs;

// The rows as the list view shows them; checkable for the multiple picker.
class TSheetRowsModel : public QAbstractListModel {
  Q_OBJECT
public:
  TSheetRowsModel(TSheetPickerRows& rows, bool checkable, QObject* parent);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The rows changed as a whole.
  void Reset();
  // A check mark changed.
  void ChecksChanged();

private:
  TSheetPickerRows& rows_;
  bool checkable_;
};

// What both pickers share: the filter box with its check box, the list and
// its hint, the bottom buttons.
class TSheetPickerForm : public TModalForm {
  Q_OBJECT
public:
  QLineEdit* edFilter;
  QListView* lbSheets;
  QPushButton *btnOK, *btnCancel;

  TSheetPickerRows& Rows() { return rows_; }
  TRVQuoteInfoList& Sheets() { return sheets_; }
  // The row the list's selection is on; -1 for none.
  int SelectedRow() const;
  // Fills the list again with the filter box's text; the first row is
  // selected.
  void FillList();
  // The hint shown over the list, or null.
  QLabel* HintWindow() const { return hint_; }
  int LastHintRow() const { return lastHintRow_; }
  // Shows the hint of the row at the position (list coordinates).
  void HoverAt(const QPoint& position);
  void RemoveHint();

protected:
  TSheetPickerForm(const char* caption, const char* checkCaption, const char* okCaption, int rowHeight,
                   bool checkable, QWidget* parent);
  virtual bool ExactFilter() const { return false; }
  virtual void OkClicked() = 0;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QCheckBox* checkBox_;
  TSheetRowsModel* model_;

private:
  TRVQuoteInfoList sheets_;
  TSheetPickerRows rows_;
  QPointer<QLabel> hint_;
  int lastHintRow_ = -1;
};

class TdlgOpenSheet : public TSheetPickerForm {
  Q_OBJECT
public:
  explicit TdlgOpenSheet(QWidget* parent = nullptr);
  // The client's preferences: the order is read from and stored in them.
  TRVClientPrefs* Prefs = nullptr;

  // Copies and sorts the headers, fills the list and shows the dialog; the
  // modal result.
  int Execute(const TRVQuoteInfoList& sheets);
  void Prepare(const TRVQuoteInfoList& sheets);
  // The header chosen with OK (one of the copies), or null.
  TRVQuoteInfo* SelectedSheet() const { return selected_; }

  QCheckBox* cbMostRecent;

protected:
  void OkClicked() override;

private:
  void SortSheets();
  void OrderClicked();

  TRVQuoteInfo* selected_ = nullptr;
};

class TdlgMultiSheetSelection : public TSheetPickerForm {
  Q_OBJECT
public:
  explicit TdlgMultiSheetSelection(QWidget* parent = nullptr);

  // Copies the headers (by company), fills the list with the filter box's
  // text, no row checked, and shows the dialog; the modal result.
  int Execute(const TRVQuoteInfoList& sheets);
  void Prepare(const TRVQuoteInfoList& sheets);
  void CheckAll(bool checked);
  // Copies of the headers checked when OK was pressed, in row order.
  TRVQuoteInfoList& SelectedSheets() { return selected_; }

  QCheckBox* cbExactWording;

protected:
  bool ExactFilter() const override;
  void OkClicked() override;

private:
  TRVQuoteInfoList selected_;
};

}  // namespace rv
