/*
 * Builds a plain-text editor whose marks live in sets of line numbers counted from 1. The mark
 * setters store their argument and then refresh: breakpoints, error lines and the active line go
 * through UpdateSelections, which tints the text and repaints the gutter, while code marks repaint
 * the gutter alone. The gutter is a child widget that hands painting and clicks back to the
 * editor, so both read the same sets and the same block geometry. Qt counts blocks from 0, hence
 * the steps of one wherever a line meets a block. Gutter clicks and hints leave through callbacks
 * that may be unset.
 */
#include "sheets/sheets_widgets/ScriptEditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QHelpEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>
#include <algorithm>

#include "core/widgets/QtText.h"
#include "sheets/sheets_widgets/SheetFonts.h"

namespace rv {

namespace {

// Holds no marks of its own; the editor passed in is also its parent and so outlives it.
class TGutter : public QWidget {
public:
  explicit TGutter(TScriptEditor& editor) : QWidget(&editor), editor_(editor) {
    setFixedWidth(TScriptEditor::kGutterWidth);
  }

protected:
  void paintEvent(QPaintEvent* event) override { editor_.PaintGutter(event); }
  void mousePressEvent(QMouseEvent* event) override {
    const int line = editor_.LineAtGutterY(static_cast<int>(event->position().y()));
    if (line > 0 && editor_.OnGutterClick) editor_.OnGutterClick(line);
  }

private:
  TScriptEditor& editor_;
};

// Keywords, strings, numbers and comments of the Basic the interpreter reads.
class TBasicHighlighter : public QSyntaxHighlighter {
public:
  explicit TBasicHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    keyword_.setForeground(QColor(0, 0, 128));
    keyword_.setFontWeight(QFont::Bold);
    string_.setForeground(QColor(128, 0, 128));
    number_.setForeground(QColor(0, 128, 128));
    comment_.setForeground(QColor(0, 128, 0));
    comment_.setFontItalic(true);
  }

protected:
  // Runs once per line and carries no state to the next, so a string left open ends with its line.
  // A later setFormat replaces an earlier one, which is why the order of the passes matters.
  void highlightBlock(const QString& text) override {
    static const QRegularExpression keywords(
        QStringLiteral("\\b(And|As|ByRef|ByVal|Call|Case|Dim|Do|Each|Else|ElseIf|End|Exit|False|For|Function|If|In|"
                       "Is|Loop|Mod|New|Next|Not|Nothing|Null|Or|Select|Set|Step|Sub|Then|To|True|Until|Wend|"
                       "While|Xor)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // The word boundaries keep digits inside a name such as x12 uncoloured.
    static const QRegularExpression numbers(QStringLiteral("\\b[0-9]+(\\.[0-9]+)?\\b"));
    for (auto it = keywords.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), keyword_);
    }
    for (auto it = numbers.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), number_);
    }
    // Strings and comments last: what they hold is not code.
    bool inString = false;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == QLatin1Char('"')) {
        // The length takes in both quotes. A doubled quote needs no special case: in "a""b" the
        // string closes at index 2 and reopens at index 3, so all six characters are coloured.
        if (inString) setFormat(start, i - start + 1, string_);
        else start = i;
        inString = !inString;
      } else if (!inString && c == QLatin1Char('\'')) {
        // The apostrophe and the rest of the line are comment; returning here keeps quotes inside
        // it from starting a string.
        setFormat(i, static_cast<int>(text.size()) - i, comment_);
        return;
      }
    }
    if (inString) setFormat(start, static_cast<int>(text.size()) - start, string_);
  }

private:
  QTextCharFormat keyword_, string_, number_, comment_;
};

// The dot is left out on purpose of this test: TokenAt accepts it separately, while completion
// stops at it.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

}  // namespace

TScriptEditor::TScriptEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new TGutter(*this)) {
  setObjectName(QStringLiteral("ScriptEditor"));
  // The font must be set before the tab stop, which is measured from its space width.
  setFont(SheetFont(TMeasureFont{"Courier New", 10, false, false}, 96));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabStopDistance(4 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  // Keeps the text clear of the gutter, which lies over this left margin.
  setViewportMargins(kGutterWidth, 0, 0, 0);
  // The document owns the highlighter, so no pointer is kept.
  new TBasicHighlighter(document());
  completer_ = new QCompleter(this);
  completer_->setModel(new QStringListModel(completer_));
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setWidget(this);
  // The signal has two overloads; this one delivers the chosen text instead of a model index.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &TScriptEditor::InsertCompletion);
  connect(this, &QPlainTextEdit::updateRequest, this, &TScriptEditor::UpdateGutter);
}

void TScriptEditor::SetLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << ToQString(line);
  setPlainText(list.join(QLatin1Char('\n')));
}

void TScriptEditor::SetSourceText(const std::string& text) { setPlainText(ToQString(text)); }

// toPlainText separates lines by a bare LF, so each one becomes exactly one CR LF.
std::string TScriptEditor::SourceText() const {
  QString text = toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQString(text);
}

// An empty document still has one block, so the block count alone would report 1.
int TScriptEditor::LineCount() const { return toPlainText().isEmpty() ? 0 : blockCount(); }

int TScriptEditor::TopLine() const { return firstVisibleBlock().blockNumber(); }

// With wrapping off, the scroll bar counts whole lines, so its value is the number of the first
// block shown.
void TScriptEditor::SetTopLine(int line) {
  verticalScrollBar()->setValue(std::clamp(line, 0, verticalScrollBar()->maximum()));
}

int TScriptEditor::CursorLine() const { return textCursor().blockNumber() + 1; }
int TScriptEditor::CursorColumn() const { return textCursor().positionInBlock() + 1; }

// A line below 1 means the first; a line past the end leaves the cursor where it is.
void TScriptEditor::MoveCursorTo(int line, int column) {
  const QTextBlock block = document()->findBlockByNumber(std::max(line, 1) - 1);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  // A block's length includes its separator, so length - 1 is the end of the text. In "Dim x" the
  // length is 6, and column 99 is clamped to offset 5, just after the x.
  cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::clamp(column - 1, 0, block.length() - 1));
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TScriptEditor::SetBreakpointMark(int line, bool on) {
  if (on) breakpoints_.insert(line);
  else breakpoints_.erase(line);
  UpdateSelections();
}

void TScriptEditor::SetBreakpointMarks(std::set<int> lines) {
  breakpoints_ = std::move(lines);
  UpdateSelections();
}

void TScriptEditor::SetCodeMarks(std::set<int> lines) {
  codeLines_ = std::move(lines);
  gutter_->update();
}

void TScriptEditor::SetErrorLines(std::set<int> lines) {
  errorLines_ = std::move(lines);
  UpdateSelections();
}

void TScriptEditor::SetActiveLine(int line) {
  activeLine_ = line;
  UpdateSelections();
  if (line <= 0) return;
  const QTextBlock block = document()->findBlockByNumber(line - 1);
  // Scrolled so that the line shows, with a few lines of context above.
  if (block.isValid() && (line - 1 < TopLine() || !blockBoundingGeometry(block)
                                                        .translated(contentOffset())
                                                        .intersects(QRectF(viewport()->rect()))))
    SetTopLine(line - 5);
}

// Rebuilds the whole list, because setExtraSelections replaces the previous one. Later entries
// paint over earlier ones, so the active line stays visible on a breakpoint or an error.
void TScriptEditor::UpdateSelections() {
  QList<QTextEdit::ExtraSelection> selections;
  auto add = [&](int line, const QTextCharFormat& format) {
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextEdit::ExtraSelection s;
    s.cursor = QTextCursor(block);
    s.format = format;
    // The cursor selects no text, so without this property the format would have nothing to cover.
    s.format.setProperty(QTextFormat::FullWidthSelection, true);
    selections << s;
  };
  QTextCharFormat breakpoint;
  breakpoint.setBackground(QColor(255, 200, 200));
  for (int line : breakpoints_) add(line, breakpoint);
  QTextCharFormat error;
  error.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  error.setUnderlineColor(Qt::red);
  error.setBackground(QColor(255, 235, 235));
  for (int line : errorLines_) add(line, error);
  if (activeLine_ > 0) {
    QTextCharFormat active;
    active.setBackground(QColor(0, 0, 160));
    active.setForeground(Qt::white);
    add(activeLine_, active);
  }
  setExtraSelections(selections);
  gutter_->update();
}

void TScriptEditor::SetCompletionNames(const std::vector<std::string>& names) {
  QStringList list;
  for (const std::string& n : names) list << ToQString(n);
  // The cast relies on the constructor having given the completer a QStringListModel.
  static_cast<QStringListModel*>(completer_->model())->setStringList(list);
}

// Stops at a dot: after "Sheet.Na" the result is "Na". It is empty when no name character precedes
// the cursor.
QString TScriptEditor::WordBeforeCursor() const {
  QTextCursor cursor = textCursor();
  const QString line = cursor.block().text();
  int start = cursor.positionInBlock();
  while (start > 0 && IsNameChar(line[start - 1])) --start;
  return line.mid(start, cursor.positionInBlock() - start);
}

void TScriptEditor::ShowCompletion() {
  completer_->setCompletionPrefix(WordBeforeCursor());
  QRect rect = cursorRect();
  rect.setWidth(completer_->popup()->sizeHintForColumn(0) + 24);
  // cursorRect counts from the viewport, but the completer is attached to the editor, whose left
  // edge is a gutter's width further left.
  rect.translate(kGutterWidth, 0);
  completer_->complete(rect);
}

// Selects the typed part and replaces it, so the spelling of the list wins: "ran" becomes "Range",
// not "range".
void TScriptEditor::InsertCompletion(const QString& completion) {
  QTextCursor cursor = textCursor();
  const int typed = static_cast<int>(WordBeforeCursor().size());
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
  cursor.insertText(completion);
  setTextCursor(cursor);
}

QString TScriptEditor::TokenAt(QPoint viewportPos) const {
  const QTextCursor cursor = cursorForPosition(viewportPos);
  const QString line = cursor.block().text();
  const int at = cursor.positionInBlock();
  if (line.isEmpty()) return {};
  // The point must lie over the word, not beyond the end of the line.
  const QRect rect = cursorRect(cursor);
  // cursorForPosition snaps a point in the blank area to the end of the line; more than one M's
  // width beyond that counts as no word.
  if (viewportPos.x() > rect.right() + fontMetrics().horizontalAdvance(QLatin1Char('M'))) return {};
  auto inName = [&](int i) { return i >= 0 && i < line.size() && (IsNameChar(line[i]) || line[i] == QLatin1Char('.')); };
  int start = at, end = at;
  // The cursor sits between characters and may land just after a name. In "x = Cell.Value" the end
  // is position 14, so both ends step back to 13, then spread to 4 and 14 and yield "Cell.Value".
  if (!inName(start) && inName(start - 1)) --start, --end;
  if (!inName(start)) return {};
  while (inName(start - 1)) --start;
  while (inName(end)) ++end;
  QString token = line.mid(start, end - start);
  while (token.endsWith(QLatin1Char('.'))) token.chop(1);
  while (token.startsWith(QLatin1Char('.'))) token.remove(0, 1);
  // Rejects numbers: "3.14" passes the name test because digits and dots are accepted there.
  if (token.isEmpty() || token[0].isDigit()) return {};
  return token;
}

// Gutter and viewport share their top edge, so y compares directly with block geometry. A y on the
// border of two lines belongs to the lower one; 0 means no line.
int TScriptEditor::LineAtGutterY(int y) const {
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    if (r.top() > y) break;
    if (y < r.bottom()) return block.blockNumber() + 1;
  }
  return 0;
}

// Walks the blocks as LineAtGutterY does, so a click finds the line whose mark is drawn there.
void TScriptEditor::PaintGutter(QPaintEvent* event) {
  QPainter p(gutter_);
  p.fillRect(event->rect(), QColor(240, 240, 240));
  p.setPen(QColor(200, 200, 200));
  p.drawLine(kGutterWidth - 1, event->rect().top(), kGutterWidth - 1, event->rect().bottom());
  p.setFont(font());
  const int h = fontMetrics().height();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    if (r.top() > event->rect().bottom()) break;
    const int line = block.blockNumber() + 1;
    const int top = static_cast<int>(r.top());
    p.setPen(Qt::gray);
    // Numbers start at x 14; the largest mark, centred at 7 with radius 5, ends at 12 and stays
    // clear of them.
    p.drawText(QRect(14, top, kGutterWidth - 18, h), Qt::AlignRight | Qt::AlignVCenter, QString::number(line));
    const QPoint mark(7, top + h / 2);
    if (breakpoints_.count(line)) {
      p.setBrush(QColor(220, 0, 0));
      p.setPen(Qt::NoPen);
      p.drawEllipse(mark, 5, 5);
    } else if (codeLines_.count(line)) {
      p.setBrush(QColor(0, 150, 0));
      p.setPen(Qt::NoPen);
      p.drawEllipse(mark, 2, 2);
    }
    // Tested separately from the other marks, so the arrow is drawn on top of a disc or dot.
    if (line == activeLine_) {
      p.setBrush(QColor(0, 0, 200));
      p.setPen(Qt::NoPen);
      const QPoint arrow[] = {mark + QPoint(-5, -5), mark + QPoint(5, 0), mark + QPoint(-5, 5)};
      p.drawPolygon(arrow, 3);
    }
  }
}

// A nonzero dy means the text scrolled: the gutter's pixels move along and Qt repaints the strip
// uncovered.
void TScriptEditor::UpdateGutter(const QRect& rect, int dy) {
  if (dy) gutter_->scroll(0, dy);
  else gutter_->update(0, rect.y(), kGutterWidth, rect.height());
}

void TScriptEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  // No layout manages the gutter, so it must be placed again at each resize.
  gutter_->setGeometry(QRect(r.left(), r.top(), kGutterWidth, r.height()));
}

void TScriptEditor::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  QPainter p(viewport());
  p.setPen(QColor(192, 192, 192));
  // The content offset turns negative on scrolling right, so the line moves with the text. With a
  // margin of 4, 8-pixel characters and no scrolling, x is 4 + 80 * 8 = 644.
  const int x = static_cast<int>(contentOffset().x() + document()->documentMargin()) +
                kRightMargin * fontMetrics().horizontalAdvance(QLatin1Char(' '));
  p.drawLine(x, 0, x, viewport()->height());
}

void TScriptEditor::keyPressEvent(QKeyEvent* event) {
  if (completer_->popup()->isVisible()) {
    switch (event->key()) {
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
      case Qt::Key_Tab:
        // Passing these keys to the base class would edit the text while the list is open.
        event->ignore();  // the completer's popup takes them
        return;
      default: break;
    }
  }
  // Returns before the base class sees the key, so no space is typed.
  if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
    ShowCompletion();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

bool TScriptEditor::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && HintFor) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The event's position is relative to the editor, while TokenAt expects viewport coordinates.
    const QPoint pos = viewport()->mapFrom(this, help->pos());
    const QString token = TokenAt(pos);
    const std::string hint = token.isEmpty() ? std::string() : HintFor(FromQString(token));
    // Hides a hint still showing for the previous word once the mouse rests where there is none.
    if (hint.empty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), ToQString(hint), this);
    return true;
  }
  return QPlainTextEdit::event(event);
}

}  // namespace rv
