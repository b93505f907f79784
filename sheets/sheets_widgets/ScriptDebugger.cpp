/*
 * Runs a script engine under a window that can stop it, step it and run it again. StartDebugging
 * attaches the engine, installs Paused as its pause handler and blocks in the engine's Run. Each
 * stop enters Paused, where a nested event loop keeps the window working while the script's frames
 * wait on the stack. A command passes through Step, which tells the engine how to go on and ends
 * that loop with Resume. Changed text can halt the run and start it again from StartDebugging's
 * loop. RestoreEngine finally gives the engine its former hook and pause handler back.
 */
#include "sheets/sheets_widgets/ScriptDebugger.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <cassert>
#include <stdexcept>

#include "core/widgets/QtText.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/sheets_widgets/ScriptEditor.h"
#include "sheets/sheets_widgets/WatchListWindow.h"
#include "sheets/sheets_widgets/WidgetPromptService.h"

namespace rv {

namespace {

// Minimum widths by panel index. BuildStatusBar reads one for every entry of panels_, so a panel
// added there needs a width here.
constexpr int kPanelWidths[6] = {50, 200, 120, 50, 50, 50};

const char* const kAboutText =
    "Ravlen Script Studio\n\n"
    "Sheet scripts are written in a Basic dialect and run by Ravlen's own "
    "interpreter, which compiles a sheet's calc blocks into one program and "
    "lets this window stop it at any statement, step through it and look at "
    "its values.";

}  // namespace

// prompts may be null; the window then asks its questions through a TWidgetPromptService of its
// own.
TDebugForm::TDebugForm(std::shared_ptr<IPromptService> prompts, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts ? std::move(prompts) : std::make_shared<TWidgetPromptService>()),
      editor_(new TScriptEditor),
      console_(new QPlainTextEdit),
      splitter_(new QSplitter(Qt::Vertical)),
      watches_(new TWatchListWindow(this)),
      clock_(new QTimer(this)) {
  setObjectName(QStringLiteral("DebugForm"));
  setWindowTitle(QStringLiteral("Ravlen Script Debugger"));
  console_->setObjectName(QStringLiteral("Console"));
  console_->setReadOnly(true);
  splitter_->addWidget(editor_);
  splitter_->addWidget(console_);
  // The indexes follow the addWidget calls: 0 is the editor, 1 the console. The editor takes the
  // larger share when the window grows.
  splitter_->setStretchFactor(0, 4);
  splitter_->setStretchFactor(1, 1);
  setCentralWidget(splitter_);
  editor_->OnGutterClick = [this](int line) { ToggleBreakpointAt(line); };
  editor_->HintFor = [this](const std::string& token) { return HintFor(token); };
  // textChanged also fires when the window itself fills or clears the editor. loadingSource_ masks
  // those changes during a session's set-up and end, so that only other changes count as a
  // modified script.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (!loadingSource_) sourceModified_ = true;
  });
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &TDebugForm::UpdateCursorPanel);
  // The default question for a file name; an empty answer means cancelled. The caller may replace
  // it, and OpenScript and SaveScriptAs treat an unset function as cancelled too.
  ChooseFile = [this](bool save) -> std::string {
    QFileDialog dialog(this, save ? QStringLiteral("Save file to") : QStringLiteral("Select file"));
    dialog.setNameFilters({QStringLiteral("Script files (*.psc)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("psc"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQString(dialog.selectedFiles().front());
  };
  // The order matters: BuildMenus and UpdateEnabledStates look the actions up by name and throw if
  // one does not exist yet, and UpdateClock and UpdateCursorPanel write to labels that
  // BuildStatusBar creates.
  BuildActions();
  BuildMenus();
  BuildStatusBar();
  // The buttons follow the engine by polling: whenever events are handled, its state is read again
  // about five times a second, besides the direct updates at a stop and at the end of a session.
  connect(clock_, &QTimer::timeout, this, [this] {
    UpdateClock();
    UpdateEnabledStates();
  });
  clock_->start(200);
  UpdateClock();
  UpdateCursorPanel();
  UpdateEnabledStates();
  resize(800, 600);
}

TDebugForm::~TDebugForm() {
  // A paused run holds this window's frames on the stack below it.
  assert(!pauseLoop_ && "the debugger window is destroyed while a run is paused in it");
  // An engine still attached but not running gets its own handlers back, because the installed
  // pause handler captures this window.
  if (engine_ && !engine_->IsRunning()) RestoreEngine();
}

// ---- building ------------------------------------------------------------------

QAction* TDebugForm::MakeAction(const char* name, const QString& text, const QKeySequence& key,
                                void (TDebugForm::*slot)()) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  // A null slot leaves the connection to the caller, as for the editor's commands and the lambdas
  // in BuildActions.
  if (slot) connect(action, &QAction::triggered, this, slot);
  // Adding the action to the window makes its shortcut work even when no menu or toolbar shows it,
  // as with actInsertMode.
  addAction(action);
  return action;
}

// The lookup goes by object name among the window's children. A misspelt name throws, so an error
// in the menu lists shows as soon as the window is built.
QAction& TDebugForm::Action(const char* objectName) const {
  auto* action = findChild<QAction*>(QString::fromLatin1(objectName));
  if (!action) throw std::logic_error(std::string("no debugger action ") + objectName);
  return *action;
}

void TDebugForm::BuildActions() {
  MakeAction("actNew", QStringLiteral("&New"), {}, &TDebugForm::NewScript);
  MakeAction("actOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), &TDebugForm::OpenScript);
  MakeAction("actSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &TDebugForm::SaveScript);
  MakeAction("actSaveAs", QStringLiteral("Save &as..."), {}, &TDebugForm::SaveScriptAs);
  auto editorAction = [this](const char* name, const QString& text, const QKeySequence& key, void (QPlainTextEdit::*f)()) {
    QAction* a = MakeAction(name, text, key, nullptr);
    connect(a, &QAction::triggered, editor_, f);
  };
  editorAction("actCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &QPlainTextEdit::cut);
  editorAction("actCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &QPlainTextEdit::copy);
  editorAction("actPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &QPlainTextEdit::paste);
  editorAction("actUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &QPlainTextEdit::undo);
  editorAction("actRedo", QStringLiteral("&Redo"), {}, &QPlainTextEdit::redo);
  QAction* find = MakeAction("actFind", QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), nullptr);
  connect(find, &QAction::triggered, this, [this] {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Text to find:"),
                                               QLineEdit::Normal, editor_->textCursor().selectedText(), &ok);
    // The search starts at the cursor. If it finds nothing it goes on once from the top, so a
    // match before the cursor is still found; with no match at all the cursor ends at the start.
    if (ok && !text.isEmpty() && !editor_->find(text)) {
      editor_->moveCursor(QTextCursor::Start);
      editor_->find(text);
    }
  });
  QAction* replace = MakeAction("actReplace", QStringLiteral("R&eplace..."), QKeySequence(Qt::CTRL | Qt::Key_R), nullptr);
  connect(replace, &QAction::triggered, this, [this] {
    // Text inserted through a QTextCursor ignores the editor's read-only flag, so the check has to
    // be made here.
    if (editor_->isReadOnly()) return;
    bool ok = false;
    const QString what = QInputDialog::getText(this, QStringLiteral("Replace"), QStringLiteral("Text to find:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok || what.isEmpty()) return;
    const QString with = QInputDialog::getText(this, QStringLiteral("Replace"), QStringLiteral("Replace with:"),
                                               QLineEdit::Normal, QString(), &ok);
    // Only cancelling stops the command. An empty replacement is accepted and deletes the matches.
    if (!ok) return;
    // Replacing starts at the top and covers the whole text. find selects a match, insertText puts
    // the new text in its place and leaves the cursor behind it, so replacing "a" by "aa" does not
    // meet its own result again and the loop ends.
    editor_->moveCursor(QTextCursor::Start);
    while (editor_->find(what)) editor_->textCursor().insertText(with);
  });
  MakeAction("actRun", QStringLiteral("&Run"), QKeySequence(Qt::Key_F9), &TDebugForm::Run);
  MakeAction("actPause", QStringLiteral("&Pause"), QKeySequence(Qt::SHIFT | Qt::Key_F9), &TDebugForm::Pause);
  MakeAction("actShowExecutionPoint", QStringLiteral("Show e&xecution point"), {}, &TDebugForm::ShowExecutionPoint);
  MakeAction("actScriptReset", QStringLiteral("Script r&eset"), QKeySequence(Qt::CTRL | Qt::Key_F2),
             &TDebugForm::ScriptReset);
  MakeAction("actStepOver", QStringLiteral("&Step over"), QKeySequence(Qt::Key_F8), &TDebugForm::StepOver);
  MakeAction("actTraceInto", QStringLiteral("&Trace into"), QKeySequence(Qt::Key_F7), &TDebugForm::TraceInto);
  MakeAction("actRunUntilReturn", QStringLiteral("Run &until return"), QKeySequence(Qt::SHIFT | Qt::Key_F11),
             &TDebugForm::RunUntilReturn);
  MakeAction("actRunToCursor", QStringLiteral("Run to &cursor"), QKeySequence(Qt::Key_F4), &TDebugForm::RunToCursor);
  MakeAction("actToggleBreakpoint", QStringLiteral("Toggle &breakpoint"), QKeySequence(Qt::Key_F5),
             &TDebugForm::ToggleBreakpoint);
  MakeAction("actViewBreakpoints", QStringLiteral("View breakpoi&nts"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B),
             nullptr);
  MakeAction("actEvaluate", QStringLiteral("E&valuate/modify..."), QKeySequence(Qt::CTRL | Qt::Key_F7), nullptr)
      ->setVisible(false);
  MakeAction("actAddWatch", QStringLiteral("&Add watch..."), QKeySequence(Qt::CTRL | Qt::Key_F5), &TDebugForm::AddWatch);
  MakeAction("actViewWatches", QStringLiteral("View &watches"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W),
             &TDebugForm::ViewWatches);
  MakeAction("actAbout", QStringLiteral("&About..."), {}, &TDebugForm::About);
  QAction* console = MakeAction("actConsole", QStringLiteral("&Console"), {}, nullptr);
  console->setCheckable(true);
  console->setChecked(true);
  connect(console, &QAction::toggled, console_, &QWidget::setVisible);
  QAction* clear = MakeAction("actClearConsole", QStringLiteral("C&lear console"), {}, nullptr);
  connect(clear, &QAction::triggered, console_, &QPlainTextEdit::clear);
  QAction* insert = MakeAction("actInsertMode", QStringLiteral("Insert mode"), QKeySequence(Qt::Key_Insert), nullptr);
  connect(insert, &QAction::triggered, this, [this] {
    editor_->setOverwriteMode(!editor_->overwriteMode());
    // Panel 1 shows the editor's mode. BuildStatusBar starts it with "Insert", in step with the
    // editor's default.
    panels_[1]->setText(editor_->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
  });
}

void TDebugForm::BuildMenus() {
  // Adds actions by name to a menu, a toolbar or the editor. A null name asks for a separator; a
  // target that is neither menu nor toolbar, such as the editor, just skips it.
  auto add = [this](QWidget* to, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (n == nullptr) {
        if (auto* menu = qobject_cast<QMenu*>(to)) menu->addSeparator();
        else if (auto* bar = qobject_cast<QToolBar*>(to)) bar->addSeparator();
        continue;
      }
      to->addAction(&Action(n));
    }
  };
  add(menuBar()->addMenu(QStringLiteral("&File")), {"actNew", "actOpen", "actSave", "actSaveAs"});
  add(menuBar()->addMenu(QStringLiteral("&Edit")), {"actCut", "actCopy", "actPaste", nullptr, "actFind", "actReplace"});
  add(menuBar()->addMenu(QStringLiteral("&View")), {"actConsole", "actClearConsole"});
  // Kept in a named list because the Debug menu and the editor's context menu both use it; its
  // array lives as long as this variable.
  const std::initializer_list<const char*> debug = {
      "actRun",        "actStepOver",      "actTraceInto", "actRunToCursor", "actRunUntilReturn",
      "actShowExecutionPoint", "actPause", "actScriptReset", nullptr,         "actEvaluate",
      "actAddWatch",   "actViewWatches",   nullptr,        "actToggleBreakpoint", "actViewBreakpoints"};
  add(menuBar()->addMenu(QStringLiteral("&Debug")), debug);
  add(menuBar()->addMenu(QStringLiteral("&Help")), {"actAbout"});
  QToolBar* file = addToolBar(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("FileToolBar"));
  add(file, {"actNew", "actOpen", "actSave", nullptr, "actCut", "actCopy", "actPaste", nullptr, "actUndo", "actRedo"});
  addToolBarBreak();
  QToolBar* tools = addToolBar(QStringLiteral("Debug"));
  tools->setObjectName(QStringLiteral("DebugToolBar"));
  add(tools, {"actRun", "actPause", "actShowExecutionPoint", "actScriptReset", nullptr, "actStepOver", "actTraceInto",
              "actRunUntilReturn", "actRunToCursor", nullptr, "actToggleBreakpoint", "actViewBreakpoints", nullptr,
              "actAddWatch", "actViewWatches"});
  // The editor's context menu repeats the Debug commands.
  editor_->setContextMenuPolicy(Qt::ActionsContextMenu);
  add(editor_, debug);
}

void TDebugForm::BuildStatusBar() {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    panels_[i] = new QLabel;
    panels_[i]->setMinimumWidth(kPanelWidths[i]);
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    // Panel 1 alone has a stretch factor, so it takes up the spare width.
    statusBar()->addWidget(panels_[i], i == 1 ? 1 : 0);
  }
  panels_[1]->setText(QStringLiteral("Insert"));
}

// ---- questions -------------------------------------------------------------------

int TDebugForm::Ask(const std::string& text, TPromptKind kind, const std::vector<std::string>& buttons,
                    const std::vector<int>& results, int defaultResult) {
  // buttons and results are parallel lists: the caption at index i goes with the result at index
  // i. Exceptions of the prompt service pass through to the caller; use Tell for a plain message
  // that must not throw.
  TPromptRequest q;
  q.Text = text;
  q.ButtonCaptions = buttons;
  q.ModalResults = results;
  q.Kind = kind;
  q.DefaultResult = defaultResult;
  return prompts_->Ask(q);
}

// The answer is dropped, since there is only one button. EndSession calls this before
// RestoreEngine, so an exception escaping here would leave the engine attached to the window.
void TDebugForm::Tell(const std::string& text, TPromptKind kind) {
  try {
    Ask(text, kind, {"OK"}, {ModalResult::Ok}, ModalResult::Ok);
  } catch (const std::exception&) {
    // A message that cannot be shown must not end the session's clean-up.
  }
}

// ---- sessions --------------------------------------------------------------------

void TDebugForm::BeforeExecute(TRVInternalCalculator& calculator, bool& handled) {
  // A hidden window takes no part: handled keeps the value the caller gave it.
  if (!isVisible()) return;
  // Blocks until the session is over. If it throws, handled is not set.
  StartDebugging(calculator.Scripter());
  handled = true;
}

script::RunOutcome TDebugForm::StartDebugging(script::Engine& engine) {
  // There is one engine_ with one saved hook and handler. A second session would overwrite them,
  // and the first engine could not be restored.
  if (engine_) throw std::runtime_error("The debugger is already running a script; finish or reset it first");
  engine_ = &engine;
  pendingAction_ = scNone;
  // Both must be read before SetPauseHandler replaces the handler; RestoreEngine puts them back.
  savedHook_ = engine.Hook();
  savedPause_ = engine.PauseHandler();
  engine.SetPauseHandler([this](const script::PauseInfo& at) { Paused(at); });
  loadingSource_ = true;
  editor_->SetLines(engine.SourceLines());
  loadingSource_ = false;
  // The text is locked while the session runs, but New and Open unlock it. Their change sets
  // sourceModified_, and the next command then offers a restart.
  editor_->setReadOnly(true);
  editor_->SetCompletionNames(engine.Names());
  sourceModified_ = false;
  modifiedAnswer_ = ModalResult::None;
  watches_->SetEngine(&engine);
  showErrors_ = true;
  UpdateCursorPanel();
  show();
  raise();
  script::RunOutcome outcome = script::RunOutcome::Halted;
  try {
    // Each pass is one complete run. The loop goes round again only when BeginCommand set
    // restartWanted_ and halted the run.
    for (;;) {
      if (!Prepare()) {
        // Nothing runs; the source stays with its errors marked.
        RestoreEngine();
        UpdateEnabledStates();
        return script::RunOutcome::Halted;
      }
      // Cleared before every run, so an earlier restart cannot cause another one when this run
      // ends normally.
      restartWanted_ = false;
      engine.StepOver();  // the run stops at its first statement
      outcome = engine.Run();
      if (!restartWanted_) break;
      sourceModified_ = true;  // start again with the editor's text
    }
  } catch (...) {
    // The session is closed before the exception goes on, so the engine does not keep a pause
    // handler that points to this window.
    EndSession();
    throw;
  }
  EndSession();
  return outcome;
}

// Brings engine and editor into step before a run and answers whether the script can run. Needs an
// attached engine that is not running. The text is handed over only if it changed, and an engine
// already compiled is not compiled again. On errors it returns before any breakpoint is touched.
bool TDebugForm::Prepare() {
  assert(engine_ && !engine_->IsRunning());
  if (sourceModified_) engine_->SetSource(editor_->SourceText());
  if (!engine_->IsCompiled()) {
    const std::vector<script::Diagnostic> errors = engine_->Compile();
    if (!errors.empty()) {
      ShowCompileErrors(errors);
      return false;
    }
  }
  std::set<int> code;
  for (int line : engine_->StatementLines()) code.insert(line);
  // Breakpoints stay only on lines that hold code; the engine's own show.
  std::set<int> marks;
  for (int line : editor_->BreakpointMarks())
    if (code.count(line)) marks.insert(line);
  for (int line : code)
    if (engine_->HasBreakpoint(line)) marks.insert(line);
  // Cleared and set again from the merged set, so that the engine stops exactly where the editor
  // shows a mark.
  engine_->ClearBreakpoints();
  for (int line : marks) engine_->SetBreakpoint(line, true);
  editor_->SetBreakpointMarks(std::move(marks));
  editor_->SetCodeMarks(std::move(code));
  editor_->SetErrorLines({});
  sourceModified_ = false;
  // Forgets an earlier "No", so the next change of the text brings the question up again.
  modifiedAnswer_ = ModalResult::None;
  return true;
}

void TDebugForm::ShowCompileErrors(const std::vector<script::Diagnostic>& errors) {
  std::set<int> lines;
  for (const script::Diagnostic& d : errors) {
    lines.insert(d.line);
    console_->appendPlainText(ToQString("Error at line " + std::to_string(d.line) + ": " + d.message));
  }
  editor_->SetErrorLines(lines);
  // The console and the marked lines get every error. Moving the cursor and the message box are
  // for the first one only, and are left out while HintFor has showErrors_ off.
  if (errors.empty() || !showErrors_) return;
  const script::Diagnostic& first = errors.front();
  editor_->MoveCursorTo(first.line, first.column);
  Tell("Error at line " + std::to_string(first.line) + ": " + first.message, TPromptKind::Error);
}

// Called by the engine in the middle of its run. The script stands still until this method
// returns, and it then goes on in the way the last command set on the engine.
void TDebugForm::Paused(const script::PauseInfo&) {
  QEventLoop loop;
  pauseLoop_ = &loop;
  ShowExecutionPoint();
  watches_->Refresh();
  UpdateEnabledStates();
  if (pendingAction_ != scNone) {
    // The first stop of a run started again: the command that asked for
    // the restart goes on from here.
    const auto command = static_cast<TStepCommand>(pendingAction_);
    pendingAction_ = scNone;
    // The command must wait until loop.exec() is running, because quitting a loop that has not
    // started has no effect. With the loop as context, the timer is dropped if the loop is gone
    // first.
    QTimer::singleShot(0, &loop, [this, command] { Step(command); });
  } else if (OnPaused) {
    QTimer::singleShot(0, &loop, [this] {
      // Tested again because the callback may have been cleared between the timer's start and its
      // firing.
      if (OnPaused) OnPaused();
    });
  }
  loop.exec();
  // Cleared as soon as the loop ends, since loop is a local object and Resume must not reach it
  // afterwards.
  pauseLoop_ = nullptr;
  editor_->SetActiveLine(0);
  UpdateEnabledStates();
}

// Does nothing outside a stop, so callers may use it without checking.
void TDebugForm::Resume() {
  if (pauseLoop_) pauseLoop_->quit();
}

// Closes a session after a normal end, a halt or an exception. The engine is released before the
// editor is emptied, and the emptying is masked by loadingSource_ so that it does not count as a
// change to the script.
void TDebugForm::EndSession() {
  Tell("Finished Running Script", TPromptKind::Information);
  console_->appendPlainText(QStringLiteral("Finished Running Script"));
  RestoreEngine();
  loadingSource_ = true;
  editor_->clear();
  loadingSource_ = false;
  editor_->SetActiveLine(0);
  editor_->SetCodeMarks({});
  editor_->SetBreakpointMarks({});
  editor_->SetErrorLines({});
  editor_->setReadOnly(false);
  sourceModified_ = false;
  UpdateEnabledStates();
}

void TDebugForm::RestoreEngine() {
  if (!engine_) return;
  engine_->SetHook(savedHook_);
  // A moved-from function has no defined content, so savedPause_ is emptied explicitly afterwards.
  engine_->SetPauseHandler(std::move(savedPause_));
  savedPause_ = {};
  savedHook_ = nullptr;
  watches_->SetEngine(nullptr);
  engine_ = nullptr;
}

// ---- stepping --------------------------------------------------------------------

bool TDebugForm::BeginCommand(TStepCommand command) {
  // Noted before the question, because after a restart Paused reads it to carry on with the same
  // command. The other ways out of this method clear it again.
  pendingAction_ = command;
  // After a "No" the run continues on the old text, and the question is not repeated until Prepare
  // resets the answer.
  if (sourceModified_ && modifiedAnswer_ != ModalResult::No) {
    if (engine_->IsRunning()) {
      modifiedAnswer_ = Ask("Script source has been modified. Start again?", TPromptKind::Confirmation,
                            {"Yes", "No", "Cancel"}, {ModalResult::Yes, ModalResult::No, ModalResult::Cancel},
                            ModalResult::Cancel);
      // The run stays stopped where it is, and the command is dropped.
      if (modifiedAnswer_ == ModalResult::Cancel) {
        pendingAction_ = scNone;
        return false;
      }
      if (modifiedAnswer_ == ModalResult::Yes) {
        // The run ends; StartDebugging starts it again on the new text and
        // the pending command goes on from its first statement (Paused).
        restartWanted_ = true;
        engine_->Halt();
        // Halt alone is not enough: the engine is waiting inside Paused and can end its run only
        // when that loop returns. The false below keeps Step from giving the halted engine another
        // command.
        Resume();
        return false;
      }
    } else if (!Prepare()) {
      pendingAction_ = scNone;
      return false;
    }
  }
  pendingAction_ = scNone;
  return true;
}

void TDebugForm::Step(TStepCommand command) {
  if (!engine_) return;
  // While the script is running freely a step has nothing to start from; only a stopped or idle
  // engine accepts one.
  if (engine_->IsRunning() && !IsPaused()) return;
  if (BeginCommand(command)) {
    switch (command) {
      case scRun: engine_->Continue(); break;
      case scStepOver: engine_->StepOver(); break;
      case scTraceInto: engine_->StepInto(); break;
      case scRunUntilReturn: engine_->StepOut(); break;
      case scRunToCursor: engine_->RunToLine(editor_->CursorLine()); break;
      case scNone: break;
    }
    // Must follow the engine call: once the loop ends, the engine goes on with the mode it holds
    // at that moment.
    Resume();
  }
}

void TDebugForm::Run() { Step(scRun); }
void TDebugForm::StepOver() { Step(scStepOver); }
void TDebugForm::TraceInto() { Step(scTraceInto); }
void TDebugForm::RunToCursor() { Step(scRunToCursor); }
void TDebugForm::RunUntilReturn() {
  // Returning from a routine needs a run stopped inside one, so the command is ignored elsewhere.
  if (IsPaused()) Step(scRunUntilReturn);
}

void TDebugForm::Pause() {
  // Only a request. The stop itself arrives later through Paused.
  if (engine_ && engine_->IsRunning() && !IsPaused()) engine_->RequestPause();
}

void TDebugForm::ShowExecutionPoint() {
  if (!engine_) return;
  // An engine that is not at a stop answers nothing, and the active line stays as it was.
  if (const std::optional<script::PauseInfo> at = engine_->PausedAt()) editor_->SetActiveLine(at->line);
  if (watches_->isVisible()) watches_->Refresh();
}

void TDebugForm::ScriptReset() {
  if (!engine_ || !engine_->IsRunning()) return;
  engine_->Halt();
  editor_->SetActiveLine(0);
  // Releases a run that is waiting in Paused; without it the halted script would stay there.
  // restartWanted_ is not set, so StartDebugging leaves its loop and ends the session.
  Resume();
}

void TDebugForm::ToggleBreakpoint() { ToggleBreakpointAt(editor_->CursorLine()); }

void TDebugForm::ToggleBreakpointAt(int line) {
  // Lines without a statement take no breakpoint, the same rule that Prepare applies to the marks
  // it keeps.
  if (!editor_->HasCodeMark(line)) return;
  const bool on = !editor_->HasBreakpointMark(line);
  editor_->SetBreakpointMark(line, on);
  // Editor and engine change together, so a breakpoint set during a stop works without another
  // Prepare.
  if (engine_) engine_->SetBreakpoint(line, on);
}

void TDebugForm::AddWatch() {
  ViewWatches();
  watches_->AskAndAddWatch();
}

void TDebugForm::ViewWatches() {
  watches_->Refresh();
  watches_->show();
  watches_->raise();
}

std::string TDebugForm::HintFor(const std::string& token) {
  if (!engine_ || token.empty()) return {};
  // Keeps ShowCompileErrors from moving the cursor or opening a box while the mouse merely rests
  // on a word. It is switched on again below, after a failed evaluation as well.
  showErrors_ = false;
  std::string hint;
  try {
    const std::string text = TypedValueText(engine_->EvaluateReading(token));
    if (!text.empty()) hint = "value = " + text;
  } catch (const std::exception&) {
    // Not a value here: no hint.
  }
  showErrors_ = true;
  return hint;
}

// Derives the commands from three states. An attached engine that is not running allows the run
// and step commands; a free run allows Pause and Reset; a stop allows stepping, run until return,
// the execution point and Reset. Without an engine all of these are off.
void TDebugForm::UpdateEnabledStates() {
  const bool running = engine_ && engine_->IsRunning();
  const bool paused = IsPaused();
  const bool canStep = engine_ && (!running || paused);
  for (const char* n : {"actRun", "actStepOver", "actTraceInto", "actRunToCursor"}) Action(n).setEnabled(canStep);
  Action("actPause").setEnabled(running && !paused);
  for (const char* n : {"actRunUntilReturn", "actShowExecutionPoint", "actEvaluate"})
    Action(n).setEnabled(running && paused);
  Action("actScriptReset").setEnabled(running);
  Action("actViewBreakpoints").setEnabled(false);
}

// ---- files -----------------------------------------------------------------------

void TDebugForm::SetCaptionFile() { setWindowTitle(ToQString("Script Studio IDE [" + fileName_ + "]")); }

void TDebugForm::NewScript() {
  if (Ask("Discard current script and create a new blank script?", TPromptKind::Confirmation, {"Yes", "No"},
          {ModalResult::Yes, ModalResult::No}, ModalResult::No) != ModalResult::Yes)
    return;
  // Lifts the lock a session puts on the editor. Clearing is not masked by loadingSource_, so an
  // attached session sees it as a changed script.
  editor_->setReadOnly(false);
  editor_->clear();
  fileName_.clear();
  SetCaptionFile();
}

void TDebugForm::OpenScript() {
  const std::string name = ChooseFile ? ChooseFile(false) : std::string();
  if (!name.empty()) LoadScriptFile(name);
}

void TDebugForm::SaveScript() {
  // A script without a name yet goes to the file question first.
  if (fileName_.empty()) return SaveScriptAs();
  SaveScriptFile(fileName_);
}

void TDebugForm::SaveScriptAs() {
  const std::string name = ChooseFile ? ChooseFile(true) : std::string();
  if (!name.empty()) SaveScriptFile(name);
}

bool TDebugForm::LoadScriptFile(const std::string& fileName) {
  std::string text;
  try {
    // The file is read completely before the editor is touched, so a failure leaves both the text
    // and the current name as they were.
    text = ReadWholeFile(fileName);
  } catch (const std::exception& e) {
    Tell("Cannot open " + fileName + ": " + e.what(), TPromptKind::Error);
    return false;
  }
  editor_->setReadOnly(false);
  editor_->SetSourceText(text);
  fileName_ = fileName;
  SetCaptionFile();
  return true;
}

bool TDebugForm::SaveScriptFile(const std::string& fileName) {
  try {
    WriteFileAtomic(fileName, editor_->SourceText());
  } catch (const std::exception& e) {
    Tell("Cannot save " + fileName + ": " + e.what(), TPromptKind::Error);
    return false;
  }
  // The name changes only after a successful write, so a failed save keeps the old one.
  // sourceModified_ is left alone: it compares the editor with the engine, not with the file.
  fileName_ = fileName;
  SetCaptionFile();
  return true;
}

void TDebugForm::About() { Tell(kAboutText, TPromptKind::Information); }

// ---- status bar and closing ------------------------------------------------------

void TDebugForm::UpdateCursorPanel() {
  panels_[0]->setText(QString::number(editor_->CursorColumn() - 1) + QLatin1Char(':') +
                      QString::number(editor_->CursorLine() - 1));
}

void TDebugForm::UpdateClock() {
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  panels_[2]->setText(locale.toString(now.time(), QLocale::LongFormat) + QLatin1Char(' ') +
                      locale.toString(now.date(), QLocale::ShortFormat));
  // Num Lock, Caps Lock and Scroll Lock: Qt offers no portable way to read
  // them, so panels 3 to 5 stay empty.
}

void TDebugForm::closeEvent(QCloseEvent* event) {
  if (engine_ && engine_->IsRunning()) {
    const int answer = Ask("Script debug session in progress. Terminate?", TPromptKind::Confirmation,
                           {"Yes", "No", "Cancel"}, {ModalResult::Yes, ModalResult::No, ModalResult::Cancel},
                           ModalResult::Cancel);
    // "No" and "Cancel" both keep the window open and the run as it is.
    if (answer != ModalResult::Yes) {
      event->ignore();
      return;
    }
    engine_->Halt();
    // Only ends the loop of a stopped run. The run itself unwinds after this handler has returned,
    // and StartDebugging then closes the session.
    Resume();
  }
  // The watch list is hidden along with the debugger. Once hidden itself, the window takes no
  // further runs in BeforeExecute.
  watches_->hide();
  event->accept();
}

}  // namespace rv
