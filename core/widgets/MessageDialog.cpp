/*
 * Shows a modal message with an icon, a text and a row of buttons, and answers the result of the
 * button pressed. CustomMessageDlg and CustomHTMLMessageDlg first ask CanShowDialogs; when it says
 * no, the message goes to the trace and the answer is mrCancel. Otherwise RunDialog builds a
 * TdlgCustom, calls Prepare and then exec. Prepare fills one of two text labels, whose size
 * decides the button row and the dialog's size, so font and text must be set before AddButtons
 * runs.
 */
#include "core/widgets/MessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include "core/widgets/BGRColor.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/DialogLayout.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/FormattedLabel.h"
#include "core/widgets/MessageIcons.h"
#include "core/widgets/QtText.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

constexpr int kTextLeft = 70;
constexpr int kTextTop = 10;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;

std::string DialogCaption(const TMessageDlgOptions& options) {
  return options.Caption == "*" ? MessageKindCaption(options.Kind) : options.Caption;
}

bool CanShowDialogs() {
  // The cast gives null for an application object without widget support. Qt allows widgets only
  // on the application's own thread.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app != nullptr && QThread::currentThread() == app->thread();
}

int LogInsteadOfShowing(const TMessageDlgOptions& options, const std::string& plainText) {
  std::string line = "Message";
  if (const std::string caption = DialogCaption(options); !caption.empty()) line += " (" + caption + ")";
  line += ":";
  // One log line: the text's lines joined by blanks, empty ones left out.
  std::size_t start = 0;
  // "a", an empty line and "b" give " a b". When start equals the size, end does too, so nothing
  // is added and the next step ends the loop.
  while (start <= plainText.size()) {
    std::size_t end = plainText.find('\n', start);
    if (end == std::string::npos) end = plainText.size();
    if (end > start) line += " " + plainText.substr(start, end - start);
    start = end + 1;
  }
  TraceWrite(line);
  return mrCancel;
}

int RunDialog(const TMessageDlgOptions& options, bool html) {
  TdlgCustom dialog(QApplication::activeWindow());
  dialog.Prepare(options, html);
  return dialog.exec();
}

}  // namespace

TdlgCustom::TdlgCustom(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      icon_(new QLabel(this)),
      textLabel_(new TFormattedLabel(this)),
      htmlLabel_(new QLabel(this)) {
  setFont(MakeFont("Arial", 9));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorFromBGR(clDialogFace));
  setPalette(pal);
  setAutoFillBackground(true);
  icon_->move(10, 10);
  textLabel_->move(kTextLeft, kTextTop);
  // Both text labels stay hidden until Prepare shows the one it needs.
  textLabel_->hide();
  htmlLabel_->move(kTextLeft, kTextTop);
  htmlLabel_->setTextFormat(Qt::RichText);
  htmlLabel_->setWordWrap(true);
  htmlLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  htmlLabel_->hide();
}

void TdlgCustom::Prepare(const TMessageDlgOptions& options, bool html) {
  setFont(MakeFont(options.FontName, 9));
  setWindowTitle(ToQString(DialogCaption(options)));
  // Deleting a child also takes it out of the dialog, so a second Prepare leaves no old buttons
  // behind. The list must be cleared right after, as its pointers are dead.
  for (TColorButton* button : buttons_) delete button;
  buttons_.clear();

  icon_->setPixmap(options.Graphic.isNull() ? MessageIcon(MessageKindIcon(options.Kind)) : options.Graphic);
  icon_->adjustSize();

  QWidget* text = textLabel_;
  if (html) {
    textLabel_->hide();
    // The message is appended after the arg() calls, so a "%1" inside it is not taken for a
    // placeholder. It goes in as HTML; a caller with plain text has to escape it first.
    const QFont f = font();
    // Point sizes go in as CSS: Qt reads <font size=N> as an HTML size 1-7.
    htmlLabel_->setText(QStringLiteral("<div style=\"font-family:'%1'; font-size:%2pt\">")
                            .arg(ToQString(EscapeHtmlText(FromQString(f.family()))))
                            .arg(f.pointSize()) +
                        ToQString(options.Msg) + QStringLiteral("</div>"));
    htmlLabel_->setFont(f);
    htmlLabel_->setFixedWidth(options.HtmlWidth);
    // The height depends on how the text wraps, so the width is fixed first.
    htmlLabel_->setFixedHeight(htmlLabel_->heightForWidth(options.HtmlWidth));
    htmlLabel_->show();
    text = htmlLabel_;
  } else {
    htmlLabel_->hide();
    textLabel_->SetAlignment(options.Alignment);
    textLabel_->setFont(font());
    // With auto-size on, this resizes the label at once, so the width and height passed to
    // AddButtons below are those of the new text.
    textLabel_->SetCaption(options.Msg);
    textLabel_->show();
  }
  AddButtons(options.Captions, options.Results, text->width(), text->height(), text->y());
}

void TdlgCustom::AddButtons(const std::vector<std::string>& captions, const std::vector<int>& results,
                            int textWidth, int textHeight, int textTop) {
  const QFontMetrics metrics(font());
  std::vector<int> widths;
  for (const std::string& caption : captions) widths.push_back(metrics.horizontalAdvance(ToQString(caption)));
  // A text 300 wide and 40 high at top 10 asks for 70 + 300 + 20 = 390 by 10 + 40 + 45 = 95; the
  // minimum raises the height to 150.
  const TMessageDialogLayout layout =
      LayoutMessageDialog(kTextLeft, textTop, textWidth, textHeight, widths, kMinWidth, kMinHeight);
  SetClientSize(layout.ClientWidth, layout.ClientHeight);
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* button = new TColorButton(captions[i], this);
    button->SetColor(palette().color(QPalette::Window));
    button->SetModalResult(i < results.size() ? results[i] : mrNone);
    button->setGeometry(layout.Buttons.Lefts[i], layout.Buttons.Top, layout.Buttons.ButtonWidth, 25);
    button->setAutoDefault(false);
    button->setDefault(i == 0);
    // The result is read at the click, so a later SetModalResult still counts. done() closes the
    // dialog whatever the value, mrNone included.
    connect(button, &QPushButton::clicked, this, [this, button] { done(button->ModalResult()); });
    if (previous != nullptr) setTabOrder(previous, button);
    previous = button;
    button->show();
    buttons_.push_back(button);
  }
}

void TdlgCustom::SetClientSize(int width, int height) {
  setFixedSize(width, height);
  CenterOnScreen();
}

// Escape and the close box end up here; QDialog's own reject() would answer QDialog::Rejected,
// which is 0.
void TdlgCustom::reject() { done(mrCancel); }

void TdlgCustom::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window frame may not be part of frameGeometry() before the window is shown, so the
  // position is worked out again here.
  CenterOnScreen();
  if (!buttons_.empty()) buttons_.front()->setFocus(Qt::OtherFocusReason);
}

void TdlgCustom::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CenterOnScreen();
}

void TdlgCustom::CenterOnScreen() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // area.left() matters with several screens: on one that starts at 1920 and is 1920 wide, a
  // dialog 400 wide goes to 1920 + 760 = 2680.
  move(area.left() + (area.width() - frameGeometry().width()) / 2,
       area.top() + (area.height() - frameGeometry().height()) / 2);
}

int CustomMessageDlg(const TMessageDlgOptions& options) {
  if (!CanShowDialogs()) return LogInsteadOfShowing(options, MarkupToPlainText(options.Msg));
  return RunDialog(options, false);
}

int CustomMessageDlg(const std::string& msg, const std::vector<std::string>& captions,
                     const std::vector<int>& results, std::uint8_t kind, const std::string& caption) {
  TMessageDlgOptions options;
  options.Msg = msg;
  options.Captions = captions;
  options.Results = results;
  options.Kind = kind;
  options.Caption = caption;
  return CustomMessageDlg(options);
}

int CustomHTMLMessageDlg(const TMessageDlgOptions& options) {
  // Unlike the mark-up version, the text is logged as it stands, HTML tags included.
  if (!CanShowDialogs()) return LogInsteadOfShowing(options, options.Msg);
  return RunDialog(options, true);
}

}  // namespace rv
