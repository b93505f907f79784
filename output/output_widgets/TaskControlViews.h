// The widgets of the three task controls (output/dialogs' TTaskListBox,
// TTCLabeledFloatEdit and TTaskExportGrid): each shows a model's state and
// hands the user's changes back to it.
#pragma once

#include <QListWidget>
#include <QTableWidget>
#include <QValidator>
#include <functional>
#include <string>

#include "output/dialogs/ParamControls.h"

namespace rv {

// The float edit's filter: digits, a "-" at the start and one ".".
class TFloatEditValidator : public QValidator {
  Q_OBJECT
public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

class TTaskListBoxView : public QListWidget {
  Q_OBJECT
public:
  explicit TTaskListBoxView(QWidget* parent = nullptr);
  void ShowModel(const TTaskListBox& model);
  void ReadInto(TTaskListBox& model) const;
};

class TTaskExportGridView : public QTableWidget {
  Q_OBJECT
public:
  static constexpr int kCheckColumnWidth = 48;
  static constexpr int kRowHeight = 18;
  // Asks for an exported name: (caption, current) -> the answer, or nothing
  // when the user cancelled.
  using TNamePrompt = std::function<bool(const std::string& caption, std::string& name)>;

  explicit TTaskExportGridView(QWidget* parent = nullptr);
  void ShowModel(const TTaskExportGrid& model);
  void ReadInto(TTaskExportGrid& model) const;
  void SetNamePrompt(TNamePrompt prompt) { prompt_ = std::move(prompt); }
  // The cell rectangle of the "..." button of a data row.
  QRect NameButtonRect(int row) const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void FitColumns();
  TNamePrompt prompt_;
};

}  // namespace rv
