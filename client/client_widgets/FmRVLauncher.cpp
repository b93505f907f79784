/*
 * Collects a user name and password and passes them to a TLogonController, to which the form also
 * hands itself as the TLogonView. LogIn can be started by the button, by releasing Enter or by the
 * autolaunch timer; all three go through BtnOK, so its enabled state decides whether a log-on may
 * start. While the controller runs, the controls are locked, and the form closes with accept only
 * after a successful log-on. The methods from Show to UpdateReminderChoice put questions to the
 * user through dialogs or callbacks and return the answers.
 */
#include "client/client_widgets/FmRVLauncher.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "client/client_widgets/DlgApproveUser.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/LogonEdits.h"
#include "core/base/DebugMode.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/ProgressBar.h"

namespace rv {
namespace {

constexpr int kLogonSteps = 5;

// The edition word: the title less its first word.
QString EditionWord() {
  // "Ravlen Enterprise" gives "Enterprise"; a title without a blank is shown whole.
  const std::string title = RVVersionInfo().ProductTitle;
  const std::size_t blank = title.find(' ');
  return QString::fromStdString(blank == std::string::npos ? title : title.substr(blank + 1));
}

}  // namespace

TFmRVLauncher::TFmRVLauncher(TRVPrefs& prefs, TLogonPort& port, TLogonHost& host, TDialogPrompts& prompts,
                             QWidget* parent)
    : QDialog(parent),
      prefs_(prefs),
      prompts_(prompts),
      controller_(std::make_unique<TLogonController>(prefs, port, host, static_cast<TLogonView&>(*this))) {
  setObjectName("FmRVLauncher");
  setWindowTitle("Ravlen Enterprise Edition");
  setFixedSize(480, 330);
  auto* type = new QLabel(EditionWord(), this);
  type->setObjectName("lblType");
  type->setGeometry(20, 14, 200, 30);
  QFont big = type->font();
  big.setPointSize(18);
  big.setBold(true);
  type->setFont(big);
  auto* edition = new QLabel("Edition", this);
  edition->setGeometry(20, 44, 120, 20);
  auto* season = new QLabel("2024", this);
  season->setGeometry(400, 14, 60, 20);
  if (RVVersionInfo().AppType == "Kirrow") {
    type->hide();
    edition->hide();
  }
  PanelNews = new QFrame(this);
  PanelNews->setObjectName("PanelNews");
  PanelNews->setGeometry(10, 72, 460, 108);
  PanelNews->hide();
  LblInstructions = new QLabel(this);
  LblInstructions->setGeometry(20, 186, 440, 18);
  auto* userLabel = new QLabel("User Name", this);
  userLabel->setGeometry(20, 212, 90, 20);
  EditUserName = new TUserNameEdit(this);
  EditUserName->setObjectName("EditUserName");
  EditUserName->Beeps = true;
  EditUserName->setGeometry(112, 210, 200, 24);
  auto* passwordLabel = new QLabel("Password", this);
  passwordLabel->setGeometry(20, 242, 90, 20);
  EditPassword = new QLineEdit(this);
  EditPassword->setObjectName("EditPassword");
  MakePasswordEdit(EditPassword);
  EditPassword->setGeometry(112, 240, 200, 24);
  BtnOK = new QPushButton("Log In", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(330, 210, 130, 26);
  // With autoDefault on, a focused button would be clicked when Enter goes down, ahead of the
  // handling on release in EnterReleased.
  BtnOK->setAutoDefault(false);
  BtnCancel = new QPushButton("Exit", this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(330, 240, 130, 26);
  BtnCancel->setAutoDefault(false);
  ProgressBarLaunch = new TNorvProgressBar(this);
  ProgressBarLaunch->setGeometry(10, 284, 460, 32);
  TimerAutolaunch = new QTimer(this);
  TimerAutolaunch->setSingleShot(true);
  TimerAutolaunch->setInterval(3000);
  // The filter lets eventFilter see Enter while the focus is in an edit, where the key goes to the
  // edit first.
  EditUserName->installEventFilter(this);
  EditPassword->installEventFilter(this);
  connect(EditUserName, &QLineEdit::textChanged, this, &TFmRVLauncher::UpdateLogInButton);
  connect(EditPassword, &QLineEdit::textChanged, this, &TFmRVLauncher::UpdateLogInButton);
  connect(BtnOK, &QPushButton::clicked, this, &TFmRVLauncher::LogIn);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The check skips the automatic log-on when a field has been emptied in the meantime or a log-on
  // is already running with the controls locked.
  connect(TimerAutolaunch, &QTimer::timeout, this, [this] {
    if (BtnOK->isEnabled()) BtnOK->click();
  });
}

TFmRVLauncher::~TFmRVLauncher() = default;

// The dialogs are made when first needed: most log-ons show none of them.
TDlgSelectConnection& TFmRVLauncher::SelectConnectionDialog() {
  // The form is the Qt parent and deletes the dialog. The same instance serves later calls, so
  // callers set its input fields before each exec.
  if (!selectConnection_) selectConnection_ = new TDlgSelectConnection(this);
  return *selectConnection_;
}

TDlgCreateUser& TFmRVLauncher::CreateUserDialog() {
  if (!createUser_) createUser_ = new TDlgCreateUser(prompts_, this);
  return *createUser_;
}

TDlgApproveUser& TFmRVLauncher::ApproveUserDialog() {
  if (!approveUser_) approveUser_ = new TDlgApproveUser(this);
  return *approveUser_;
}

void TFmRVLauncher::showEvent(QShowEvent* event) {
  setWindowTitle(QString::fromStdString(LogonCaption(prefs_)));
  LblInstructions->setText("Please enter a user name and password:");
  SetControlsEnabled(true);
  Progress(0, "");
  // Details from the command line fill both fields and start the timer; its argument replaces the
  // interval set in the constructor. The delay leaves the user time to change the fields or exit.
  if (commandLine_.Given()) {
    EditUserName->setText(QString::fromStdString(commandLine_.User));
    EditPassword->setText(QString::fromStdString(commandLine_.Password));
    TimerAutolaunch->start(AutoLaunchDelay);
  }
  QDialog::showEvent(event);
  if (prefs_.ClientPrefs.UserName.empty()) {
    // Posted to the event loop so that the form can appear before the message blocks. This happens
    // whenever no user name is stored, even if the command line supplied one.
    QTimer::singleShot(0, this, [this] { Show(logon::AccountCreationHint()); });
  } else if (!commandLine_.Given()) {
    EditUserName->setText(QString::fromStdString(prefs_.ClientPrefs.UserName));
    EditPassword->setFocus();
  }
}

void TFmRVLauncher::UpdateLogInButton() {
  BtnOK->setEnabled(!EditUserName->text().isEmpty() && !EditPassword->text().isEmpty());
}

void TFmRVLauncher::SetControlsEnabled(bool enabled) {
  EditUserName->setEnabled(enabled);
  EditPassword->setEnabled(enabled);
  BtnCancel->setEnabled(enabled);
  // Unlocking does not simply enable the button: it goes back to the rule that both fields must be
  // filled.
  if (enabled) UpdateLogInButton();
  else BtnOK->setEnabled(false);
}

void TFmRVLauncher::LogIn() {
  // Locked before the controller is called, because dialogs opened during the log-on process
  // events, and a second click or Enter could otherwise start another log-on inside the first.
  SetControlsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool loggedOn = false;
  try {
    loggedOn = controller_->LogIn(EditUserName->text().toStdString(), EditPassword->text().toStdString());
  } catch (...) {
    // Override cursors form a stack, so the one set above must be taken off on this path too, or
    // the wait cursor would stay for the whole application.
    QApplication::restoreOverrideCursor();
    SetControlsEnabled(true);
    throw;
  }
  QApplication::restoreOverrideCursor();
  // The controller decides what the fields show afterwards: its version of the name replaces the
  // typed one, and the password goes only when it asks for that. The controls are unlocked after
  // this, so the button's state follows the final texts.
  EditUserName->setText(QString::fromStdString(controller_->UserNameText));
  if (controller_->PasswordCleared) EditPassword->clear();
  SetControlsEnabled(true);
  if (loggedOn) accept();
}

void TFmRVLauncher::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
  // Both modifiers must be down; a further one such as Shift does not matter. The question is
  // built from the current state, and only a Yes flips it.
  if (event->key() == Qt::Key_D && (event->modifiers() & both) == both) {
    const bool on = RVDebugMode();
    if (Show(logon::EnableDebugMode(on)) == logon::mrYes) SetRVDebugMode(!on);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;  // acts on release
  QDialog::keyPressEvent(event);
}

// Returns true when the event was a genuine release of Enter and is used up, even if the button
// was disabled and nothing started. The type is tested before the cast, since eventFilter passes
// in events of other kinds.
bool TFmRVLauncher::EnterReleased(QEvent* event) {
  if (event->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Holding a key down produces repeated releases; these are left out so that one long press gives
  // at most one click.
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()) return false;
  if (BtnOK->isEnabled()) BtnOK->click();
  return true;
}

void TFmRVLauncher::keyReleaseEvent(QKeyEvent* event) {
  if (!EnterReleased(event)) QDialog::keyReleaseEvent(event);
}

// The edits keep their key releases to themselves.
bool TFmRVLauncher::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the event here, so the same release cannot travel on to keyReleaseEvent
  // and click a second time.
  if ((watched == EditUserName || watched == EditPassword) && EnterReleased(event)) return true;
  return QDialog::eventFilter(watched, event);
}

// Returns what the prompt reports, in the terms of message.Results; keyPressEvent compares it with
// logon::mrYes.
int TFmRVLauncher::Show(const logon::TLogonMessage& message) {
  TMessageDlgOptions options;
  options.Caption = message.Caption;
  options.Kind = message.Kind;
  options.Captions = message.Buttons;
  options.Results = message.Results;
  options.Msg = message.Text;
  return prompts_.Message(options);
}

void TFmRVLauncher::Progress(int step, const std::string& title) {
  // Step 0 resets the bar and clears its texts, as showEvent does on opening. Other steps are
  // shown against the total, so step 2 stands at 2 of 5.
  if (step == 0) {
    ProgressBarLaunch->UpdateProgress(0, kLogonSteps, psEnd, "", "");
    return;
  }
  ProgressBarLaunch->UpdateProgress(step, kLogonSteps, psUpdate, title, "");
}

bool TFmRVLauncher::SelectConnection(bool& briefcase) {
  TDlgSelectConnection& dialog = SelectConnectionDialog();
  // Preset on each call because the dialog keeps the choice made last time.
  dialog.BriefcaseChosen = true;
  dialog.HostName = prefs_.ClientPrefs.HostName;
  // On cancel the caller's briefcase flag stays as it was.
  if (dialog.exec() != QDialog::Accepted) return false;
  briefcase = dialog.BriefcaseChosen;
  return true;
}

// Without a ShowLicence callback the answer is yes and no question is asked.
bool TFmRVLauncher::AcceptLicence() { return !ShowLicence || ShowLicence(); }

bool TFmRVLauncher::CreateUser(TNewUserDetails& user) {
  TDlgCreateUser* DlgCreateUser = &CreateUserDialog();
  DlgCreateUser->EditMode = false;
  DlgCreateUser->EditUserName->setText(QString::fromStdString(user.Name));
  DlgCreateUser->EditPassword->setText(QString::fromStdString(user.Password));
  // The details are copied back only after OK, so a cancelled dialog leaves user unchanged.
  if (DlgCreateUser->exec() != QDialog::Accepted) return false;
  user.Password = DlgCreateUser->EditPassword->text().toStdString();
  user.FullName = DlgCreateUser->EditFullName->text().toStdString();
  user.Company = DlgCreateUser->EditCompany->text().toStdString();
  user.Phone = DlgCreateUser->EditPhone->text().toStdString();
  user.Email = DlgCreateUser->EditEmail->text().toStdString();
  return true;
}

bool TFmRVLauncher::ApproveUser(const std::string& newUser, const std::vector<std::string>& approvers,
                                std::string& approver, std::string& password) {
  TDlgApproveUser* DlgApproveUser = &ApproveUserDialog();
  DlgApproveUser->NewUserName = newUser;
  // The dialog is reused, so the approvers of an earlier call have to go before the new ones are
  // added.
  DlgApproveUser->ComboUserName->clear();
  for (const std::string& name : approvers) DlgApproveUser->ComboUserName->addItem(QString::fromStdString(name));
  const bool approved = DlgApproveUser->exec() == QDialog::Accepted;
  // Both values are written even when the dialog was cancelled; only the returned flag tells
  // whether they count.
  approver = DlgApproveUser->ComboUserName->currentText().toStdString();
  password = DlgApproveUser->EditPassword->text().toStdString();
  // Cleared after it has been read, so the password does not linger in the reused dialog.
  DlgApproveUser->EditPassword->clear();
  return approved;
}

int TFmRVLauncher::UpdateReminderChoice(int intervalDays) {
  // Without a callback the result is -1, which lies outside the item indices 0 to 3 of
  // TDlgUpdateReminder.
  return ShowUpdateReminder ? ShowUpdateReminder(intervalDays) : -1;
}

}  // namespace rv
