/*
 * Lists the databases with their access status and lets the user open one or, when Mode is 2,
 * manage them from a popup menu. Execute calls Prepare, which stores the port, fills the list and
 * arranges the buttons for the Mode, and then runs the dialog; each button closes it with its own
 * result code. Menu commands go through Run, which makes a TDatabaseOperations for that one
 * command and refills the list afterwards. Questions go to Prompts if the caller set it, otherwise
 * to TWindowPrompts and its dialogs.
 */
#include "client/client_widgets/DlgSelectDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "client/CSVImportScripts.h"
#include "client/DatabaseNames.h"
#include "client/client_widgets/DlgCreateDatabase.h"
#include "client/client_widgets/DlgDatabaseFile.h"
#include "client/client_widgets/DlgMergeImport.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "core/base/CommandLine.h"
#include "core/data/Products.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/CheckListDlg.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// The selection dialog's purposes for the XML output and the XML load.
constexpr int kPurposeXmlOutput = 3;
constexpr int kPurposeLoadFromXml = 15;

const QColor kSelectedRow(0x31, 0x6A, 0xC5);  // $C56A31 in the BGR order of stored colours

// Draws a row as the list asks: the selected row on its own colour, the
// status green (lime when selected) for "Available" and red otherwise.
class TDatabaseRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Does all the drawing without calling the base class, so the style adds no focus frame or hover
  // effect of its own.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? kSelectedRow : option.palette.base().color());
    const QString text = index.data().toString();
    QColor color = selected ? Qt::white : Qt::black;
    // Column 1 is the status. It is compared with the exact text of kDbAvailable, the same test
    // that SelectedAvailable uses.
    if (index.column() == 1)
      color = text == kDbAvailable ? (selected ? QColor(0, 255, 0) : QColor(0, 128, 0)) : QColor(Qt::red);
    painter->setPen(color);
    painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, text);
  }
};

std::uint8_t MessageKindOf(TDbMessageKind kind) {
  switch (kind) {
    case TDbMessageKind::Error: return mkError;
    case TDbMessageKind::Warning: return mkWarning;
    case TDbMessageKind::Confirmation: return mkConfirmation;
    // Leaves the switch and shares the return below, which also serves a value outside the listed
    // kinds.
    case TDbMessageKind::Information: break;
  }
  return mkInformation;
}

QString DocumentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

// "Text (*.ext)" as a filter that matches the extension in any case.
QString AnyCaseFilter(const std::string& filter) {
  // "CIS files (*.cis)" becomes "CIS files (*.[cC][iI][sS])". Everything between "*." and the
  // closing bracket is taken as one extension, and a filter without "*." is returned unchanged.
  QString text = ToQString(filter);
  const int star = text.indexOf("*.");
  if (star < 0) return text;
  const int end = text.indexOf(')', star);
  QString pattern = "*.";
  for (QChar c : text.mid(star + 2, end - star - 2)) pattern += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
  return text.left(star) + pattern + text.mid(end);
}

}  // namespace

// The operations' questions, asked with the dialog's own windows.
class TDlgSelectDatabase::TWindowPrompts : public IDatabasePrompts {
public:
  // folder_ starts at the documents folder and then follows the last file chosen. The dialog keeps
  // one TWindowPrompts for its whole life, so the folder carries over from one command to the
  // next.
  explicit TWindowPrompts(TDlgSelectDatabase& owner) : owner_(owner), folder_(DocumentsFolder()) {}
  // Takes back the wait cursor if an operation left it on. It runs while the dialog's members are
  // destroyed, before its child widgets are, so the progress bar still exists.
  ~TWindowPrompts() override { ProgressDone(); }

  // Returns the result paired with the pressed button. Captions and Results are parallel lists, so
  // they are always filled together.
  int Message(const TDbMessage& message) override {
    TMessageDlgOptions options;
    options.Msg = message.Text;
    options.Kind = MessageKindOf(message.Kind);
    if (!message.Caption.empty()) options.Caption = message.Caption;
    for (const auto& [caption, result] : message.Buttons) {
      options.Captions.push_back(caption);
      options.Results.push_back(result);
    }
    // A message without buttons gets a single OK that returns 1.
    if (options.Captions.empty()) {
      options.Captions = {"OK"};
      options.Results = {1};
    }
    return CustomMessageDlg(options);
  }
  bool ChooseFile(bool save, const std::string& title, const std::string& defaultExt, const std::string& filter,
                  const std::string& proposed, std::string& fileName) override {
    QFileDialog dialog(&owner_, ToQString(title), folder_, AnyCaseFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A leading dot is dropped, so ".xml" and "xml" give the same suffix.
    dialog.setDefaultSuffix(ToQString(defaultExt).remove(0, defaultExt.starts_with('.') ? 1 : 0));
    // The file's existence is asked by the operation, with its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposed.empty()) dialog.selectFile(ToQString(proposed));
    // On Cancel fileName and folder_ keep their values, and the caller must go by the false
    // result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString chosen = dialog.selectedFiles().front();
    folder_ = QFileInfo(chosen).absolutePath();
    fileName = FromQString(chosen);
    return true;
  }
  // Starts in the scripts folder; the file dialog's own folder stays.
  bool ChooseImportScript(const std::string& folder, std::string& fileName) override {
    QFileDialog dialog(&owner_, "Select CSV Import Script", ToQString(folder), AnyCaseFilter("CIS files (*.cis)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("cis");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = FromQString(dialog.selectedFiles().front());
    return true;
  }
  // The name dialog is kept and used again, so the listed names, the mode and the text are all set
  // before each showing. The outputs are written only when it is accepted.
  bool AskName(TDbNameMode mode, const std::vector<std::string>& listed, const std::string& proposed,
               std::string& name, bool& includeRetail) override {
    TDlgCreateDatabase& dialog = owner_.NameDialog();
    dialog.SetNames(listed);
    dialog.Mode = mode;
    dialog.InitialName = proposed;
    dialog.EditDBName()->setText(ToQString(proposed));
    if (dialog.exec() != QDialog::Accepted) return false;
    name = FromQString(dialog.EditDBName()->text());
    includeRetail = dialog.ChkIncludeRetailQuotes()->isChecked();
    return true;
  }
  // The three arguments are outputs only: their incoming values are not put into the dialog, and
  // Cancel leaves them untouched.
  bool AskSaveOptions(bool& retailProducts, bool& pictures, std::string& password) override {
    TDlgSaveDatabaseOptions& dialog = owner_.SaveOptionsDialog();
    if (dialog.exec() != QDialog::Accepted) return false;
    retailProducts = dialog.ChkIncludeRetailQuotes()->isChecked();
    pictures = dialog.ChkIncludePictures()->isChecked();
    password = dialog.Password();
    return true;
  }
  bool AskFilePassword(std::string& password) override {
    TDlgFilePassword& dialog = owner_.PasswordDialog();
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Cancel empties the password, so one left in the argument cannot be taken for an answer.
    password = ok ? dialog.Password() : std::string();
    return ok;
  }
  bool AskMerge(const std::vector<std::string>& available, const std::vector<std::string>& denied,
                const std::string& preselected, TMergeChoice& choice) override {
    TDlgMergeMasters& dialog = owner_.MergeDialog();
    dialog.Edition = owner_.Edition;
    // The merge dialog is also used again, so its lists are filled anew before each showing.
    dialog.Fill(available, denied, preselected);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice = {.Sources = dialog.Sources(),
              .Destination = dialog.Destination(),
              .Option = static_cast<std::uint8_t>(dialog.OptionIndex()),
              .MergeQuotes = dialog.MergeQuotes()};
    return true;
  }
  TImportChoice AskImport(const std::string& name, std::uint8_t sourceKind) override {
    TDlgImportDB& dialog = owner_.ImportDialog();
    dialog.SourceKind = sourceKind;
    dialog.DatabaseName = name;
    if (dialog.exec() != QDialog::Accepted) return TImportChoice::Cancel;
    if (dialog.RadioCreateDB()->isChecked()) return TImportChoice::CreateNew;
    // Overwrite is the fallback: it is returned when neither the create nor the merge button is
    // checked.
    return dialog.RadioMerge()->isChecked() ? TImportChoice::Merge : TImportChoice::Overwrite;
  }
  // The arguments set the initial ticks and receive the final ones. The positions must match the
  // order of Items, 0 for pictures and 1 for empty tags.
  bool AskXmlOptions(bool& pictures, bool& emptyTags) override {
    std::vector<bool> checked{pictures, emptyTags};
    std::vector<std::string> selected;
    TCheckListRequest request{.Caption = "XML Save Options",
                              .Question = "Note that the following options will increase\rthe saved file size",
                              .Items = {"Include pictures?", "Create XML tags for fields without data?"},
                              .Buttons = {.Captions = {"OK", "Cancel"}, .ModalResults = {1, 2}},
                              .Checked = &checked,
                              .Selected = &selected};
    const int answer = ShowCheckListDialog(request);
    // Written back whatever the answer, so only the return value tells the caller whether OK was
    // pressed. A list that comes back too short counts as unticked.
    pictures = checked.size() > 0 && checked[0];
    emptyTags = checked.size() > 1 && checked[1];
    return answer == 1;
  }
  bool SelectProducts(bool forOutput, const TRVProductList& products, TRVModelDashList& checked) override {
    // A caller's own SelectProducts function, when set, replaces the dialog altogether.
    if (owner_.SelectProducts) return owner_.SelectProducts(forOutput, products, checked);
    // The selection dialog marks its choice in the list it shows: a copy,
    // every product unchecked, in plain order.
    TRVProductList shown;
    for (int i = 0; i < products.Count(); ++i) shown.AddCopy(*products.GetItem(i));
    shown.SetAllChecked(false);
    TDlgSelectProducts dialog(&owner_);
    dialog.Prepare(shown, forOutput ? kPurposeXmlOutput : kPurposeLoadFromXml, true, nullptr);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Chosen products are added to whatever checked already holds, each by model number and dash
    // code. Cancel has returned before this and adds nothing.
    for (int i = 0; i < shown.Count(); ++i)
      if (shown.GetItem(i)->Checked) checked.Add(shown.GetItem(i)->ModelNumber, shown.GetItem(i)->DashCode);
    return true;
  }
  void Progress(const std::string& text, std::int64_t position, std::int64_t size) override {
    // Override cursors stack up, and ProgressDone removes just one, so the cursor is set only on
    // the first call of a run.
    if (!busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
    const int max = 1000;
    // Scales to thousandths: position 250 of 2000 gives 250 * 1000 / 2000 = 125. The product is
    // formed in 64 bits, so large file sizes fit, and a size of zero shows a full bar.
    const int at = size > 0 ? static_cast<int>(position * max / size) : max;
    owner_.progress_->UpdateProgress(at, max, psStart, text, "|");
    // Lets the bar repaint during a long operation. User input is held back, so no second command
    // can be started from inside the first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  void ProgressDone() override {
    // Makes repeated calls harmless: Run may call this twice, and the destructor calls it once
    // more.
    if (!busy_) return;
    busy_ = false;
    owner_.progress_->UpdateProgress(0, 1, psEnd, "", "|");
    QApplication::restoreOverrideCursor();
  }

private:
  TDlgSelectDatabase& owner_;
  QString folder_;
  bool busy_ = false;
};

TDlgSelectDatabase::TDlgSelectDatabase(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSelectDatabase");
  setWindowTitle("Database Selection");
  setFixedSize(288, 383);
  // The form's small font: in the larger default "Use Selected Database"
  // does not fit its button.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  VersionType = RVVersionInfo().VersionType;
  Edition = RVVersionInfo().AppType;
  instructions_ = new QLabel(this);
  instructions_->setObjectName("LblInstructions");
  instructions_->setWordWrap(true);
  instructions_->setGeometry(8, 6, 272, 40);
  list_ = new QTableWidget(0, 2, this);
  list_->setObjectName("ListDBs");
  list_->setGeometry(2, 50, 284, 272);
  list_->setHorizontalHeaderLabels({"Database", "Status"});
  list_->setColumnWidth(0, 154);
  list_->setColumnWidth(1, 113);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setDefaultSectionSize(18);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The view does not take ownership of a delegate; as a child of the list it is deleted with it.
  list_->setItemDelegate(new TDatabaseRowDelegate(list_));
  // Mouse events of a table arrive at its viewport and key events at the table itself, so
  // eventFilter has to watch both.
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  // The Use button follows the current row, so a database without permission cannot be opened from
  // it. In Mode 2 the button is hidden and left alone.
  connect(list_, &QTableWidget::currentCellChanged, this, [this] {
    if (Mode != 2) open_->setEnabled(SelectedAvailable());
  });
  open_ = new QPushButton("Use Selected Database", this);
  open_->setObjectName("BtnOpenDB");
  create_ = new QPushButton("Create New Database", this);
  create_->setObjectName("BtnCreateDB");
  exit_ = new QPushButton("EXIT", this);
  exit_->setObjectName("BtnExit");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("BtnCancel");
  // Two places for four buttons: open_ and exit_ share the left one, create_ and cancel_ the right
  // one. The conditions in Prepare never show both buttons of a pair.
  open_->setGeometry(4, 330, 138, 25);
  exit_->setGeometry(8, 330, 128, 25);
  create_->setGeometry(146, 330, 138, 25);
  cancel_->setGeometry(146, 330, 138, 25);
  connect(open_, &QPushButton::clicked, this, &TDlgSelectDatabase::UseSelected);
  connect(create_, &QPushButton::clicked, this, [this] { done(mrCreateDatabase); });
  connect(exit_, &QPushButton::clicked, this, [this] { done(mrExit); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(mrCancelled); });
  progress_ = new TNorvProgressBar(this);
  progress_->setObjectName("ProgressSelectDatabase");
  progress_->setGeometry(0, 363, 288, 20);
  autoLoad_ = new QTimer(this);
  autoLoad_->setInterval(250);
  autoLoad_->setSingleShot(true);
  // Checked again when the timer fires, because the user may have moved to another row or closed
  // the dialog during the quarter second.
  connect(autoLoad_, &QTimer::timeout, this, [this] {
    if (open_->isVisible() && open_->isEnabled()) open_->click();
  });
  windowPrompts_ = std::make_unique<TWindowPrompts>(*this);
  BuildMenu();
}

TDlgSelectDatabase::~TDlgSelectDatabase() = default;

bool TDlgSelectDatabase::XmlEmptyTags() const { return xmlEmptyTags_; }
bool TDlgSelectDatabase::XmlIncludePictures() const { return xmlIncludePictures_; }
void TDlgSelectDatabase::SetXmlOptions(bool emptyTags, bool includePictures) {
  xmlEmptyTags_ = emptyTags;
  xmlIncludePictures_ = includePictures;
}
void TDlgSelectDatabase::SetUpdateHistoryVisible(bool visible) { updateHistory_->setVisible(visible); }
// Zero or a negative count falls back to 500 rows.
void TDlgSelectDatabase::SetMaxRowsPerChunk(int rows) { chunkRows_ = rows > 0 ? rows : 500; }

// Builds the menu once; later calls of SetMenuItems only show, hide or grey its items. Each
// command item runs through Run, apart from selecting and creating a database, which close the
// dialog.
void TDlgSelectDatabase::BuildMenu() {
  popup_ = new QMenu(this);
  popup_->setObjectName("PopupDBOptionsEnterprise");
  auto item = [this](QMenu* menu, const QString& text, std::function<void()> run) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, std::move(run));
    return action;
  };
  // Turns an operation that takes a database name into a menu handler:
  // on(&TDatabaseOperations::Rename) gives a function that has Run call ops.Rename with the
  // selected row's name.
  auto on = [this](void (TDatabaseOperations::*step)(const std::string&)) {
    return [this, step] { Run([step](TDatabaseOperations& ops, const std::string& name) { (ops.*step)(name); }); };
  };
  QAction* select = item(popup_, "Select Database", [this] { UseSelected(); });
  QAction* save = item(popup_, "Save to File", on(&TDatabaseOperations::SaveToFile));
  QAction* rename = item(popup_, "Rename", on(&TDatabaseOperations::Rename));
  QAction* duplicate = item(popup_, "Duplicate", on(&TDatabaseOperations::Duplicate));
  QAction* remove = item(popup_, "Delete", on(&TDatabaseOperations::Delete));
  QMenu* advanced = popup_->addMenu("Advanced Options");
  QMenu* xmlOut = advanced->addMenu("Output Master Data to XML");
  xmlOut_ = xmlOut->menuAction();
  // The first flag asks for a choice of products, the second for the stored options, as in
  // OutputDatabaseToXML below. From the menu the stored options are never requested.
  item(xmlOut, "All Products", [this] { Run([](auto& ops, const auto& name) { ops.OutputToXml(name, false, false); }); });
  item(xmlOut, "Selected Products",
       [this] { Run([](auto& ops, const auto& name) { ops.OutputToXml(name, true, false); }); });
  item(advanced, "Merge Databases", on(&TDatabaseOperations::Merge));
  QAction* repair = item(advanced, "Repair Database", on(&TDatabaseOperations::Repair));
  updateHistory_ = item(advanced, "Update Quoted History", on(&TDatabaseOperations::UpdateHistory));
  QMenu* load = popup_->addMenu("Load Database");
  item(load, ToQString("Load " + RVVersionInfo().ProductTitle + " Database File"),
       [this] { Run([](auto& ops, const auto&) { ops.LoadFromFile(); }); });
  QMenu* xmlIn = load->addMenu("Import Master Data From XML");
  xmlIn_ = xmlIn->menuAction();
  item(xmlIn, "All Products", [this] { Run([](auto& ops, const auto&) { ops.ImportFromXml(false); }); });
  item(xmlIn, "Selected Products", [this] { Run([](auto& ops, const auto&) { ops.ImportFromXml(true); }); });
  csvIn_ = item(load, "Import Master Data from CSV", [this] { Run([](auto& ops, const auto&) { ops.ImportFromCsv(); }); });
  item(popup_, "Create New Database", [this] { done(mrCreateDatabase); });
  // The items that need a row. The Advanced Options entry is among them, so hiding it also puts
  // its whole submenu out of reach, while the load and create items stay.
  rowItems_ = {select, save, rename, duplicate, remove, advanced->menuAction(), repair};
}

// Searches depth first and returns the first exact match, or null. "All Products" and "Selected
// Products" each occur twice, and the output items are found before the import ones. An entry that
// opens a submenu is compared before its contents.
QAction* TDlgSelectDatabase::MenuItem(const QString& text) const {
  // A std::function rather than a plain lambda, because the search has to call itself.
  std::function<QAction*(const QMenu*)> find = [&](const QMenu* menu) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
      if (action->menu())
        if (QAction* inner = find(action->menu())) return inner;
    }
    return nullptr;
  };
  return find(popup_);
}

// The two arguments apply to the row items only. The XML, CSV and history items follow
// VersionType, Edition, Mode and the handler, which are read again on each call, so a change takes
// effect at the next click.
void TDlgSelectDatabase::SetMenuItems(bool visible, bool enabled) {
  for (QAction* action : rowItems_) {
    action->setVisible(visible);
    action->setEnabled(enabled);
  }
  const bool retail = VersionType == vtRetailSpecific;
  xmlOut_->setVisible(!retail);
  xmlIn_->setVisible(!retail);
  csvIn_->setVisible(!retail || SameText(Edition, "Kirrow"));
  // Without a handler in Events there would be nothing to do the update, so the item stays grey.
  updateHistory_->setEnabled(Mode == 2 && static_cast<bool>(Events.OnUpdateHistory));
}

void TDlgSelectDatabase::FillDatabaseList(const std::string& preselect) {
  list_->setRowCount(0);
  // Worked out anew on each fill; Prepare reads it to decide which buttons and instructions to
  // show.
  AnyAvailable = false;
  int selected = 0;
  auto add = [&](const std::string& entry) {
    const int row = list_->rowCount();
    list_->insertRow(row);
    // An entry reads "Name=Status" and is split at its first "=". Without one, the whole entry is
    // the name and the status is empty.
    const std::size_t eq = entry.find('=');
    list_->setItem(row, 0, new QTableWidgetItem(ToQString(entry.substr(0, eq))));
    list_->setItem(row, 1, new QTableWidgetItem(ToQString(eq == std::string::npos ? "" : entry.substr(eq + 1))));
    return row;
  };
  for (const std::string& entry : Lists.Available) {
    const int row = add(entry);
    AnyAvailable = true;
    // The name is compared together with the status, ignoring case. If nothing matches, selected
    // stays 0 and the first row is chosen.
    if (!preselect.empty() && SameText(preselect + "=" + kDbAvailable, entry)) selected = row;
  }
  // Denied databases come after all available ones, so the default row 0 is one the user may open
  // whenever there is any.
  for (const std::string& entry : Lists.Denied) add(entry);
  if (list_->rowCount() > 0) list_->selectRow(selected);
}

// Returns an empty string when no row is current, which UseSelected takes as nothing to do.
std::string TDlgSelectDatabase::SelectedName() const {
  const int row = list_->currentRow();
  return row >= 0 && list_->item(row, 0) ? FromQString(list_->item(row, 0)->text()) : std::string();
}

bool TDlgSelectDatabase::SelectedAvailable() const {
  const int row = list_->currentRow();
  return row >= 0 && list_->item(row, 1) && list_->item(row, 1)->text() == kDbAvailable;
}

// Only a pointer to the port is kept, so the port must outlive every later command, including
// OutputDatabaseToXML.
void TDlgSelectDatabase::Prepare(IDatabasePort& port, bool allowDatabaseFuncs) {
  port_ = &port;
  progress_->UpdateProgress(0, 1, psEnd, "", "|");
  // Has to come before the button logic, which depends on the AnyAvailable that this call sets.
  FillDatabaseList(DefaultDatabase);
  const bool manage = Mode == 2;
  for (QPushButton* button : {open_, create_, exit_, cancel_}) button->setVisible(!manage);
  if (manage) {
    setWindowTitle("Database Management");
    instructions_->setText("Click on a database listed below for management options");
    progress_->move(0, 327);
    // The row items stay hidden until a click on a row shows them through PopupAt.
    SetMenuItems(false, false);
  } else {
    setWindowTitle("Database Selection");
    progress_->move(0, 363);
    // In Mode 1 a database may be created only when the user can open none. In the other selection
    // modes the caller's permission decides.
    const bool canCreate = Mode == 1 ? !AnyAvailable : allowDatabaseFuncs;
    if (AnyAvailable)
      instructions_->setText(canCreate ? "Select an available database from the list below,\nor create a new database"
                                       : "Select an available database from the list below, and click the Use "
                                         "Selected Database button");
    else
      instructions_->setText(canCreate ? "You do not have permission to use any database. Create a new one, or exit "
                                         "and contact your administrator for help"
                                       : "You do not have permission to use any of the databases. Please exit and "
                                         "contact your administrator for help");
    open_->setVisible(AnyAvailable);
    exit_->setVisible(!AnyAvailable);
    create_->setVisible(canCreate);
    cancel_->setVisible(!canCreate && AnyAvailable);
    // EXIT sits at the left when the create button stands beside it. Alone it is centred: 80 plus
    // half of its 128 pixels is 144, half of the window's 288.
    exit_->move(canCreate || AnyAvailable ? 8 : 80, exit_->y());
    open_->setEnabled(SelectedAvailable());
  }
  list_->setFocus();
  // The command line can open a database by itself only in Mode 0.
  if (Mode == 0) ReadAutoLoad();
}

void TDlgSelectDatabase::ReadAutoLoad() {
  const std::string wanted =
      Arguments.empty() ? Norv_GetParamValue("--db") : Norv_GetParamValue("--db", Arguments);
  if (wanted.empty()) return;
  // Only a listed database that the user may use is opened.
  for (int row = 0; row < list_->rowCount(); ++row) {
    if (!SameText(FromQString(list_->item(row, 0)->text()), wanted)) continue;
    // The database is listed but denied, so the search ends and the user is left to choose.
    if (list_->item(row, 1)->text() != kDbAvailable) return;
    list_->selectRow(row);
    // The dialog is not on screen yet. The timer can fire only once exec runs the event loop, by
    // which time the Use button is visible and can be clicked.
    autoLoad_->start();
    return;
  }
}

int TDlgSelectDatabase::Execute(IDatabasePort& port, bool allowDatabaseFuncs) {
  Prepare(port, allowDatabaseFuncs);
  prepared_ = true;
  const int result = exec();
  prepared_ = false;
  return result;
}

int TDlgSelectDatabase::Execute(TRVClientPort& port, const TRVUserDef& userDef) {
  // The adapter is a member, not a local, because port_ goes on pointing to it after Execute
  // returns. The call below sets port_ to the new one.
  ownPort_ = std::make_unique<TClientPortDatabases>(port);
  return Execute(*ownPort_, userDef.AllowDatabaseFuncs);
}

// The dialogs of the list's operations are made when one is first needed:
// choosing a database, the usual errand, opens none of them.
namespace {
// Takes the member pointer by reference and fills it on the first call. The parent owns the
// dialog, which keeps its state between uses, so callers set what they need before each exec.
template <typename Dialog>
Dialog& MadeOnce(Dialog*& dialog, QWidget* parent) {
  if (!dialog) dialog = new Dialog(parent);
  return *dialog;
}
}  // namespace

TDlgCreateDatabase& TDlgSelectDatabase::NameDialog() { return MadeOnce(name_, this); }
TDlgSaveDatabaseOptions& TDlgSelectDatabase::SaveOptionsDialog() { return MadeOnce(saveOptions_, this); }
TDlgFilePassword& TDlgSelectDatabase::PasswordDialog() { return MadeOnce(password_, this); }
TDlgMergeMasters& TDlgSelectDatabase::MergeDialog() { return MadeOnce(merge_, this); }
TDlgImportDB& TDlgSelectDatabase::ImportDialog() { return MadeOnce(import_, this); }

void TDlgSelectDatabase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus on the list lets the arrow keys and Enter work at once.
  list_->setFocus();
}

void TDlgSelectDatabase::UseSelected() {
  const std::string name = SelectedName();
  if (name.empty()) return;
  // The handler is skipped when the chosen database is already the current one, ignoring case. The
  // dialog closes with mrUseDatabase either way.
  if (Events.OnSelectDatabase && port_ && !SameText(name, port_->CurrentDatabase())) Events.OnSelectDatabase(name);
  done(mrUseDatabase);
}

void TDlgSelectDatabase::PopupAt(int row, Qt::MouseButton button) {
  // A click below the last row still opens the menu, but only with the items that need no row.
  if (row < 0 || row >= list_->rowCount()) {
    SetMenuItems(false, false);
  } else {
    // Run works on the current row, so the clicked one has to become current before the menu
    // opens.
    if (button == Qt::RightButton || button == Qt::MiddleButton) list_->selectRow(row);
    if (list_->item(row, 1)->text() == kDbAvailable) {
      SetMenuItems(true, true);
    } else {
      IDatabasePrompts& prompts = Prompts ? *Prompts : *windowPrompts_;
      const std::string name = FromQString(list_->item(row, 0)->text());
      // The warning is answered before the menu appears. The name is escaped so that its
      // characters are not read as markup tags.
      prompts.Message({.Kind = TDbMessageKind::Warning,
                       .Caption = "No Database Permission",
                       .Text = "<Bfs9>You do not have permission to access<Bfs9>database \"" + EscapeMarkupText(name) +
                               "\"<><fs8>Your " + RVVersionInfo().ProductTitle +
                               " administrator must grant permission<fs8>before you can use this database",
                       .Buttons = {{"OK", 1}}});
      // The row items are shown but grey, so the user sees what would be possible with permission.
      SetMenuItems(true, false);
    }
  }
  // popup returns at once; the chosen command runs later, when its action is triggered.
  popup_->popup(QCursor::pos());
}

bool TDlgSelectDatabase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease && Mode == 2) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // rowAt gives -1 for a point below the rows, which PopupAt treats as no row. The event is
    // still passed on, so the table finishes its own click handling.
    PopupAt(list_->rowAt(mouse->position().toPoint().y()), mouse->button());
  }
  if (watched == list_ && event->type() == QEvent::KeyPress && Mode != 2) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (open_->isVisible() && open_->isEnabled()) open_->click();
      // Enter is swallowed even when the Use button is hidden or disabled, so it cannot go on to
      // press the dialog's default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Runs one menu command: gathers the settings, calls step with the selected name (empty if there
// is no row), reports an exception and refills the list. Before Prepare has set a port it does
// nothing.
void TDlgSelectDatabase::Run(const std::function<void(TDatabaseOperations&, const std::string& name)>& step) {
  if (!port_) return;
  IDatabasePrompts& prompts = Prompts ? *Prompts : *windowPrompts_;
  const std::string name = SelectedName();
  TDatabaseOperations ops(*port_, prompts, Events, Lists);
  ops.ChunkRows = chunkRows_;
  ops.Csv = CsvImport;
  // The stored preferences are used only when the caller gave no scripts folder and preferences
  // exist.
  if (ops.Csv.ScriptsFolder.empty() && RVPrefs()) ops.Csv = CsvImportSettings(*RVPrefs());
  ops.XmlEmptyTags = xmlEmptyTags_;
  ops.XmlIncludePictures = xmlIncludePictures_;
  ops.EscapeText = [](std::string_view text) { return EscapeMarkupText(text); };
  // The refill at the end selects whatever Selected then holds, so an operation that changes it
  // moves the selection; otherwise the same name is chosen again.
  ops.Selected = name;
  try {
    step(ops, name);
  } catch (const std::exception& e) {
    // What an operation leaves to the application's error box (an XML file
    // that names no database): an exception must not cross the event loop.
    prompts.ProgressDone();
    // Shown after ProgressDone, so the wait cursor is gone while the user reads the message. The
    // text is escaped because an exception may quote names or file contents.
    prompts.Message({.Kind = TDbMessageKind::Error, .Text = EscapeMarkupText(e.what()), .Buttons = {{"OK", 1}}});
  }
  prompts.ProgressDone();
  // The operations object lives for one command only, so its XML options are copied back to be the
  // starting values of the next.
  xmlEmptyTags_ = ops.XmlEmptyTags;
  xmlIncludePictures_ = ops.XmlIncludePictures;
  FillDatabaseList(ops.Selected);
}

// The same output as the menu's, for callers outside it. It does not refill the list, and
// exceptions go to the caller, in which case the XML options are not copied back.
void TDlgSelectDatabase::OutputDatabaseToXML(const std::string& name, bool selected, bool useStoredOptions) {
  if (!port_) return;
  IDatabasePrompts& prompts = Prompts ? *Prompts : *windowPrompts_;
  TDatabaseOperations ops(*port_, prompts, Events, Lists);
  ops.XmlEmptyTags = xmlEmptyTags_;
  ops.XmlIncludePictures = xmlIncludePictures_;
  ops.EscapeText = [](std::string_view text) { return EscapeMarkupText(text); };
  ops.OutputToXml(name, selected, useStoredOptions);
  xmlEmptyTags_ = ops.XmlEmptyTags;
  xmlIncludePictures_ = ops.XmlIncludePictures;
}

}  // namespace rv
