// TDlgDecimalPrecision: asks how many decimal places (0 to 6) to add to
// numbers and to currency; the caller reads the two positions after OK.
#pragma once

#include <QDialog>

class QSpinBox;

namespace rv {

class TDlgDecimalPrecision : public QDialog {
  Q_OBJECT
public:
  explicit TDlgDecimalPrecision(QWidget* parent = nullptr);

  // The up-downs; their read-only edits show the position.
  QSpinBox* UpDownDecimals() const { return decimals_; }
  QSpinBox* UpDownDecimalsCurrency() const { return currency_; }

private:
  QSpinBox* decimals_ = nullptr;
  QSpinBox* currency_ = nullptr;
};

}  // namespace rv
