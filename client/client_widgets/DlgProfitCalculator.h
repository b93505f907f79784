// TDlgProfitCalculator: the stay-on-top profit calculator, a tool window
// with three pages (the desk calculator, "GM and FOB", "GM and Retail"),
// the decimals and a history list.  The arithmetic is TProfitCalculator's
// (client/ProfitCalculator.h); the window forwards keys, clicks and the
// leaving of fields to it and shows its texts.  Refused keys beep.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "client/ProfitCalculator.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace rv {

class TDlgProfitCalculator : public QWidget {
  Q_OBJECT
public:
  explicit TDlgProfitCalculator(QWidget* parent = nullptr);

  // The beep of a refused key (QApplication::beep by default).
  std::function<void()> OnBeep;

  TProfitCalculator& Calculator() { return calc_; }
  QTabWidget* Pages() const { return pages_; }
  QLineEdit* Field(TMarginField f) const { return fields_[static_cast<int>(f)]; }
  QPushButton* Button(TCalcKey key) const { return buttons_[static_cast<int>(key)]; }
  QWidget* CalcDisplay() const { return display_; }
  QSpinBox* UpDownDecimals() const { return decimals_; }
  QCheckBox* CheckHistory() const { return checkHistory_; }
  QListWidget* ListHistory() const { return history_; }
  QWidget* OptionsPanel() const { return options_; }

  static constexpr int kCalculatorPage = 0;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* BuildCalculatorPage();
  QWidget* BuildMarginPage(TMarginField first, const char* const labels[6]);
  QWidget* BuildOptionsPanel();
  QLineEdit* NewField(QWidget* parent, TMarginField f);
  void Press(TCalcKey key);
  void LeaveField(TMarginField f, bool fromEnter);
  void ShowFields();
  void ShowHistory();
  void HistoryToggled(bool shown);
  void PageChanged(int page);
  void Beep();

  TProfitCalculator calc_;
  QTabWidget* pages_ = nullptr;
  QWidget* display_ = nullptr;
  std::array<QPushButton*, static_cast<int>(TCalcKey::Equals) + 1> buttons_{};
  std::array<QLineEdit*, kMarginFieldCount> fields_{};
  QWidget* options_ = nullptr;
  QSpinBox* decimals_ = nullptr;
  QCheckBox* checkHistory_ = nullptr;
  QWidget* historyLabel_ = nullptr;
  QListWidget* history_ = nullptr;
  QPushButton* clearHistory_ = nullptr;
};

// The main window's calculator command: the window's one calculator,
// made on first use, shown without blocking the window.
TDlgProfitCalculator& ShowProfitCalculator(QWidget* window);

}  // namespace rv
