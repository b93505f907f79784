// TDebugForm: the source-level debugger of sheet scripts ("Ravlen Script
// Debugger").  The client keeps one and shows it with its View Debugger
// command; while it is shown, every recalculation of a sheet runs under it.
//
// Entry point (for the client):
//
//   sheet.Events.OnBeforeExecute = [&debugger](TRVInternalCalculator& c, bool& handled) {
//     debugger.BeforeExecute(c, handled);
//   };
//
// BeforeExecute does nothing while the window is hidden (the calculation
// runs as usual); while it is shown it calls StartDebugging on the
// calculator's engine and answers handled, so a run-time error still leaves
// through the calculator as its script error.
//
// StartDebugging(engine) runs the engine's main block under the window and
// returns when the run has ended: the source is shown read-only with a code
// mark on every line that holds a statement, the run stops at its first
// statement, and the user steps (F7 into, F8 over, Shift+F11 out, F4 to the
// cursor), runs (F9), resets (Ctrl+F2), sets breakpoints (F5, gutter
// clicks) and watches values (Ctrl+F5, Ctrl+Alt+W).  A paused run waits in
// a nested event loop on the GUI thread, so the program stays responsive;
// the sheet's calculator refuses a second run meanwhile and the sheet view
// takes no input.  At the end "Finished Running Script" is shown, the
// engine's hook and pause handler are put back as they were and the editor
// empties.  A source that does not compile shows its errors and runs
// nothing.  The window must not be destroyed while a run is paused in it.
//
// Value hints show variables and property reads only: they use the
// interpreter's call-refusing evaluation, so resting the mouse on a
// function's name never runs it.  Watches evaluate what the user typed.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/script/Engine.h"
#include "sheets/controls/SheetEnvironment.h"

class QAction;
class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTimer;

namespace rv {

class TRVInternalCalculator;
class TScriptEditor;
class TWatchListWindow;

class TDebugForm : public QMainWindow {
  Q_OBJECT
public:
  // The stepping commands, numbered as the pending action counts them.
  enum TStepCommand : int { scNone = 0, scRun = 1, scTraceInto = 2, scStepOver = 3, scRunUntilReturn = 4, scRunToCursor = 5 };

  // prompts asks the window's questions (the message dialog when null).
  explicit TDebugForm(std::shared_ptr<IPromptService> prompts = nullptr, QWidget* parent = nullptr);
  ~TDebugForm() override;

  // The sheet's OnBeforeExecute handler (see above).
  void BeforeExecute(TRVInternalCalculator& calculator, bool& handled);
  // Runs the engine's main block under the window (see above); errors of
  // the run pass on to the caller once the session has ended.
  script::RunOutcome StartDebugging(script::Engine& engine);

  // ---- commands (the actions call these) ----
  void Run();
  void Pause();
  void StepOver();
  void TraceInto();
  void RunToCursor();
  void RunUntilReturn();
  void ShowExecutionPoint();
  void ScriptReset();
  void ToggleBreakpoint();  // at the cursor's line
  void ToggleBreakpointAt(int line);
  void AddWatch();
  void ViewWatches();
  void NewScript();
  void OpenScript();
  void SaveScript();
  void SaveScriptAs();
  void About();

  // The files behind Open and Save: false (with the reason shown) when
  // the file could not be read or written; the editor and the old file
  // stay as they were then.
  bool LoadScriptFile(const std::string& fileName);
  bool SaveScriptFile(const std::string& fileName);

  // The hint for a token of the editor: "value = " + the value and its
  // type, or "" (unknown, Null, unassigned, or a call).
  std::string HintFor(const std::string& token);

  // ---- state, for the client and tests ----
  script::Engine* Engine() const { return engine_; }
  bool IsPaused() const { return pauseLoop_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  TScriptEditor& Editor() const { return *editor_; }
  QPlainTextEdit& Console() const { return *console_; }
  TWatchListWindow& Watches() const { return *watches_; }
  QAction& Action(const char* objectName) const;
  QLabel& StatusPanel(int index) const { return *panels_.at(static_cast<std::size_t>(index)); }
  // Called at every pause once the window shows it (tests and benchmarks
  // drive the run from here; the user drives it otherwise).
  std::function<void()> OnPaused;
  // The file dialogs: the name chosen, "" when cancelled.
  std::function<std::string(bool save)> ChooseFile;

  void UpdateEnabledStates();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildActions();
  void BuildMenus();
  void BuildStatusBar();
  QAction* MakeAction(const char* name, const QString& text, const QKeySequence& key, void (TDebugForm::*slot)());
  int Ask(const std::string& text, TPromptKind kind, const std::vector<std::string>& buttons,
          const std::vector<int>& results, int defaultResult);
  void Tell(const std::string& text, TPromptKind kind);

  bool Prepare();
  void ShowCompileErrors(const std::vector<script::Diagnostic>& errors);
  void Paused(const script::PauseInfo& at);
  void Resume();
  bool BeginCommand(TStepCommand command);
  void Step(TStepCommand command);
  void EndSession();
  void RestoreEngine();
  void SetCaptionFile();
  void UpdateClock();
  void UpdateCursorPanel();

  std::shared_ptr<IPromptService> prompts_;
  TScriptEditor* editor_;
  QPlainTextEdit* console_;
  QSplitter* splitter_;
  TWatchListWindow* watches_;
  std::array<QLabel*, 6> panels_{};
  QTimer* clock_;

  script::Engine* engine_ = nullptr;
  script::RunHook* savedHook_ = nullptr;
  std::function<void(const script::PauseInfo&)> savedPause_;
  QEventLoop* pauseLoop_ = nullptr;
  bool sourceModified_ = false;
  bool loadingSource_ = false;
  bool restartWanted_ = false;
  int modifiedAnswer_ = ModalResult::None;
  // The command whose restart question was answered Yes, performed at the
  // first stop of the run started again.
  int pendingAction_ = scNone;
  std::string fileName_;
  bool showErrors_ = true;
};

}  // namespace rv
