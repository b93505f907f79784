/*
 * Shows an agreement and, once shown, enables ACCEPT only while the check box is ticked. The
 * caller supplies the text with SetAgreement or LoadAgreement; each showing resets the consent, so
 * an earlier tick does not carry over.
 */
#include "client/client_widgets/DlgEULA.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/widgets/QtText.h"

namespace rv {

TDlgEULA::TDlgEULA(QWidget* parent) : QDialog(parent) {
  setWindowTitle("End-User License Agreement");
  resize(520, 420);
  memo_ = new QTextEdit(this);
  memo_->setReadOnly(true);
  // Wheel events of a text edit arrive at its viewport, so the filter must be installed there and
  // not on memo_.
  memo_->viewport()->installEventFilter(this);
  agree_ = new QCheckBox("I have read and agree to the terms and conditions of the End-User License Agreement", this);
  accept_ = new QPushButton("ACCEPT", this);
  auto* cancel = new QPushButton("Cancel", this);
  connect(agree_, &QCheckBox::toggled, accept_, &QWidget::setEnabled);
  connect(accept_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(accept_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_, 1);
  layout->addWidget(agree_);
  layout->addLayout(buttons);
}

void TDlgEULA::SetAgreement(const QString& html) { memo_->setHtml(html); }

void TDlgEULA::LoadAgreement(const std::string& file) {
  QFile agreement(ToQString(file));
  if (agreement.open(QIODevice::ReadOnly)) return SetAgreement(QString::fromUtf8(agreement.readAll()));
  // The path is escaped because it goes into HTML, where a "<" or "&" in it would be read as
  // markup.
  SetAgreement("<p>The End-User License Agreement cannot be read from " + ToQString(file).toHtmlEscaped() +
               ".</p><p>Cancel and ask your supplier for it before you accept.</p>");
}

void TDlgEULA::showEvent(QShowEvent* event) {
  agree_->setChecked(false);
  // Set directly because setChecked sends toggled only on a change: at the first showing the box
  // is already clear, and the button, enabled by default, would stay so.
  accept_->setEnabled(false);
  QDialog::showEvent(event);
}

// A wheel turn moves the agreement one line.
bool TDlgEULA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QScrollBar* bar = memo_->verticalScrollBar();
    // The size of the turn does not count: -120 and -360 both move down one step. setValue keeps
    // the bar within its range, and returning true stops the edit from scrolling further by
    // itself.
    bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 1 : -1) * bar->singleStep());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace rv
