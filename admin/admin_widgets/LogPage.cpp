/*
 * Shows one server log at a time and runs the Log menu's commands on it. Open leads to
 * ShowLogPage, which fetches the text through the client port, keeps it as lines in lines_, and
 * fills and formats the edit. Save As writes from lines_, while printing works from the edit's
 * document. Clear and Refresh use logName_, so they act on the log that was asked for last. The
 * Log actions belong to the window: they are enabled once a log is shown and disabled again by
 * Leave.
 */
#include "admin/admin_widgets/LogPage.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "admin/admin_core/LogDayBlocks.h"
#include "core/base/TextLines.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/stream/AtomicFile.h"

namespace rv {

namespace {

// The constructor pairs these with its commands array by index, so a change of order or length
// here must be made there too.
constexpr std::array<TAdminAction, 4> kLogActions = {TAdminAction::LogPrint, TAdminAction::LogSaveAs,
                                                     TAdminAction::LogClear, TAdminAction::LogRefresh};
// The printed page's margins in inches: left, top, right, bottom.
const QMarginsF kPrintMargins(1.0, 1.5, 0.75, 1.0);

std::string ChooseSaveFile(QWidget* parent) {
  QFileDialog dialog(parent, "Save Log File to...");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("txt");
  dialog.setNameFilters({"Text Files (*.txt)", "All Files (*.*)"});
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // The name is converted to the platform's file name encoding. An empty result means Cancel, and
  // SaveAs then writes nothing.
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

TLogPage::TLogPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::Log, parent),
      Prompts(&UserPrompts()),
      edit_(new QTextEdit(Body())),
      popup_(new QMenu(this)) {
  edit_->setObjectName("reLog");
  edit_->setReadOnly(true);
  edit_->setAcceptRichText(false);
  edit_->setLineWrapMode(QTextEdit::NoWrap);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  popup_->setObjectName("puLog");
  connect(edit_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { BuildPopup()->popup(edit_->mapToGlobal(at)); });
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);

  const std::array<void (TLogPage::*)(), 4> commands = {&TLogPage::Print, &TLogPage::SaveAs, &TLogPage::Clear,
                                                        &TLogPage::Refresh};
  for (std::size_t i = 0; i < kLogActions.size(); ++i)
    if (QAction* action = window.Action(kLogActions[i]))
      connect(action, &QAction::triggered, this, [this, command = commands[i]] {
        // The actions belong to the window and can fire while another page is in front, so a
        // hidden log page ignores them.
        if (isVisible()) Guarded([this, command] { (this->*command)(); });
      });
}

void TLogPage::Open(const TAdminRoute& route) {
  ShowLogPage(route.Name.empty() ? std::string(kServerLogNode) : route.Name);
}

void TLogPage::Leave() { SetLogActionsEnabled(false); }

std::vector<QAction*> TLogPage::LogActions() const {
  std::vector<QAction*> actions;
  // The window's Log menu is preferred, so the pop-up shows the same items in the same order.
  // Without that menu, the page's own actions are collected one by one, leaving out those the
  // window does not have.
  if (QMenu* menu = Window().Menu(TAdminMenu::Log)) {
    for (QAction* action : menu->actions()) actions.push_back(action);
    return actions;
  }
  for (TAdminAction kind : kLogActions)
    if (QAction* action = Window().Action(kind)) actions.push_back(action);
  return actions;
}

void TLogPage::SetLogActionsEnabled(bool enabled) {
  for (TAdminAction kind : kLogActions)
    if (QAction* action = Window().Action(kind)) action->setEnabled(enabled);
}

// Commands started from an action run through here, so a std::exception ends in a message instead
// of escaping into Qt's event loop. Direct calls to Print, SaveAs, Clear or Refresh pass the
// exception on to the caller.
void TLogPage::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    Prompts->ShowError(Window().Window(), e.what());
  }
}

void TLogPage::ShowLogPage(const std::string& logName) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor also runs when fetching the log throws; otherwise the wait cursor would stay
  // and the edit would no longer repaint.
  struct TRestore {
    QTextEdit* Edit;
    ~TRestore() {
      Edit->setUpdatesEnabled(true);
      QApplication::restoreOverrideCursor();
    }
  } restore{edit_};
  edit_->setUpdatesEnabled(false);
  edit_->clear();
  lines_.clear();
  // Set before the fetch, so after a failure the edit is empty but Refresh tries the same log
  // again. Refresh passes logName_ itself as the argument, which makes this a harmless
  // self-assignment.
  logName_ = logName;
  std::string text;
  Window().Port().TasksGetLog(logName, text);
  lines_ = LogDayBlocks(text);
  std::string joined;
  for (std::size_t i = 0; i < lines_.size(); ++i) joined += (i ? "\n" : "") + lines_[i];
  // Plain text: a line is never read as mark-up.
  edit_->setPlainText(ToQString(joined));
  QTextCursor cursor(edit_->document());
  // One edit block: the document is laid out once, not after every run.
  cursor.beginEditBlock();
  // setPlainText can carry over the current character format, so bold left from an earlier log is
  // removed before the new runs are marked.
  cursor.select(QTextCursor::Document);
  cursor.setCharFormat(QTextCharFormat());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  for (const TLogBoldRun& run : LogBoldRuns(lines_)) {
    // Run offsets serve as document positions, so each line break counts as one. With the lines
    // "ab" and "cd", the text is "ab\ncd", and a run with Start 3 and Length 2 selects "cd".
    cursor.setPosition(static_cast<int>(run.Start));
    cursor.setPosition(static_cast<int>(run.Start + run.Length), QTextCursor::KeepAnchor);
    cursor.setCharFormat(bold);
  }
  cursor.endEditBlock();
  edit_->moveCursor(QTextCursor::Start);
  TitleBar()->SetCaption(kServerLogTitle + logName);
  Body()->setEnabled(true);
  SetLogActionsEnabled(true);
}

// The menu does not own actions added this way, so clear only takes them out and the window's
// actions live on.
QMenu* TLogPage::BuildPopup() {
  popup_->clear();
  for (QAction* action : LogActions()) popup_->addAction(action);
  return popup_;
}

void TLogPage::Print() {
  QPrinter printer(QPrinter::HighResolution);
  const bool chosen = AskPrinter ? AskPrinter(printer) : QPrintDialog(&printer, this).exec() == QDialog::Accepted;
  if (chosen) PrintTo(printer);
}

// Printing uses a clone, so the printer's resolution and page size never reflow the document on
// the screen.
void TLogPage::PrintTo(QPrinter& printer) {
  printer.setDocName(ToQString(TitleBar()->Caption()));
  printer.setPageMargins(kPrintMargins, QPageLayout::Inch);
  // A copy laid out on the printer itself, filling the page inside the
  // margins exactly.
  std::unique_ptr<QTextDocument> copy(edit_->document()->clone());
  copy->documentLayout()->setPaintDevice(&printer);
  copy->setDocumentMargin(0);
  // A document with a page size is printed as it is laid out. Without one, Qt would paginate a
  // copy of its own, adding its own margin and page numbers.
  copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
  copy->print(&printer);
}

void TLogPage::SaveAs() {
  const std::string file = AskSaveFile ? AskSaveFile() : ChooseSaveFile(this);
  if (file.empty()) return;
  // Writes the lines as they were last loaded, with CR LF line ends, without asking the server
  // again.
  WriteFileAtomic(file, JoinLinesCrLf(lines_));
}

void TLogPage::Clear() {
  TMessageDlgOptions options;
  // The message is read as mark-up, so the log name is escaped to appear literally.
  options.Msg = EscapeMarkupText("This will clear the " + logName_ +
                                 " log file on the server.\r\n\r\nAre you sure you want to clear the log?");
  options.Kind = mkConfirmation;
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  if (Prompts->Message(options) != mrYes) return;
  Window().Port().TasksClearLog(logName_);
  // Fetches the log anew, so the page shows what the server holds now. If clearing throws, this is
  // skipped and the old text stays.
  Refresh();
}

void TLogPage::Refresh() { ShowLogPage(logName_); }

}  // namespace rv
