// TDlgUpdateRates: the sheet's rates in a grid, in one of three modes:
// editing the rates of the sheet ("Update Loads and Rates", with the scope
// choice), creating a product with them, and confirming whether a product
// whose rates differ takes the sheet's ones.  The caller fills it with
// TRatesDialogData (client/RateEntry.h), shows it and reads the rows back;
// the dialog itself never talks to the server.
#pragma once

#include <QDialog>
#include <functional>

#include "client/RateEntry.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace rv {

class TDlgUpdateRates : public QDialog {
  Q_OBJECT
public:
  explicit TDlgUpdateRates(QWidget* parent = nullptr, const TFormatSettings& user = UserFormatSettings());
  ~TDlgUpdateRates() override;

  // The mode, captions and rows; the grid is made anew.
  void SetData(const TRatesDialogData& data);
  // The rows as edited (rounded by OK) and the scope chosen.
  TRatesDialogData Data() const;
  TRatesAnswer Answer() const { return answer_; }

  // Questions and hints go through here (the message dialog by default);
  // the answer is the index of the button pressed.
  std::function<int(const TClientMessage& message)> Ask;

  QTableWidget* Grid() const { return grid_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* UpdateButton() const { return update_; }
  QPushButton* KeepButton() const { return keep_; }
  QPushButton* WarnAgainButton() const { return warnAgain_; }
  QGroupBox* ScopeGroup() const { return scopeBox_; }
  void SetScope(int scope);
  QLabel* Warning() const { return warning_; }
  QLabel* Comment(int index) const { return comments_[index]; }
  // What a value cell shows.
  QString CellText(int row, int column) const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  class TCellDelegate;
  void Layout();
  void Finish(TRatesAnswer answer);
  void OkClicked();
  void CellClicked(int row, int column);
  // Rounds column 1 of row; false (after telling the user) when it is no
  // number.
  bool RoundRow(int row);

  TFormatSettings user_;
  TRatesDialogData data_;
  TRatesAnswer answer_ = TRatesAnswer::Cancel;
  QTableWidget* grid_ = nullptr;
  QLabel* comments_[3] = {};
  QLabel* titles_[3] = {};
  QLabel* warning_ = nullptr;
  QGroupBox* scopeBox_ = nullptr;
  QButtonGroup* scope_ = nullptr;
  QPushButton *ok_ = nullptr, *cancel_ = nullptr, *update_ = nullptr, *keep_ = nullptr, *warnAgain_ = nullptr;
  TCellDelegate* delegate_ = nullptr;
};

}  // namespace rv
