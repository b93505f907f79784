// The options dialog of a report: the report's parameter controls above a
// row of OK and Cancel.  Installed as the reports' options dialog by the
// window programs.
#pragma once

#include <QDialog>
#include <memory>

class QPushButton;

namespace rv {

class TParamPage;
class TTaskParamList;

class TdlgRVReport : public QDialog {
  Q_OBJECT
public:
  explicit TdlgRVReport(QWidget* parent = nullptr);
  ~TdlgRVReport() override;

  // Builds the controls of params and loads their values; sizes greater
  // than 0 are taken.
  void Prepare(const TTaskParamList& params, int width, int height);
  // The controls' values into params (after OK).
  void StoreValues(TTaskParamList& params);

  QWidget* pnlParams;
  QPushButton *btnOK, *btnCancel;

private:
  std::unique_ptr<TParamPage> page_;
};

// Shows the dialog modally: 1 after OK (values stored back), 2 after Cancel.
int ExecuteReportOptions(TTaskParamList& params, int width, int height);
// Makes ExecuteReportOptions the reports' options dialog.
void InstallReportOptionsDialog();

}  // namespace rv
