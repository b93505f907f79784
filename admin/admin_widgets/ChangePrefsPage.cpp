/*
 * Shows and edits the mail and sorting preferences of the change report. Values travel as one
 * TChangePrefsFields: ShowFields writes it into the widgets and TypedFields reads it back. Loading
 * and saving go through the shared TChangeReportDesk. The flag editing_ separates view from edit
 * mode, and each change of mode ends in AuthenticationClick, which sets the state of the two login
 * fields from that flag and the check box.
 */
#include "admin/admin_widgets/ChangePrefsPage.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/admin_widgets/ChangeReportDesk.h"
#include "admin/admin_widgets/PageEditMode.h"
#include "admin/admin_widgets/PageParts.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

// Works on a copy of the edit's palette and changes the background role alone, so its other
// colours stay as they are.
void SetBase(QWidget& edit, const QColor& colour) {
  QPalette colours = edit.palette();
  colours.setColor(QPalette::Base, colour);
  edit.setPalette(colours);
}

}  // namespace

TChangePrefsPage::TChangePrefsPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::ChangesPrefs, parent) {
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(8, 8, 8, 8);
  auto* sortBox = new QGroupBox("Sort By: ", Body());
  sortBox->setObjectName("rgSortBy");
  auto* sortLayout = new QHBoxLayout(sortBox);
  const char* const sortCaptions[] = {"User", "Sheet"};
  for (int i = 0; i < 2; ++i) {
    sort_[i] = new QRadioButton(sortCaptions[i], sortBox);
    sortLayout->addWidget(sort_[i]);
  }
  sortLayout->addStretch();
  layout->addWidget(sortBox);

  auto* dates = new QHBoxLayout;
  restrict_ = new QCheckBox("Restrict Dates to changes in past", Body());
  days_ = new QSpinBox(Body());
  // The spin box clamps what setValue gives it, so a stored number of days above 9999 is shown as
  // 9999.
  days_->setRange(0, 9999);
  days_->setValue(30);
  dates->addWidget(restrict_);
  dates->addWidget(days_);
  dates->addWidget(new QLabel("days", Body()));
  dates->addStretch();
  layout->addLayout(dates);

  auto* mail = new QGroupBox("Email Settings ", Body());
  mail->setObjectName("gbEmailSettings");
  auto* form = new QFormLayout(mail);
  adminEmail_ = new QLineEdit(mail);
  adminEmail_->setToolTip("Return email account");
  server_ = new QLineEdit(mail);
  authentication_ = new QCheckBox("Authentication Needed: ", mail);
  // Puts the box to the right of its caption, in line with the form's "label: field" rows.
  authentication_->setLayoutDirection(Qt::RightToLeft);
  userID_ = new QLineEdit(mail);
  password_ = new QLineEdit(mail);
  password_->setObjectName("edSMTPPassword");
  password_->setEchoMode(QLineEdit::Password);
  // The field's context menu then consists of its own actions, here "View Password", in place of
  // the standard edit menu.
  password_->setContextMenuPolicy(Qt::ActionsContextMenu);
  viewPassword_ = new QAction("View Password", password_);
  viewPassword_->setObjectName("pumViewPassword");
  viewPassword_->setCheckable(true);
  password_->addAction(viewPassword_);
  form->addRow("Admin Email:", adminEmail_);
  form->addRow("SMTP Server:", server_);
  form->addRow(authentication_);
  form->addRow("User ID:", userID_);
  form->addRow("Password:", password_);
  layout->addWidget(mail);

  layout->addWidget(new QLabel("Email Text:", Body()));
  emailText_ = new QPlainTextEdit(Body());
  layout->addWidget(emailText_, 1);
  AddEditCancel(*layout, Body(), edit_, cancel_);

  connect(edit_, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
  // The signal clicked is sent for the user's clicks but not for setChecked, so ShowFields does
  // not trigger this; SetViewMode brings the login fields up to date instead.
  connect(authentication_, &QCheckBox::clicked, this, [this] { AuthenticationClick(); });
  connect(viewPassword_, &QAction::triggered, this, [this] { ViewPasswordClick(); });
  SetViewMode();
}

TChangeReportDesk& TChangePrefsPage::Desk() const { return TChangeReportDesk::Of(Window()); }

void TChangePrefsPage::Open(const TAdminRoute&) {
  TitleBar()->SetCaption(kChangePrefsTitle);
  ShowChangeReportPrefs();
}

void TChangePrefsPage::Leave() {
  // What was typed is not saved. It stays in the widgets until the next Open shows the loaded
  // values.
  if (editing_) SetViewMode();
}

void TChangePrefsPage::ShowChangeReportPrefs() {
  TWaitCursor wait;
  TChangeReportDesk& desk = Desk();
  const TTaskParamList& values = desk.LoadPrefs();
  ShowFields(ChangePrefsFieldsOf(desk.Work().Admin.Prefs, values));
  // Comes after ShowFields because it ends in AuthenticationClick, which reads the check box just
  // filled.
  SetViewMode();
}

void TChangePrefsPage::ShowFields(const TChangePrefsFields& f) {
  days_->setValue(f.RestrictNumDays);
  restrict_->setChecked(f.RestrictDates);
  sort_[0]->setChecked(f.SortIndex == 0);
  // Checking one radio button unchecks its neighbour, as both share a parent. Going from 0 to 1,
  // it is this call that clears "User".
  sort_[1]->setChecked(f.SortIndex == 1);
  adminEmail_->setText(ToQString(f.AdminEmail));
  server_->setText(ToQString(f.SMTPServer));
  authentication_->setChecked(f.Authentication);
  userID_->setText(ToQString(f.UserID));
  password_->setText(ToQString(f.Password));
  emailText_->setPlainText(ToQString(f.EmailText));
}

// Collects only what can be edited here: the two date restriction fields of the result are not
// filled from the widgets. SortIndex is -1 when neither button is checked.
TChangePrefsFields TChangePrefsPage::TypedFields() const {
  TChangePrefsFields f;
  f.SortIndex = sort_[0]->isChecked() ? 0 : sort_[1]->isChecked() ? 1 : -1;
  f.AdminEmail = FromQString(adminEmail_->text());
  f.SMTPServer = FromQString(server_->text());
  f.Authentication = authentication_->isChecked();
  f.UserID = FromQString(userID_->text());
  f.Password = FromQString(password_->text());
  // The editor separates lines with a bare line feed, while the stored text uses CR LF: "a\nb" is
  // saved as "a\r\nb".
  f.EmailText = FromQString(emailText_->toPlainText().replace('\n', "\r\n"));
  return f;
}

void TChangePrefsPage::SetViewMode() {
  editing_ = false;
  SetPageEditable(*Body(), false);
  edit_->setText("Edit");
  edit_->setEnabled(true);
  cancel_->setEnabled(false);
  AuthenticationClick();
}

// The login fields are open only in edit mode with authentication checked. While editing they are
// white when open and silver when not; in view mode they are disabled whatever the box says.
void TChangePrefsPage::AuthenticationClick() {
  const bool on = authentication_->isChecked();
  for (QLineEdit* edit : {userID_, password_}) {
    edit->setEnabled(on && editing_);
    // View mode keeps the page's button-face colour.
    if (editing_) SetBase(*edit, on ? QColor(Qt::white) : kSilver);
  }
}

void TChangePrefsPage::ViewPasswordClick() {
  password_->setEchoMode(viewPassword_->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void TChangePrefsPage::EditClick() {
  if (!editing_) {
    editing_ = true;
    SetPageEditable(*Body(), true);
    // The date restriction is the task page's to change.
    restrict_->setEnabled(false);
    days_->setEnabled(false);
    edit_->setText("Save");
    cancel_->setEnabled(true);
    // Needs editing_ to be true already; otherwise it would keep both login fields disabled.
    AuthenticationClick();
    return;
  }
  // Takes the input before the mode changes and the preferences are loaded again. The typed values
  // are then applied to the fresh preferences, not to those read when the page was opened.
  const TChangePrefsFields typed = TypedFields();
  SetViewMode();
  TWaitCursor wait;
  TChangeReportDesk& desk = Desk();
  desk.LoadPrefs();
  ApplyChangePrefsFields(desk.Work().Admin.Prefs, typed);
  desk.SavePrefs();
}

void TChangePrefsPage::CancelClick() {
  SetViewMode();
  // Loading again overwrites every widget, so unsaved input is gone.
  ShowChangeReportPrefs();
}

}  // namespace rv
