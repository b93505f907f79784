// TDlgMultipleErrors: the errors of a bulk command, one item each; a
// double click on an item that has a detail shows the detail.  Callers set
// the caption, the instruction, the items and Details (parallel to the
// items).
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace rv {

struct TMessageDlgOptions;

class TDlgMultipleErrors : public QDialog {
  Q_OBJECT
public:
  explicit TDlgMultipleErrors(QWidget* parent = nullptr);

  QLabel* LblInstructions() const { return instructions_; }
  QListWidget* ListBoxErrors() const { return errors_; }
  std::vector<std::string> Details;
  // Shows the detail (the message dialog by default).
  std::function<void(const TMessageDlgOptions&)> OnShowDetail;

  void ShowDetail(int index);

private:
  QLabel* instructions_ = nullptr;
  QListWidget* errors_ = nullptr;
};

}  // namespace rv
