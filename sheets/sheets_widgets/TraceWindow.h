// The trace window ("CodeTrace") of calculations in debug or trace mode:
// the script source in the editor, the recorded trace as a tree and the
// message (a run-time report, "No Errors Found", the compile messages).
// It is the client's trace service of the sheet environment; one window
// serves the whole process (TraceWindow()), shown modally each time.
//
// The tree: per trace line LineNo + ". " + SourceText; under it per event
// the text before its first "~"; under that the parts after it split at
// "|", numbered from 0.  Clicking a node scrolls the source to the node's
// line less 4.  The context menu opens the syntax tree of the program.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/controls/SheetEnvironment.h"

class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace rv {

namespace script {
class Engine;
}
class TScriptEditor;

class TdlgTrace : public QDialog, public IScriptTraceService {
  Q_OBJECT
public:
  explicit TdlgTrace(QWidget* parent = nullptr);

  // The service: fill the window, then show it modally.
  void ShowTrace(const TScriptTracer& tracer, const std::string& message) override;
  void ShowSource(const std::string& source, const std::vector<std::string>& messages) override;

  // Filling alone (what the showing does before it shows).
  void SetTrace(const TScriptTracer& tracer, const std::string& message);
  void SetSource(const std::string& source, const std::vector<std::string>& messages, int topLine);

  // Opens the syntax tree window on the last tracer's engine.
  void ShowSyntaxTree();

  // How the window and the syntax tree window are shown: exec() by
  // default; tests look at them in place of waiting for a user.
  std::function<void(QDialog&)> ShowModal = [](QDialog& d) { d.exec(); };

  TScriptEditor& Editor() const { return *editor_; }
  QTreeWidget& Tree() const { return *tree_; }
  QPlainTextEdit& Message() const { return *message_; }
  script::Engine* TracedEngine() const { return engine_; }

private:
  void NodeClicked(QTreeWidgetItem* item);
  void AddContextMenu(QWidget& widget);

  TScriptEditor* editor_;
  QSplitter* splitter_;
  QTreeWidget* tree_;
  QPlainTextEdit* message_;
  script::Engine* engine_ = nullptr;
};

// The process's one trace window, made on first use.
std::shared_ptr<TdlgTrace> TraceWindow();

// The tree of a trace: one root per trace line, as the window shows it.
void FillTraceTree(QTreeWidget& tree, const TScriptTracer& tracer);

}  // namespace rv
