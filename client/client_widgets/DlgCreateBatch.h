// TDlgCreateBatch: asks the name of a new batch.  Showing empties the name;
// "Create Batch" is enabled exactly while the name is not empty, and Enter
// clicks it then.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace rv {

class TDlgCreateBatch : public QDialog {
  Q_OBJECT
public:
  explicit TDlgCreateBatch(QWidget* parent = nullptr);

  QLineEdit* EditBatchName() const { return name_; }
  QPushButton* CreateButton() const { return create_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLineEdit* name_ = nullptr;
  QPushButton* create_ = nullptr;
};

}  // namespace rv
