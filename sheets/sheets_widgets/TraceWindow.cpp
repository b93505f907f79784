/*
 * Fills and shows the trace dialog in two ways: from a tracer, with source, tree and message, or
 * from bare source text with its messages and no tree. Each way runs a fill step (SetTrace or
 * SetSource) and then the ShowModal hook. SetTrace also keeps the tracer's engine for
 * ShowSyntaxTree; the pointer is borrowed, so the engine must live as long as it may be used.
 */
#include "sheets/sheets_widgets/TraceWindow.h"

#include <QAction>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/base/TextFields.h"
#include "core/widgets/QtText.h"
#include "platform/script/Engine.h"
#include "sheets/calc/ScriptTracer.h"
#include "sheets/sheets_widgets/ScriptEditor.h"
#include "sheets/sheets_widgets/SyntaxTreeWindow.h"

namespace rv {

namespace {

constexpr int kWidth = 740, kHeight = 635;

// The event "x~a|b" becomes the item "x" with the children "0. a" and "1. b"; an event without "~"
// is the label as a whole.
QTreeWidgetItem* EventItem(const std::string& event) {
  std::string head, rest;
  if (Norv_SplitAt(event, "~", head, rest, saSplitAround) == 0) head = event;
  auto* item = new QTreeWidgetItem(QStringList{ToQString(head)});
  std::vector<std::string> parts;
  Norv_StrToStrings(rest, "|", parts);
  for (std::size_t i = 0; i < parts.size(); ++i)
    item->addChild(new QTreeWidgetItem(QStringList{ToQString(std::to_string(i) + ". " + parts[i])}));
  return item;
}

// "Line n: ..." of the first message: n, else 0.
int FirstMessageLine(const std::vector<std::string>& messages) {
  if (messages.empty()) return 0;
  const std::string& m = messages.front();
  if (m.rfind("Line ", 0) != 0) return 0;
  return std::atoi(m.c_str() + 5);
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // The line break goes in front of a line once there is text, so the result does not end with an
  // extra one.
  for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
  return text;
}

}  // namespace

void FillTraceTree(QTreeWidget& tree, const TScriptTracer& tracer) {
  tree.clear();
  const TTraceLines& lines = tracer.Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    const TTraceLine& line = lines.GetLine(i);
    // NodeClicked reads the number before the first "." back out of this label, so the two must
    // change together.
    auto* root = new QTreeWidgetItem(QStringList{ToQString(std::to_string(line.LineNo) + ". " + line.SourceText)});
    for (const std::string& event : line.Events) root->addChild(EventItem(event));
    tree.addTopLevelItem(root);
  }
}

// The child widgets are made without a parent; the splitter and the layout take ownership when
// they are added.
TdlgTrace::TdlgTrace(QWidget* parent)
    : QDialog(parent),
      editor_(new TScriptEditor),
      splitter_(new QSplitter(Qt::Vertical)),
      tree_(new QTreeWidget),
      message_(new QPlainTextEdit) {
  setObjectName(QStringLiteral("dlgTrace"));
  setWindowTitle(QStringLiteral("CodeTrace"));
  editor_->setReadOnly(true);
  tree_->setHeaderHidden(true);
  message_->setReadOnly(true);
  message_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  message_->setMaximumHeight(110);
  splitter_->addWidget(editor_);
  splitter_->addWidget(tree_);
  splitter_->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(splitter_, 1);
  layout->addWidget(message_);
  for (QWidget* w : {static_cast<QWidget*>(editor_), static_cast<QWidget*>(tree_), static_cast<QWidget*>(message_)})
    AddContextMenu(*w);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClicked(item); });
  resize(kWidth, kHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

// Under ActionsContextMenu a widget shows its own actions as the menu, so each one gets a separate
// action, which it owns.
void TdlgTrace::AddContextMenu(QWidget& widget) {
  auto* action = new QAction(QStringLiteral("Show Syntax Tree"), &widget);
  connect(action, &QAction::triggered, this, &TdlgTrace::ShowSyntaxTree);
  widget.addAction(action);
  widget.setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TdlgTrace::SetTrace(const TScriptTracer& tracer, const std::string& message) {
  // Painting is held back until the end, so that the half-filled window does not flicker.
  setUpdatesEnabled(false);
  engine_ = tracer.Scripter();
  editor_->SetLines(engine_ ? engine_->SourceLines() : std::vector<std::string>{});
  FillTraceTree(*tree_, tracer);
  message_->setPlainText(ToQString(message));
  const bool any = tree_->topLevelItemCount() > 0;
  tree_->setVisible(any);
  // Without a trace the message takes the room the tree had.
  message_->setMaximumHeight(any ? 110 : QWIDGETSIZE_MAX);
  // The cast holds because the constructor installed a QVBoxLayout. Factor 0 leaves spare height
  // to the splitter; 1 gives the message an equal claim to it.
  static_cast<QBoxLayout*>(layout())->setStretchFactor(message_, any ? 0 : 1);
  setUpdatesEnabled(true);
}

void TdlgTrace::SetSource(const std::string& source, const std::vector<std::string>& messages, int topLine) {
  tree_->clear();
  tree_->setVisible(false);
  editor_->SetSourceText(source);
  message_->setPlainText(ToQString(JoinLines(messages)));
  // The window is reused, and an earlier SetTrace without a trace may have lifted this limit and
  // the stretch; both are put back.
  message_->setMaximumHeight(110);
  static_cast<QBoxLayout*>(layout())->setStretchFactor(message_, 0);
  // The editor's height decides how far it can scroll.
  layout()->activate();
  editor_->SetTopLine(topLine - 4);
}

void TdlgTrace::ShowTrace(const TScriptTracer& tracer, const std::string& message) {
  SetTrace(tracer, message);
  ShowModal(*this);
}

void TdlgTrace::ShowSource(const std::string& source, const std::vector<std::string>& messages) {
  SetSource(source, messages, FirstMessageLine(messages));
  ShowModal(*this);
}

// Only root items carry a line number, so a click on an event or one of its parts climbs to the
// root first; "12. x := 1" then gives 12.
void TdlgTrace::NodeClicked(QTreeWidgetItem* item) {
  while (item->parent()) item = item->parent();
  const std::string text = FromQString(item->text(0));
  const int line = std::atoi(text.substr(0, text.find('.')).c_str());
  editor_->SetTopLine(line - 4);
}

void TdlgTrace::ShowSyntaxTree() {
  if (!engine_) return;
  std::unique_ptr<script::SyntaxNode> root;
  try {
    root = engine_->SyntaxTree();
  } catch (const std::exception& e) {
    // A failure to build the tree is added below the present message, which stays readable.
    message_->appendPlainText(ToQString(std::string("Syntax tree: ") + e.what()));
    return;
  }
  if (!root) return;
  // The window is on the stack and reads from root, so a ShowModal hook must not keep the
  // reference after it returns.
  TfmSyntaxTree window(*root, this);
  ShowModal(window);
}

std::shared_ptr<TdlgTrace> TraceWindow() {
  // Lives until the program ends: deleting a widget after the application
  // object has gone is not allowed, so the window is never deleted.
  static TdlgTrace* window = new TdlgTrace;
  // The empty deleter makes the last release harmless. Each call starts a count of its own, so
  // use_count tells nothing about other holders.
  return std::shared_ptr<TdlgTrace>(window, [](TdlgTrace*) {});
}

}  // namespace rv
