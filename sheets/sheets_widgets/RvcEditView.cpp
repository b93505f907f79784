#include "sheets/sheets_widgets/RvcEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/sheets_widgets/ControlPaint.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/PlatformKeys.h"
#include "sheets/sheets_widgets/PopupHost.h"
#include "sheets/sheets_widgets/PopupMenuView.h"
#include "sheets/sheets_widgets/SheetFonts.h"

namespace rv {

namespace {

// The inner margins left and right of the text.
constexpr int kTextMargin = 2;
constexpr int crHandPoint = -21;

// The models keep line breaks as CR LF; the widget as one "\n".  Positions
// differ by one for each line break before them.
QString ViewText(const std::string& text) { return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

std::string ModelText(const QString& text) {
  QString crlf = text;
  crlf.replace('\n', QStringLiteral("\r\n"));
  return FromQString(crlf);
}

int ModelPosition(const QString& view, int position) {
  position = std::clamp(position, 0, static_cast<int>(view.size()));
  return position + static_cast<int>(view.left(position).count('\n'));
}

int ViewPosition(const std::string& model, int position) {
  position = std::clamp(position, 0, static_cast<int>(model.size()));
  int breaks = 0;
  for (int i = 0; i + 1 < position; ++i)
    if (model[static_cast<std::size_t>(i)] == '\r' && model[static_cast<std::size_t>(i) + 1] == '\n') ++breaks;
  return position - breaks;
}


Qt::ScrollBarPolicy ScrollBarShown(bool on) { return on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; }

}  // namespace

TRvcEditView::TRvcEditView(TRvcEdit& model, QWidget* parent) : QPlainTextEdit(parent), model_(model) {
  setObjectName(ToQString(model.Name));
  OnBeep = [] { QApplication::beep(); };
  Configure();
  model_.OnRepaint = [this](TRvcEdit*) { Refresh(); };
  model_.OnRequestFocus = [this](TRvcEdit*) { FocusRequested(); };
  popups_ = std::make_unique<TEditPopupHost>(model_, *this);
  popups_->OnModelChanged = [this] { Refresh(); };
  model_.OnPopupRequest = [this](TRvcEdit*, const TRvcPopupRequest& request) { popups_->Open(request); };
  model_.OnCopyText = [](const std::string& text) { QApplication::clipboard()->setText(ViewText(text)); };
  model_.OnPasteText = [] { return ModelText(QApplication::clipboard()->text()); };
  Refresh();
}

TRvcEditView::~TRvcEditView() {
  // The model may outlive its view (a sheet shown again gets new views).
  model_.OnRepaint = nullptr;
  model_.OnRequestFocus = nullptr;
  model_.OnPopupRequest = nullptr;
  model_.OnCopyText = nullptr;
  model_.OnPasteText = nullptr;
}

void TRvcEditView::Configure() {
  setFrameStyle(model_.BorderStyle == TRvcBorderStyle::Single ? (QFrame::WinPanel | QFrame::Sunken) : QFrame::NoFrame);
  document()->setDocumentMargin(0);
  setViewportMargins(kTextMargin, 0, kTextMargin, 0);
  // The margins show the edit's colour too.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setUndoRedoEnabled(false);  // undo is the model's
  setAcceptDrops(false);
  viewport()->setAcceptDrops(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  // Composed input would reach the text around the model's filter.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setAttribute(Qt::WA_InputMethodEnabled, false);
  if (auto* memo = dynamic_cast<TRvcMemoEdit*>(&model_)) {
    setLineWrapMode(memo->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const auto bars = static_cast<int>(memo->Scrollbars);
    setHorizontalScrollBarPolicy(ScrollBarShown(bars & static_cast<int>(TRvcScrollStyle::Horizontal)));
    setVerticalScrollBarPolicy(ScrollBarShown(bars & static_cast<int>(TRvcScrollStyle::Vertical)));
  } else {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  setTabChangesFocus(!model_.WantTabs);
  connect(this, &QPlainTextEdit::textChanged, this, &TRvcEditView::TextEdited);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TRvcEditView::SelectionMoved);
  connect(this, &QPlainTextEdit::selectionChanged, this, &TRvcEditView::SelectionMoved);
}

bool TRvcEditView::Run(const std::function<void()>& operation) {
  return RunShowingErrors(model_.Environment(), operation);
}

// --- what the model shows ------------------------------------------------------

void TRvcEditView::Refresh() {
  const SheetEnvironment& env = model_.Environment();
  const QRect bounds(model_.Left, model_.Top, model_.Width, model_.Height);
  if (geometry() != bounds) setGeometry(bounds);
  const QFont shownFont = SheetFont(model_.Font, env.PixelsPerInchY);
  if (font() != shownFont) setFont(shownFont);
  QPalette colours = palette();
  const QColor background = ShownColor(model_.Color);
  colours.setColor(QPalette::Base, background);
  colours.setColor(QPalette::Window, background);
  colours.setColor(QPalette::Text, ShownColor(model_.Font.Color));
  if (colours != palette()) setPalette(colours);
  if (isReadOnly() != model_.ReadOnly) {
    setReadOnly(model_.ReadOnly);
    // A read-only edit still shows where the caret stands.
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
  }
  const QString tip = model_.ShowHint ? ToQString(model_.Hint) : QString();
  if (toolTip() != tip) setToolTip(tip);
  const Qt::Alignment alignment = ShownAlignment(model_.Alignment);
  if (document()->defaultTextOption().alignment() != alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
  }
  setFocusPolicy(model_.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
  // Setting a cursor walks the widget tree even when it is the same one.
  const Qt::CursorShape pointer = model_.Cursor == crHandPoint ? Qt::PointingHandCursor : Qt::IBeamCursor;
  if (viewport()->cursor().shape() != pointer) viewport()->setCursor(pointer);
  if (!typing_) {
    ShowText();
    ShowSelection();
  }
  if (isHidden() == model_.Visible) setVisible(model_.Visible);
  viewport()->update();
}

// The text is replaced in place: setPlainText would also select the whole
// document to reset its character format, which lays it out once more, and
// move the caret into view; a product switch refills every edit of a sheet.
void TRvcEditView::ShowText() {
  const QString text = ViewText(model_.Text());
  if (toPlainText() == text) return;
  updating_ = true;
  QTextCursor all(document());
  all.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
  all.insertText(text);
  updating_ = false;
}

void TRvcEditView::ShowSelection() {
  const std::string& text = model_.Text();
  const int start = ViewPosition(text, model_.SelStart());
  const int end = ViewPosition(text, model_.SelStart() + model_.SelLength());
  QTextCursor cursor = textCursor();
  if (cursor.selectionStart() == start && cursor.selectionEnd() == end) return;
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  updating_ = true;
  setTextCursor(cursor);
  updating_ = false;
  ensureCursorVisible();
}

// --- what the user does -----------------------------------------------------------

void TRvcEditView::TextEdited() {
  if (updating_) return;
  const QString shown = toPlainText();
  const int caret = ModelPosition(shown, textCursor().position());
  int placed = caret;
  typing_ = true;
  Run([&] { placed = model_.TextTyped(ModelText(shown), caret); });
  typing_ = false;
  // The model may have formatted the text (a mask filled while typing).
  ShowText();
  QTextCursor cursor = textCursor();
  cursor.setPosition(ViewPosition(model_.Text(), placed));
  updating_ = true;
  setTextCursor(cursor);
  updating_ = false;
  Refresh();
}

void TRvcEditView::SelectionMoved() {
  if (updating_ || typing_) return;
  const QString shown = toPlainText();
  const QTextCursor cursor = textCursor();
  const int start = ModelPosition(shown, cursor.selectionStart());
  model_.SetSelection(start, ModelPosition(shown, cursor.selectionEnd()) - start);
}

bool TRvcEditView::RoomForTyping(int added) const {
  if (model_.MaxLength <= 0) return true;
  return static_cast<int>(model_.Text().size()) - model_.SelLength() + added <= model_.MaxLength;
}

void TRvcEditView::keyPressEvent(QKeyEvent* event) {
  const unsigned shift = PlatformShift(event->modifiers());
  const int key = PlatformKey(event->key());
  bool swallowed = false;
  QPointer<TRvcEditView> self(this);
  Run([&] { swallowed = model_.KeyDown(key, shift); });
  if (!self) return;
  Refresh();
  if (swallowed) {
    // The key is the model's, yet its character still reaches the model's
    // key press, as both arrive on the platform: an edit the user does not
    // type into takes a quick key or opens its pop-up there.  A locked
    // edit has reported its click already; a shortcut types nothing.
    if (!model_.Locked() && !(shift & ssCtrl)) FilterCharacter(event, shift, key);
    return;
  }
  // Text is pasted through the model's menu only.
  if (event->matches(QKeySequence::Paste) || (key == 'V' && (shift & ssCtrl))) return;
  if (key == kKeyReturn) {
    // The model committed a single-line edit; a memo that wants returns
    // takes a line.
    auto* memo = dynamic_cast<TRvcMemoEdit*>(&model_);
    if (!memo || !memo->WantReturns) return;
    if (!FilterCharacter(event, shift, key) || !RoomForTyping(2)) return;
    insertPlainText(QStringLiteral("\n"));
    return;
  }
  if (FilterCharacter(event, shift, key)) QPlainTextEdit::keyPressEvent(event);
}

bool TRvcEditView::FilterCharacter(QKeyEvent* event, unsigned shift, int key) {
  char ch = 0;
  if (key == kKeyReturn) {
    ch = '\r';
  } else if ((shift & ssCtrl) && key >= 'A' && key <= 'Z') {
    ch = static_cast<char>(key - 'A' + 1);  // the control character the key types
  } else {
    const std::string typed = FromQString(event->text());
    if (typed.empty()) return true;  // no character: a move, Delete
    ch = typed[0];
  }
  TKeyPressResult result = TKeyPressResult::Dropped;
  QPointer<TRvcEditView> self(this);
  Run([&] { result = model_.KeyPress(ch); });
  if (!self) return false;
  Refresh();
  if (result == TKeyPressResult::Refused) {
    if (OnBeep) OnBeep();
    return false;
  }
  if (result == TKeyPressResult::Dropped) return false;
  if (ch == 'Z' - 'A' + 1) {
    Run([&] { model_.Undo(); });
    Refresh();
    return false;
  }
  const bool printable = static_cast<unsigned char>(ch) >= 32;
  return !printable || RoomForTyping(1);
}

void TRvcEditView::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  // Back from a menu or another window, the edit was never left.
  if (!model_.Focused()) Run([&] { model_.DoEnter(); });
  Refresh();
}

void TRvcEditView::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // Its own menu takes the focus for a while: the edit stays entered.
  if (event->reason() == Qt::PopupFocusReason) return;
  // Its own drop-down or dialog takes it: the edit stays entered.
  if (popups_->Holds(QApplication::focusWidget()) || popups_->Holds(QApplication::activeWindow())) return;
  // Another control or window takes it: what a pop-up of the edit holds
  // is committed.
  QPointer<TRvcEditView> self(this);
  CancelMode();
  if (!self) return;
  // Another window: the edit stays entered, as it does for the platform.
  if (event->reason() == Qt::ActiveWindowFocusReason) return;
  if (model_.Focused()) Leave();
}

void TRvcEditView::CancelMode() { popups_->Commit(); }

void TRvcEditView::Leave() {
  // The control the user moves to; a question of the commit takes the
  // focus away meanwhile.
  QPointer<QWidget> next = QApplication::focusWidget();
  QPointer<TRvcEditView> self(this);
  leaving_ = true;
  focusRequested_ = false;
  Run([&] { model_.DoExit(); });
  if (!self) return;
  leaving_ = false;
  Refresh();
  if (!focusRequested_) return;
  focusRequested_ = false;
  // A code the leaving check corrected or emptied is for the user to look
  // at: its edit takes the focus back, once (entered again, the code is
  // the one it holds, and leaving asks nothing more).
  if (ReturnsAfterItsMessage()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  // After any other question the user goes on where they were going, once.
  if (next && next != this && next->isVisible()) next->setFocus(Qt::OtherFocusReason);
}

bool TRvcEditView::ReturnsAfterItsMessage() const {
  return dynamic_cast<const TRvcCodeEditBase*>(&model_) != nullptr ||
         dynamic_cast<const TRvcSKNEdit*>(&model_) != nullptr;
}

void TRvcEditView::FocusRequested() {
  if (leaving_) focusRequested_ = true;
  else setFocus(Qt::OtherFocusReason);
}

void TRvcEditView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    ShowContextMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  // The middle button would paste the selection.
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QPlainTextEdit::mousePressEvent(event);
}

void TRvcEditView::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !viewport()->rect().contains(event->position().toPoint())) return;
  const QPoint at = event->globalPosition().toPoint();
  QPointer<TRvcEditView> self(this);
  Run([&] { model_.Click(at.x(), at.y()); });
  if (self) Refresh();
}

void TRvcEditView::ShowContextMenu(const QPoint& screenPoint) {
  QPointer<TRvcEditView> self(this);
  const bool built = Run([&] { model_.PopupMenuPopup(); });
  if (!self) return;
  Refresh();
  if (!built) return;
  const TRVPopupCommand chosen = ExecPopupMenu(model_.PopupMenu(), screenPoint, this);
  if (!self) return;
  Run([&] { model_.PopupMenu().Run(chosen); });
  if (self) Refresh();
}

// --- painting and pasting ---------------------------------------------------------

void TRvcEditView::paintEvent(QPaintEvent* event) {
  // The marker goes under the text, which the edit paints over it.
  if (model_.ShowPopupMarker) PaintMarker();
  QPlainTextEdit::paintEvent(event);
}

void TRvcEditView::PaintMarker() {
  const int left = model_.Alignment == TRvcAlignment::RightJustify ? kMarkerInset : width() - kMarkerInset - kMarkerSize;
  QPainter painter(viewport());
  PaintPopupMarker(painter, viewport()->mapFrom(this, QPoint(left, kMarkerInset)), palette().color(QPalette::Base));
}

bool TRvcEditView::canInsertFromMimeData(const QMimeData*) const { return false; }

void TRvcEditView::insertFromMimeData(const QMimeData*) {}

}  // namespace rv
