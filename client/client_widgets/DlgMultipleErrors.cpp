/*
 * Lists the failures of one command and opens the full text of a failure on a double click. The
 * list row is the index into Details, so the caller has to fill both in the same order. ShowDetail
 * builds the message options and hands them to OnShowDetail, which the constructor points at the
 * standard message dialog and a caller may replace.
 */
#include "client/client_widgets/DlgMultipleErrors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageDialog.h"

namespace rv {

TDlgMultipleErrors::TDlgMultipleErrors(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgMultipleErrors");
  setWindowTitle("Multiple Errors Reported");
  OnShowDetail = [](const TMessageDlgOptions& options) { CustomMessageDlg(options); };
  instructions_ = new QLabel("Could not get any databases due to errors in the following:", this);
  instructions_->setObjectName("LblInstructions");
  instructions_->setStyleSheet("color: red;");
  instructions_->setWordWrap(true);
  errors_ = new QListWidget(this);
  errors_->setObjectName("ListBoxErrors");
  connect(errors_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { ShowDetail(errors_->row(item)); });
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* column = new QVBoxLayout(this);
  column->addWidget(instructions_);
  column->addWidget(errors_, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  column->addLayout(row);
  resize(420, 300);
}

void TDlgMultipleErrors::ShowDetail(int index) {
  // Rows without a detail are ignored: with five items and three details, a double click on row 3
  // or 4 does nothing. The sign is tested before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= Details.size()) return;
  TMessageDlgOptions options;
  // The detail is text from the server or a file: escaped so that it
  // cannot restyle the dialog's lines.
  options.Msg = "<fs9>" + EscapeMarkupText(Details[static_cast<std::size_t>(index)]);
  options.Captions = {"OK"};
  options.Results = {1};
  options.Kind = mkError;
  options.Caption = "Error Information";
  options.FontName = "Arial";
  if (OnShowDetail) OnShowDetail(options);
}

}  // namespace rv
