// TDlgCreateProduct: asks the model number and dash code of a new product.
// Both edits take letters, digits and "-", "/", "\", "_", "." only (any
// other character beeps and is dropped, typed or pasted), drop a leading
// "-", "/", "\" or "_" with the blanks after it, and hold 16 characters.
// "Create Product" is enabled exactly while the model number is not empty.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace rv {

class TDlgCreateProduct : public QDialog {
  Q_OBJECT
public:
  explicit TDlgCreateProduct(QWidget* parent = nullptr);

  QLineEdit* EditModelNum() const { return modelNum_; }
  QLineEdit* EditDashcode() const { return dashcode_; }
  QPushButton* CreateButton() const { return create_; }
  // The beep of a dropped character (QApplication::beep by default).
  std::function<void()> OnBeep;

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit* NewEdit();
  void TextChanged(QLineEdit* edit);

  QLineEdit* modelNum_ = nullptr;
  QLineEdit* dashcode_ = nullptr;
  QPushButton* create_ = nullptr;
};

}  // namespace rv
