/*
 * Gives the log-on form two callbacks that each build a dialog for one call, run it modally and
 * return the answer: whether the licence was accepted, or the reminder item chosen, with -1 for a
 * dismissed dialog.
 */
#include "client/program/LogonDialogs.h"

#include <QRadioButton>

#include "client/client_widgets/DlgEULA.h"
#include "client/client_widgets/DlgUpdateReminder.h"
#include "client/client_widgets/FmRVLauncher.h"

namespace rv {

void BindLogonDialogs(TFmRVLauncher& launcher, const std::string& agreementFile) {
  // The file name is captured by copy because the callback is used after this function has
  // returned.
  launcher.ShowLicence = [&launcher, agreementFile] {
    TDlgEULA dialog(&launcher);
    dialog.LoadAgreement(agreementFile);
    return dialog.exec() == QDialog::Accepted;
  };
  launcher.ShowUpdateReminder = [&launcher](int intervalDays) {
    TDlgUpdateReminder dialog(&launcher);
    dialog.Item(3)->setText("Remind me in " + QString::number(intervalDays) + " days");
    return dialog.exec() == QDialog::Accepted ? dialog.ItemIndex() : -1;
  };
}

}  // namespace rv
