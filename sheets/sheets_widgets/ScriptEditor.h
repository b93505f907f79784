// The source editor of the script windows: a plain-text editor in a fixed
// font (Courier New through the font table, tab size 4, a right margin at
// column 80) with a 50-pixel gutter of line numbers and marks, Basic
// syntax colours and a completion list (Ctrl+Space) of the names a script
// can use.  Lines count from 1 here, as the interpreter counts them.
//
// Marks: a breakpoint (red disc), a code mark (a small dot on every line
// that holds a statement), an error line (underlined in red) and the
// active line (the statement a paused run stops at, highlighted).
#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QCompleter;

namespace rv {

class TScriptEditor : public QPlainTextEdit {
  Q_OBJECT
public:
  static constexpr int kGutterWidth = 50;
  static constexpr int kRightMargin = 80;

  explicit TScriptEditor(QWidget* parent = nullptr);

  // The text as Windows-1252 lines, and back (lines joined by CR LF).
  void SetLines(const std::vector<std::string>& lines);
  void SetSourceText(const std::string& text);
  std::string SourceText() const;
  int LineCount() const;

  // The first line shown (from 0); setting it clamps to the text.
  int TopLine() const;
  void SetTopLine(int line);

  // The cursor's line and column, from 1.
  int CursorLine() const;
  int CursorColumn() const;
  void MoveCursorTo(int line, int column = 1);

  void SetBreakpointMark(int line, bool on);
  bool HasBreakpointMark(int line) const { return breakpoints_.count(line) != 0; }
  const std::set<int>& BreakpointMarks() const { return breakpoints_; }
  void SetBreakpointMarks(std::set<int> lines);
  void SetCodeMarks(std::set<int> lines);
  bool HasCodeMark(int line) const { return codeLines_.count(line) != 0; }
  void SetErrorLines(std::set<int> lines);
  // 0 hides the mark; otherwise the line is marked and scrolled into view.
  void SetActiveLine(int line);
  int ActiveLine() const { return activeLine_; }

  void SetCompletionNames(const std::vector<std::string>& names);
  void ShowCompletion();

  // The word (a name, with dots between names) under a point of the viewport.
  QString TokenAt(QPoint viewportPos) const;

  // A click in the gutter, with the line clicked.
  std::function<void(int line)> OnGutterClick;
  // The hint for the token under the mouse; "" shows none.
  std::function<std::string(const std::string& token)> HintFor;

  QWidget* Gutter() const { return gutter_; }
  void PaintGutter(QPaintEvent* event);
  int LineAtGutterY(int y) const;

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void UpdateGutter(const QRect& rect, int dy);
  void UpdateSelections();
  void InsertCompletion(const QString& completion);
  QString WordBeforeCursor() const;

  QWidget* gutter_;
  QCompleter* completer_;
  std::set<int> breakpoints_, codeLines_, errorLines_;
  int activeLine_ = 0;
};

}  // namespace rv
