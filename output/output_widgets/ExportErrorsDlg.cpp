/*
 * Shows the errors of an export together with its debug log and can hand the same text to the
 * user's mail program. ShowErrors runs the sequence: Prepare fills the memo and the clipboard, the
 * dialog is shown, and SendReport follows only when the report button closed it. The memo holds
 * the text between these steps, and the clipboard copy is what the user falls back on when no mail
 * program opens.
 */
#include "output/output_widgets/ExportErrorsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "core/base/TextLines.h"
#include "output/dialogs/ExportErrorReport.h"

namespace rv {

TdlgExportErrors::TdlgExportErrors(std::string supportEmail, int mailBodyLimit, QWidget* parent)
    : TModalForm(parent),
      OpenUrl([](const QUrl& url) {
        // Without a desktop session (offscreen, a bare X server) the
        // platform opens nothing: the desktop's own opener is asked then.
        return QDesktopServices::openUrl(url) ||
               QProcess::startDetached("xdg-open", {url.toString(QUrl::FullyEncoded)});
      }),
      supportEmail_(std::move(supportEmail)),
      mailBodyLimit_(mailBodyLimit) {
  setWindowTitle("Export Errors");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(
      "The following errors have been reported during this export.  It may be due to a problem with Excel on "
      "this computer or it may be a problem with the quote sheet.\n\nPlease click the \"Report to Norvane\" "
      "button to send an e-mail with this information to our support.",
      this);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  cbNoShow = new QCheckBox("Do not show me errors in the future.", this);
  cbNoShow->setObjectName("cbNoShow");
  buttons->addWidget(cbNoShow, 1);
  btnSendEmail = new QPushButton("Report to Norvane", this);
  btnSendEmail->setObjectName("btnSendEmail");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  btnClose->setDefault(true);
  buttons->addWidget(btnSendEmail);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  // Both buttons only close the dialog; the result tells ShowErrors whether to send.
  connect(btnSendEmail, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(btnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
  resize(428, 272);
}

void TdlgExportErrors::Prepare(const std::vector<std::string>& errors, const std::string& debugFile) {
  // A dialog shown again starts with the box cleared.
  cbNoShow->setChecked(false);
  // Read first: a missing log stops here, before the memo or the clipboard
  // change.
  const std::vector<std::string> debugLines = ReadDebugLines(debugFile);
  std::string text = JoinLinesCrLf(ExportErrorLines(errors, debugLines));
  // Cuts the line breaks at the end. If the text has nothing else, the search gives npos, adding 1
  // wraps it to 0, and the whole text is erased.
  text.erase(text.find_last_not_of("\r\n") + 1);
  QString shown = ToQString(text);
  // The memo and the clipboard get plain "\n" breaks; SendReport turns them back into CR LF for
  // the mail.
  shown.replace("\r\n", "\n");
  Memo1->setPlainText(shown);
  // The clipboard is filled before the user chooses anything, because the message in SendReport
  // says the information is already there.
  QApplication::clipboard()->setText(shown);
}

void TdlgExportErrors::ShowErrors(const std::vector<std::string>& errors, const std::string& subject,
                                  const std::string& debugFile) {
  Prepare(errors, debugFile);
  // The dialog is closed by now, but its memo still holds the text that is sent.
  if (exec() == mrOk) SendReport(subject);
}

void TdlgExportErrors::SendReport(const std::string& subject) {
  QString text = Memo1->toPlainText();
  text.replace("\n", "\r\n");  // mail bodies break lines with CR LF
  const std::string body = FromQString(text);
  // The limit goes along with the body, as the whole report has to travel inside one URL.
  const std::string url = SupportMailUrl(supportEmail_, subject, body, mailBodyLimit_);
  // The address arrives already encoded, and strict parsing takes it as written instead of
  // repairing stray characters. Once a program has been opened there is nothing more to tell the
  // user.
  if (OpenUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode))) return;
  // Prompts set on the dialog take the place of the usual message box.
  TDialogPrompts& prompts = Prompts ? *Prompts : UserPrompts();
  TMessageDlgOptions options;
  options.Msg = "Cannot find email program to send e-mail!\n\nPlease send an e-mail to " + supportEmail_ +
                ".  The error information has been copied to the clipboard and you should be able to paste it "
                "into the email.";
  options.Captions = {"OK"};
  options.Results = {mrOk};
  options.Kind = mkError;
  prompts.Message(options);
}

}  // namespace rv
