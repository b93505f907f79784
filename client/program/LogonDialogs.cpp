#include "client/program/LogonDialogs.h"

#include <QFile>
#include <QRadioButton>

#include "client/client_widgets/DlgEULA.h"
#include "client/client_widgets/DlgUpdateReminder.h"
#include "client/client_widgets/FmRVLauncher.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

QString AgreementText(const std::string& file) {
  QFile agreement(ToQString(file));
  if (agreement.open(QIODevice::ReadOnly)) return QString::fromUtf8(agreement.readAll());
  return "<p>The End-User License Agreement cannot be read from " + ToQString(file).toHtmlEscaped() +
         ".</p><p>Cancel and ask your supplier for it before you accept.</p>";
}

}  // namespace

void BindLogonDialogs(TFmRVLauncher& launcher, const std::string& agreementFile) {
  launcher.ShowLicence = [&launcher, agreementFile] {
    TDlgEULA dialog(&launcher);
    dialog.SetAgreement(AgreementText(agreementFile));
    return dialog.exec() == QDialog::Accepted;
  };
  launcher.ShowUpdateReminder = [&launcher](int intervalDays) {
    TDlgUpdateReminder dialog(&launcher);
    dialog.Item(3)->setText("Remind me in " + QString::number(intervalDays) + " days");
    return dialog.exec() == QDialog::Accepted ? dialog.ItemIndex() : -1;
  };
}

}  // namespace rv
