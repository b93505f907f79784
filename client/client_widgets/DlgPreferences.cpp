/*
 * Edits the user's preferences on six tabbed pages. The constructor builds the widgets once; each
 * showing runs LoadFields, which copies the saved values into them and hides pages that do not
 * apply, and OK runs SaveFields, which writes them back. A hidden backup, network or misc page is
 * skipped on saving, so its stored values survive. Administrator has to be set before the dialog
 * is shown, since it decides which network fields can be edited. A changed network mode ends the
 * dialog with mrModeChanged, on which ExecutePreferences closes the main window.
 */
#include "client/client_widgets/DlgPreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/LogonPort.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/LogonEdits.h"
#include "client/client_widgets/ProxySettingsBox.h"
#include "core/base/TextTrim.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "platform/text/DateText.h"

namespace rv {
namespace {

constexpr char kTitle[] = "Ravlen Enterprise";
constexpr int kMaxAutoDefaults = 99;
constexpr int kMaxReminderDays = 30;
// A TCP port: neither the proxy's nor the server's is kept outside it.
constexpr int kMaxPort = 65535;
// The spin box enforces these limits, so fewer than three backups cannot be chosen.
constexpr int kMinBackups = 3;
constexpr int kMaxBackups = 100;

QLabel* Note(const char* text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QSpinBox* Spin(int low, int high, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  // The range goes first: a new spin box covers 0 to 99, and a larger value set before the range
  // would be cut to 99.
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// A spin between two captions on one line.
QHBoxLayout* SpinRow(QLabel* before, QSpinBox* spin, QLabel* after) {
  auto* row = new QHBoxLayout;
  row->addWidget(before);
  row->addWidget(spin);
  row->addWidget(after);
  row->addStretch();
  return row;
}

// Enabled fields show black text on white, disabled ones silver on the
// dialog's colour.
void ShowEnabled(QWidget* field, bool enabled) {
  // The palette is set by hand because the enabled flag alone does not give these colours.
  field->setEnabled(enabled);
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, enabled ? Qt::white : QApplication::palette().color(QPalette::Window));
  palette.setColor(QPalette::Text, enabled ? Qt::black : QColor(192, 192, 192));
  field->setPalette(palette);
}

}  // namespace

TDlgPreferences::TDlgPreferences(TRVPrefs& prefs, TPreferencesSetup setup, QWidget* parent)
    : QDialog(parent), prefs_(prefs), setup_(std::move(setup)) {
  setObjectName("DlgPreferences");
  setWindowTitle("Preferences");
  resize(580, 470);
  // The pages are created without a parent; addTab below makes the tab widget their owner.
  pages_ = new QTabWidget(this);
  sheetPage_ = BuildSheetPage();
  updatesPage_ = BuildUpdatesPage();
  networkPage_ = BuildNetworkPage();
  backupPage_ = BuildBackupPage();
  miscPage_ = BuildMiscPage();
  reportsPage_ = BuildReportsPage();
  pages_->addTab(sheetPage_, "Sheet Options ");
  pages_->addTab(updatesPage_, "Updates");
  pages_->addTab(networkPage_, "Networking ");
  pages_->addTab(backupPage_, "Auto-Backup");
  pages_->addTab(miscPage_, "Misc.");
  pages_->addTab(reportsPage_, "Reports");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TDlgPreferences::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
  // Created once and reused by ChangeOwnRecord. It is owned by this member although it also has
  // the dialog as parent; members are destroyed before the QDialog base deletes its children, so
  // it is deleted once.
  createUser_ = std::make_unique<TDlgCreateUser>(Prompts(), this);
}

// Defined here, where the full type TDlgCreateUser is known, which deleting it through the owning
// pointer requires.
TDlgPreferences::~TDlgPreferences() = default;

// Prompts supplied by the setup take precedence over the shared ones.
TDialogPrompts& TDlgPreferences::Prompts() const { return setup_.Prompts ? *setup_.Prompts : UserPrompts(); }

// Shows a centred message and returns the result of the button pressed. The text is markup, so
// callers escape any part that comes from outside, such as an exception's message.
int TDlgPreferences::Say(std::uint8_t kind, const std::string& caption, const std::string& text,
                         const std::vector<std::string>& buttons) {
  TMessageDlgOptions options;
  options.Kind = kind;
  options.Caption = caption;
  options.Msg = text;
  options.Captions = buttons;
  // One button gives mrOk. For {"Yes", "No"} the loop stores mrOk and mrNo, and the next line
  // turns the first into mrYes.
  for (std::size_t i = 0; i < buttons.size(); ++i) options.Results.push_back(buttons.size() == 2 && i == 1 ? mrNo : mrOk);
  if (buttons.size() == 2) options.Results[0] = mrYes;
  options.Alignment = taCenter;
  return Prompts().Message(options);
}

// ---- the pages ----------------------------------------------------------------

QWidget* TDlgPreferences::BuildSheetPage() {
  auto* page = new QWidget;
  auto* resize = new QGroupBox("Picture Resize   ", page);
  maxSize_ = new QComboBox(resize);
  // The sizes are added in the order of kPictureSizes, so that SaveFields can use the combo box
  // index as an index into that array.
  for (int size : kPictureSizes) maxSize_->addItem(QString::number(size));
  askResize_ = new QRadioButton("Ask to resize (as pictures are loaded/saved)", resize);
  askResize_->setChecked(true);
  neverResize_ = new QRadioButton("Never resize my pictures", resize);
  alwaysResize_ = new QRadioButton("Always resize my pictures (without asking) ", resize);
  cachePictures_ = new QCheckBox("Cache Pictures?", resize);
  deleteCached_ = new QLabel("<a href=\"delete\">delete cached pictures</a>", resize);
  connect(deleteCached_, &QLabel::linkActivated, this, [this] { DeleteCachedPictures(); });
  auto* resizeBox = new QVBoxLayout(resize);
  resizeBox->addWidget(
      Note("Pictures can automatically be resized. This makes pictures smaller, which reduces disk space used and "
           "the size of files exported.",
           resize));
  auto* resizeLayout = new QGridLayout;
  resizeBox->addLayout(resizeLayout);
  resizeLayout->addWidget(askResize_, 1, 0);
  resizeLayout->addWidget(maxSize_, 1, 1);
  resizeLayout->addWidget(neverResize_, 2, 0);
  resizeLayout->addWidget(alwaysResize_, 3, 0);
  resizeLayout->addWidget(cachePictures_, 4, 0);
  resizeLayout->addWidget(deleteCached_, 4, 1);

  // The date buttons have their own group box as parent, so they are exclusive among themselves
  // and independent of the resize buttons.
  auto* date = new QGroupBox("Date Display  ", page);
  defaultDate_ = new QRadioButton("Use Default Date Format", date);
  regionalDate_ = new QRadioButton("Use Regional Date Format", date);
  defaultSample_ = new QLabel(date);
  regionalSample_ = new QLabel(date);
  auto* dateLayout = new QGridLayout(date);
  dateLayout->addWidget(defaultDate_, 0, 0);
  dateLayout->addWidget(defaultSample_, 0, 1);
  dateLayout->addWidget(regionalDate_, 1, 0);
  dateLayout->addWidget(regionalSample_, 1, 1);

  auto* defaults = new QGroupBox("Automatic Defaults  ", page);
  // The 4 is also what LoadSheetPage shows when the setup supplies no counter.
  autoDefaults_ = Spin(0, kMaxAutoDefaults, 4, defaults);
  auto* defaultsLayout = new QVBoxLayout(defaults);
  defaultsLayout->addWidget(
      Note("When the same information is typed repeatedly for a control, you will be prompted to set a default. Set "
           "the number of times required to trigger this prompting below (use 0 to disable prompts). ",
           defaults));
  defaultsLayout->addLayout(SpinRow(new QLabel("Prompt for default if text is typed more than", defaults),
                                    autoDefaults_, new QLabel("times", defaults)));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(resize);
  layout->addWidget(date);
  layout->addWidget(defaults);
  layout->addStretch();
  return page;
}

QWidget* TDlgPreferences::BuildUpdatesPage() {
  auto* page = new QWidget;
  auto* reminder = new QGroupBox("Update Reminder  ", page);
  reminderDays_ = Spin(0, kMaxReminderDays, 7, reminder);
  reminderLabel_ = new QLabel("Remind me to update every", reminder);
  reminderDaysLabel_ = new QLabel("days", reminder);
  auto* reminderLayout = new QVBoxLayout(reminder);
  reminderLayout->addLayout(SpinRow(reminderLabel_, reminderDays_, reminderDaysLabel_));

  // The check box is handed to the proxy box but placed in the layout above it, as the switch for
  // the whole group.
  proxy_ = new TProxySettingsBox(new QCheckBox("Use Proxy Server", page), page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(reminder);
  layout->addWidget(proxy_->UseProxy());
  layout->addWidget(proxy_);
  layout->addStretch();
  return page;
}

QWidget* TDlgPreferences::BuildNetworkPage() {
  auto* page = new QWidget;
  auto* modes = new QGroupBox("Ravlen Network Mode  ", page);
  auto* modeLayout = new QGridLayout(modes);
  struct TMode {
    // A reference to the member pointer, so the loop below fills standAlone_, briefcase_ and
    // connected_ as it creates the buttons.
    QRadioButton*& radio;
    const char* caption;
    const char* what;
    const char* when;
  } entries[] = {
      {standAlone_, "Stand-alone", "Never connect to a Ravlen server.",
       "This computer does not connect to a Ravlen network server."},
      {briefcase_, "Briefcase", "Connect to a server, or work in briefcase mode when disconnected from the network.",
       "This is a laptop computer that may connect to the server, or disconnect to go on the road."},
      {connected_, "Connected", "Always connect to a network server.",
       "This computer is always connected to the network, and always uses the server."},
  };
  int row = 0;
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    TMode& mode = entries[i];
    mode.radio = new QRadioButton(mode.caption, modes);
    QLabel* what = Note(mode.what, modes);
    QLabel* when = Note(mode.when, modes);
    // The index follows the order of entries: 0 stand-alone, 1 briefcase, 2 connected.
    // LoadNetworkPage relies on the same order when it enables the labels.
    modeLabels_[i] = {what, when};
    // Each mode takes two grid rows, one per note, and its button spans both: rows 0 and 1, then 2
    // and 3, then 4 and 5.
    modeLayout->addWidget(mode.radio, row, 0, 2, 1, Qt::AlignTop);
    modeLayout->addWidget(what, row++, 1);
    modeLayout->addWidget(when, row++, 1);
    // toggled fires for the button going off as well as the one going on; EnableHostFields reads
    // the current state of the buttons, so running twice does no harm.
    connect(mode.radio, &QRadioButton::toggled, this, [this] { EnableHostFields(); });
  }
  modeLayout->setColumnStretch(1, 1);

  auto* settings = new QGroupBox("Ravlen Network Settings  ", page);
  hostName_ = new QLineEdit(settings);
  hostPort_ = Spin(0, kMaxPort, kDefaultHostPort, settings);
  auto* hostLabel = new QLabel("Host Name", settings);
  auto* portLabel = new QLabel("Port", settings);
  hostLabels_ = {hostLabel, portLabel};
  changeUser_ = new QPushButton("Change User Password or Info", settings);
  connect(changeUser_, &QPushButton::clicked, this, [this] { ChangeOwnRecord(); });
  auto* settingsLayout = new QGridLayout(settings);
  settingsLayout->addWidget(Note("Enter the host name and port of your Ravlen server", settings), 0, 0, 1, 4);
  settingsLayout->addWidget(hostLabel, 1, 0);
  settingsLayout->addWidget(hostName_, 1, 1);
  settingsLayout->addWidget(portLabel, 1, 2);
  settingsLayout->addWidget(hostPort_, 1, 3);
  settingsLayout->addWidget(changeUser_, 2, 0, 1, 4, Qt::AlignLeft);
  settingsLayout->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(modes);
  layout->addWidget(settings);
  layout->addStretch();
  return page;
}

QWidget* TDlgPreferences::BuildBackupPage() {
  auto* page = new QWidget;
  backupEnabled_ = new QCheckBox("Auto backup when closing?", page);
  auto* options = new QGroupBox("Backup Options ", page);
  backupPath_ = new QLineEdit(options);
  browseBackup_ = new QPushButton("...", options);
  browseBackup_->setFixedWidth(30);
  connect(browseBackup_, &QPushButton::clicked, this, [this] { ChooseBackupFolder(); });
  backupPics_ = new QCheckBox("Backup pictures", options);
  backupCount_ = Spin(kMinBackups, kMaxBackups, kMinBackups, options);
  auto* grid = new QGridLayout(options);
  grid->addWidget(new QLabel("Backup location (leave blank to backup to the desktop)", options), 0, 0, 1, 2);
  grid->addWidget(backupPath_, 1, 0);
  grid->addWidget(browseBackup_, 1, 1);
  grid->addWidget(backupPics_, 2, 0);
  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel("Number of backups to keep:", options));
  countRow->addWidget(backupCount_);
  countRow->addStretch();
  grid->addLayout(countRow, 3, 0, 1, 2);
  // Connected after the fields exist, since the handler touches all of them.
  connect(backupEnabled_, &QCheckBox::toggled, this, [this] { EnableBackupFields(); });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(backupEnabled_);
  layout->addWidget(options);
  layout->addStretch();
  return page;
}

QWidget* TDlgPreferences::BuildMiscPage() {
  auto* page = new QWidget;
  historyBox_ = new QGroupBox(" Quoted History  ", page);
  trackHistory_ = new QCheckBox("Keep track of historical quotes", historyBox_);
  auto* box = new QVBoxLayout(historyBox_);
  box->addWidget(Note("When \"Keep track of historical quotes\" is checked, Ravlen will store information about "
                      "quoted products.  Reports can be generated that use this quoted history.",
                      historyBox_));
  box->addWidget(trackHistory_);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(historyBox_);
  layout->addStretch();
  return page;
}

QWidget* TDlgPreferences::BuildReportsPage() {
  auto* page = new QWidget;
  auto* group = new QGroupBox("Report Generation ", page);
  auto* box = new QVBoxLayout(group);
  // The position in this array is the index into reportExport_, on which both LoadFields and
  // SaveFields depend: 0 preview, 1 Excel, 2 PDF.
  const char* captions[] = {"Show the report in a preview.", "Save the report directly to an excel file.",
                            "Save the report directly to a PDF file."};
  for (int i = 0; i < 3; ++i) {
    reportExport_[i] = new QRadioButton(captions[i], group);
    box->addWidget(reportExport_[i]);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

// The tab is hidden, not removed, so indexOf still finds the page and its widgets keep their
// values.
void TDlgPreferences::ShowPage(QWidget* page, bool shown) { pages_->setTabVisible(pages_->indexOf(page), shown); }

// Tells whether the page's tab is offered, not whether it is the one in front; SaveFields uses
// this to decide what to write.
bool TDlgPreferences::PageShown(QWidget* page) const { return pages_->isTabVisible(pages_->indexOf(page)); }

// ---- showing -------------------------------------------------------------------

void TDlgPreferences::showEvent(QShowEvent* event) {
  // Reloading at each showing drops edits left from an earlier Cancel.
  LoadFields();
  QDialog::showEvent(event);
}

void TDlgPreferences::LoadFields() {
  LoadSheetPage();
  LoadUpdatesPage();
  LoadNetworkPage();
  LoadBackupPage();
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  // The history box is left out where the server keeps no sheets.
  const bool history = setup_.QuotedHistoryOffered && client.CommunicationMode != cmRemote;
  // Hiding the page also keeps SaveFields from writing the server preferences.
  ShowPage(miscPage_, history);
  trackHistory_->setChecked(prefs_.ServerPrefs.TrackHistory);
  // A stored value outside the range from preview to PDF would index past the array, so it falls
  // back to the first button.
  const int report = client.ReportExport >= rePreview && client.ReportExport <= rePDF ? client.ReportExport : 0;
  reportExport_[report]->setChecked(true);
}

void TDlgPreferences::LoadSheetPage() {
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  maxSize_->setCurrentIndex(PictureSizeIndex(client.MaximumPictureResolution));
  (client.ResizePictures == rsNeverResize    ? neverResize_
   : client.ResizePictures == rsAlwaysResize ? alwaysResize_
                                             : askResize_)
      ->setChecked(true);
  const bool server = prefs_.ServerPrefs.ServerEnabled;
  cachePictures_->setChecked(client.CachePictures);
  // With the server enabled, caching cannot be changed here, nor can the cached pictures be
  // deleted.
  cachePictures_->setEnabled(!server);
  deleteCached_->setEnabled(client.CommunicationMode == cmRemote && !server);

  // A format given in the setup takes the place of the system's one.
  const std::string format = setup_.ShortDateFormat.empty() ? SystemShortDateFormat() : setup_.ShortDateFormat;
  const TDateTime now = Now();
  defaultSample_->setText(ToQString(FormatDateTime("dd-MMM-yy tt", now)));
  // When the regional format is already the default one there is nothing to choose: the default is
  // selected whatever was stored, and OK then stores it.
  if (IsDefaultDateFormat(format)) {
    defaultDate_->setChecked(true);
    regionalDate_->setEnabled(false);
    regionalSample_->clear();
  } else {
    regionalDate_->setEnabled(true);
    (client.UseRegionalDateSettings ? regionalDate_ : defaultDate_)->setChecked(true);
    regionalSample_->setText(ToQString(FormatDateTime(format + " tt", now)));
  }
  // Taken after the selection above, so SaveFields announces a restart only when the user changed
  // the choice, not when this method overrode the stored one.
  regionalShown_ = regionalDate_->isChecked();
  autoDefaults_->setValue(setup_.AutoDefaults ? *setup_.AutoDefaults : 4);
  // These fields sit on the Updates page but are filled here, so they do not depend on whether the
  // update plug-in loads.
  for (QWidget* w : {static_cast<QWidget*>(reminderLabel_), static_cast<QWidget*>(reminderDays_),
                     static_cast<QWidget*>(reminderDaysLabel_)})
    w->setEnabled(!setup_.RetailEdition);
  // The retail edition shows a fixed 1 in a disabled field, and SaveFields leaves the stored
  // interval alone.
  reminderDays_->setValue(setup_.RetailEdition ? 1 : client.UpdateReminderInterval);
}

// A plug-in that cannot be loaded, or whose parameters cannot be read,
// hides this page only.
void TDlgPreferences::LoadUpdatesPage() {
  params_.Clear();
  bool loaded = false;
  try {
    loaded = LoadUpdatePluginParams(setup_.UpdatePlace, params_);
  } catch (const std::exception&) {
    loaded = false;
  }
  if (!loaded) {
    // A read that failed midway may leave some parameters behind. Clearing them makes an empty
    // list the sign of "not loaded", which SaveUpdatesPage tests so as not to write over the saved
    // values.
    params_.Clear();
    ShowPage(updatesPage_, false);
    return;
  }
  proxy_->Load(params_);
  // Loaded parameters stay in params_ even when the setup hides the page, so OK still writes them
  // back.
  ShowPage(updatesPage_, setup_.InternetSettingsVisible);
}

void TDlgPreferences::LoadNetworkPage() {
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  ShowPage(networkPage_, !setup_.RetailEdition);
  for (QRadioButton* radio : {standAlone_, briefcase_, connected_}) {
    // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity is lifted while
    // the button is cleared.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
  }
  // An edition mode of cmBoth leaves the choice to the user's stored mode; with any other, the
  // edition's own mode is shown and the buttons are disabled.
  const bool choose = setup_.EditionMode == cmBoth;
  const TRVCommunicationMode mode = choose ? client.CommunicationMode : setup_.EditionMode;
  (mode == cmStandAlone ? standAlone_ : mode == cmRemote ? connected_ : briefcase_)->setChecked(true);
  const bool modesEnabled = choose && Administrator;
  for (int i = 0; i < 3; ++i) {
    QRadioButton* radio = i == 0 ? standAlone_ : i == 1 ? briefcase_ : connected_;
    // Index 2, Connected, additionally needs RemotePort to be set.
    const bool enabled = modesEnabled && (i != 2 || setup_.RemotePort);
    radio->setEnabled(enabled);
    for (QWidget* label : modeLabels_[i]) label->setEnabled(enabled);
  }
  hostName_->setText(ToQString(client.HostName));
  // 0 is kept: it stands for the default port.
  hostPort_->setValue(client.HostPort >= 0 && client.HostPort <= kMaxPort ? client.HostPort : kDefaultHostPort);
  // Without an OwnRecord in the setup there is no user record to edit.
  changeUser_->setEnabled(setup_.OwnRecord != nullptr);
  EnableHostFields();
}

void TDlgPreferences::LoadBackupPage() {
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  // This goes by the stored mode, not by the button selected on the network page, so picking
  // another mode does not show or hide the page straight away.
  const bool shown = client.CommunicationMode == cmStandAlone;
  ShowPage(backupPage_, shown);
  if (!shown) return;
  backupEnabled_->setChecked(client.BackupEnabled);
  backupPath_->setText(ToQString(client.BackupPath));
  backupPics_->setChecked(client.BackupPics);
  // The spin box holds the value within its limits: a stored 1 appears as 3.
  backupCount_->setValue(client.BackupCount);
  // Called directly because toggled is silent when the box already has the loaded state. With
  // backups off at the first showing, the fields would otherwise stay enabled.
  EnableBackupFields();
}

void TDlgPreferences::EnableHostFields() {
  // Stand-alone mode uses no host, and only an administrator may change it in the other two.
  const bool enabled = Administrator && (briefcase_->isChecked() || connected_->isChecked());
  hostName_->setEnabled(enabled);
  hostPort_->setEnabled(enabled);
  for (QWidget* label : hostLabels_) label->setEnabled(enabled);
}

void TDlgPreferences::EnableBackupFields() {
  const bool on = backupEnabled_->isChecked();
  ShowEnabled(backupPath_, on);
  ShowEnabled(backupCount_, on);
  browseBackup_->setEnabled(on);
  backupPics_->setEnabled(on);
}

// ---- OK ----------------------------------------------------------------------------

void TDlgPreferences::accept() { done(SaveFields()); }

// Writes the fields into the preferences and returns the code the dialog closes with. Nothing here
// checks input or refuses to close; the limits come from the widgets.
int TDlgPreferences::SaveFields() {
  TRVClientPrefs& client = prefs_.ClientPrefs;
  // The counter belongs to the caller and may be absent; its save callback runs only when the
  // number changed.
  if (setup_.AutoDefaults && *setup_.AutoDefaults != autoDefaults_->value()) {
    *setup_.AutoDefaults = autoDefaults_->value();
    if (setup_.SaveAutoDefaults) setup_.SaveAutoDefaults();
  }
  // A combo box without a selection reports -1, which is raised to 0, the first size.
  client.MaximumPictureResolution = kPictureSizes[static_cast<std::size_t>(std::max(0, maxSize_->currentIndex()))];
  client.ResizePictures = neverResize_->isChecked()    ? rsNeverResize
                          : alwaysResize_->isChecked() ? rsAlwaysResize
                                                       : rsAskResize;
  const bool regional = regionalDate_->isChecked();
  // Date display is the one setting here that needs a restart without forcing it, so the user is
  // told.
  if (regional != regionalShown_)
    Say(mkInformation, regional ? "Regional Date Display" : "Default Date Display",
        std::string("<fs9>") + (regional ? "Regional" : "Default") + " date display will not take effect until<fs9>" +
            kTitle + " has been restarted");
  client.UseRegionalDateSettings = regional;
  client.CachePictures = cachePictures_->isChecked();
  if (!setup_.RetailEdition) client.UpdateReminderInterval = reminderDays_->value();
  SaveUpdatesPage();
  // Stays false when the network page is hidden, since SaveNetworkPage then returns without
  // touching it.
  bool modeChanged = false;
  SaveNetworkPage(modeChanged);
  if (PageShown(backupPage_)) {
    client.BackupEnabled = backupEnabled_->isChecked();
    client.BackupPath = Trim(FromQString(backupPath_->text()));
    client.BackupPics = backupPics_->isChecked();
    client.SetBackupCount(backupCount_->value());
  }
  if (PageShown(miscPage_)) {
    prefs_.ServerPrefs.TrackHistory = trackHistory_->isChecked();
    prefs_.ServerPrefs.Save();
  }
  client.ReportExport = reportExport_[2]->isChecked()   ? rePDF
                        : reportExport_[1]->isChecked() ? reExcel
                                                        : rePreview;
  // Comes last, so that the network, backup and report choices set above are included.
  client.Save();
  // The special code tells ExecutePreferences that the program has to exit; accept passes it to
  // done.
  return modeChanged ? mrModeChanged : QDialog::Accepted;
}

// The proxy password is a secret parameter: sealed for its owner when
// saved, never written in the clear.
void TDlgPreferences::SaveUpdatesPage() {
  if (params_.Count() == 0) return;  // the plug-in was not there to describe them
  proxy_->Save(params_);
  prefs_.ClientPrefs.Save();
  SaveUpdatePluginParams(setup_.UpdatePlace, params_);
}

void TDlgPreferences::SaveNetworkPage(bool& modeChanged) {
  if (!PageShown(networkPage_)) return;
  TRVClientPrefs& client = prefs_.ClientPrefs;
  // Briefcase is the case left when neither of the other two is checked, and it is stored as
  // cmBoth.
  const TRVCommunicationMode mode = standAlone_->isChecked() ? cmStandAlone
                                    : connected_->isChecked() ? cmRemote
                                                              : cmBoth;
  // Compared before the new mode is stored, otherwise the two would be equal each time.
  modeChanged = mode != client.CommunicationMode;
  client.CommunicationMode = mode;
  // Going stand-alone keeps the stored host name and port, so they are there again on a later
  // switch back.
  if (mode != cmStandAlone) {
    client.HostName = Trim(FromQString(hostName_->text()));
    client.HostPort = hostPort_->value();
  }
}

// ---- the links and buttons -----------------------------------------------------

void TDlgPreferences::DeleteCachedPictures() {
  // Asked first because the deletion takes effect at once; Cancel in the preferences does not
  // bring the pictures back.
  if (Say(mkWarning, "Delete Pictures?", "<Bfs9>Delete pictures stored on your computer for ALL databases?",
          {"Yes", "No"}) != mrYes)
    return;
  try {
    // Override cursors are stacked, so each one set needs one restore. Both the normal and the
    // failing path restore it before they show a message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The rv:: prefix picks the free function; the plain name would call this method again.
    rv::DeleteCachedPictures(prefs_.Dirs.PictureDir());
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    Say(mkError, "Pictures Not Deleted", "<fs9>" + EscapeMarkupText(e.what()));
    return;
  }
  Say(mkInformation, "Pictures Deleted", "<fs9>Local pictures have been deleted!");
}

void TDlgPreferences::ChooseBackupFolder() {
  std::string start = Trim(FromQString(backupPath_->text()));
  // With no path typed yet, browsing starts in the user's documents folder.
  if (start.empty()) start = FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  std::string chosen;
  // The setup can supply its own folder chooser in place of Qt's.
  if (setup_.BrowseFolder) {
    chosen = setup_.BrowseFolder(start);
  } else {
    chosen = FromQString(QFileDialog::getExistingDirectory(this, "Choose a folder for auto-backup", ToQString(start)));
  }
  // An empty result means the choice was cancelled, and the typed path stays. A chosen folder goes
  // into the field alone and is stored on OK.
  if (!chosen.empty()) backupPath_->setText(ToQString(chosen));
}

// The record comes without its password and the dialog shows none; a
// password is sent only when one is typed, else the stored one stays.
void TDlgPreferences::ChangeOwnRecord() {
  if (!setup_.OwnRecord) return;
  TRVUserDef user;
  try {
    setup_.OwnRecord->RetrieveUserInfo(user);
  } catch (const std::exception& e) {
    Say(mkError, "No User Information", "<fs9>Unable to retrieve user information<Bfs9>" + EscapeMarkupText(e.what()));
    return;
  }
  // Kept because the user name can be edited; UpdateUser gets it along with the changed record to
  // say which user is meant.
  const std::string oldName = user.Name;
  const TOwnRecordFields fields = OwnRecordFields(user);
  TDlgCreateUser& dialog = *createUser_;
  dialog.EditMode = true;
  dialog.EditUserName->setText(ToQString(fields.UserName));
  // The dialog is reused, so a password typed in an earlier round has to be cleared.
  dialog.EditPassword->clear();
  dialog.EditConfirmPassword->clear();
  dialog.EditFullName->setText(ToQString(fields.FullName));
  dialog.EditCompany->setText(ToQString(fields.Company));
  dialog.EditPhone->setText(ToQString(fields.Phone));
  dialog.EditEmail->setText(ToQString(fields.Email));
  if (dialog.exec() != QDialog::Accepted) return;
  const TOwnRecordFields edited{.UserName = FromQString(dialog.EditUserName->text()),
                                .Password = FromQString(dialog.EditPassword->text()),
                                .FullName = FromQString(dialog.EditFullName->text()),
                                .Company = FromQString(dialog.EditCompany->text()),
                                .Phone = FromQString(dialog.EditPhone->text()),
                                .Email = FromQString(dialog.EditEmail->text())};
  // The edits are applied to the record just retrieved and not to a blank one.
  ApplyOwnRecordFields(edited, user);
  try {
    // The change is sent right away and does not wait for OK in the preferences. An error leaves
    // the preferences open with a message.
    setup_.OwnRecord->UpdateUser(oldName, user, edited.Password);
  } catch (const std::exception& e) {
    Say(mkError, "User Information Unchanged",
        "<fs9>Unable to change user information<Bfs9>" + EscapeMarkupText(e.what()));
  }
}

void ExecutePreferences(TDlgPreferences& dialog, bool administrator, QWidget& mainWindow) {
  ExecutePreferences(dialog, administrator, mainWindow, UserPrompts());
}

void ExecutePreferences(TDlgPreferences& dialog, bool administrator, QWidget& mainWindow, TDialogPrompts& prompts) {
  // Set before exec, because showing the dialog loads the network page, which reads it.
  dialog.Administrator = administrator;
  // Both Cancel and an ordinary OK end here; just a changed network mode goes on to the shutdown.
  if (dialog.exec() != TDlgPreferences::mrModeChanged) return;
  TMessageDlgOptions options;
  options.Kind = mkWarning;
  options.Caption = "Switching Network Mode";
  options.Msg = std::string("<Bfs9>To switch network modes, the program must now exit<><fs9>Please run ") + kTitle +
                " again";
  options.Captions = {"Shutdown"};
  options.Results = {mrOk};
  options.Alignment = taCenter;
  // The result is not used: Shutdown is the sole button, and the main window is closed however the
  // message ends.
  prompts.Message(options);
  mainWindow.close();
}

}  // namespace rv
