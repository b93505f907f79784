/*
 * Shows the model's lines in a plain-text memo and paints a bullet strip beside it. Load joins the
 * lines into one text and Store splits that text again, so one paragraph is one line of the model.
 * The strip is a bare child widget without a class of its own: the dialog's event filter paints
 * it, places it and also catches Escape in the memo. BulletTops works out the positions from the
 * memo's current layout at each paint, so no bullet state is kept.
 */
#include "sheets/sheets_widgets/PointFormDialogView.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/sheets_widgets/DialogPopup.h"

namespace rv {

namespace {

constexpr int kBulletSize = 4;

// The memo whose left margin is the gutter, painted by the dialog.
class TPointMemo : public QPlainTextEdit {
public:
  explicit TPointMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // Frees a strip left of the text viewport, where the gutter widget lies.
    setViewportMargins(TPointFormDialogView::kGutter, 0, 0, 0);
  }
  using QPlainTextEdit::blockBoundingGeometry;
  using QPlainTextEdit::contentOffset;
  using QPlainTextEdit::firstVisibleBlock;
};

}  // namespace

TPointFormDialogView::TPointFormDialogView(QWidget* parent)
    : QWidget(parent, Qt::Tool), memo_(new TPointMemo(this)), gutter_(new QWidget(memo_)) {
  setObjectName(QStringLiteral("PointFormDialog"));
  setFont(MakeFont("MS Sans Serif", 8));
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo_->installEventFilter(this);
  gutter_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memo_);
  // The gutter repaints with the text it stands beside.
  connect(memo_, &QPlainTextEdit::updateRequest, gutter_, [this] { gutter_->update(); });
  resize(kWidth, kHeight);
}

void TPointFormDialogView::Load(const TPointFormDialog& model) {
  setWindowTitle(ToQString(model.Caption));
  QStringList lines;
  for (const std::string& line : model.Lines) lines << ToQString(line);
  memo_->setPlainText(lines.join('\n'));
  memo_->moveCursor(QTextCursor::End);
}

void TPointFormDialogView::Store(TPointFormDialog& model) const {
  // The old lines are dropped first. An empty memo still stores one empty line, because splitting
  // an empty text gives one part.
  model.Lines.clear();
  for (const QString& line : memo_->toPlainText().split('\n')) model.Lines.push_back(FromQString(line));
}

std::vector<int> TPointFormDialogView::BulletTops() const {
  // The constructor creates memo_ as a TPointMemo, which makes this cast valid. It is needed to
  // reach layout functions that are protected in QPlainTextEdit.
  auto* memo = static_cast<TPointMemo*>(memo_);
  std::vector<int> tops;
  const int height = memo->viewport()->height();
  for (QTextBlock block = memo->firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = memo->blockBoundingGeometry(block).translated(memo->contentOffset());
    // Blocks run downwards, so the first one below the viewport ends the search.
    if (box.top() > height) break;
    const QTextLayout* layout = block.layout();
    if (!block.isVisible() || layout == nullptr || layout->lineCount() == 0 || block.text().trimmed().isEmpty())
      continue;
    const QTextLine first = layout->lineAt(0);
    // Centres the bullet on the first line only. With a block top of 4 and a line height of 13 the
    // middle is 10.5, cut to 10, and the bullet's top is 10 - 2 = 8.
    const qreal middle = box.top() + first.position().y() + first.height() / 2;
    tops.push_back(static_cast<int>(middle) - kBulletSize / 2);
  }
  return tops;
}

void TPointFormDialogView::PaintGutter(QWidget& gutter) const {
  QPainter painter(&gutter);
  painter.fillRect(gutter.rect(), memo_->palette().color(QPalette::Base));
  painter.setPen(Qt::NoPen);
  painter.setBrush(memo_->palette().color(QPalette::Text));
  // The tops are in viewport coordinates. Viewport and gutter share the memo as parent, so the
  // difference of their y positions converts one to the other.
  const int offset = memo_->viewport()->y() - gutter.y();
  // Across the gutter, a bullet starts at (10 - 4) / 2 + 1 = 4.
  for (const int top : BulletTops())
    painter.drawEllipse(QRect((kGutter - kBulletSize) / 2 + 1, top + offset, kBulletSize, kBulletSize));
}

bool TPointFormDialogView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gutter_ && event->type() == QEvent::Paint) {
    PaintGutter(*gutter_);
    // The paint event ends here, so the widget's own painting does not follow.
    return true;
  }
  if (watched == memo_ && event->type() == QEvent::Resize) {
    const QRect view = memo_->viewport()->geometry();
    gutter_->setGeometry(view.left() - kGutter, view.top(), kGutter, view.height());
  }
  if (watched == memo_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    if (OnCloseRequested) OnCloseRequested();
    // Consumed, so the memo does not handle the key as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

std::unique_ptr<IEditPopup> MakePointFormPopup(TRvcPointFormEdit& model, QWidget& edit) {
  return std::make_unique<TDialogPopup<TPointFormDialogView, TRvcPointFormEdit>>(model, edit);
}

}  // namespace rv
