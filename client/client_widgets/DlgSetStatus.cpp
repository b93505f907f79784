/*
 * Builds three clickable panels from one table of statuses and keeps the chosen one in Status. A
 * panel's button, or a mouse release on the panel or its text, leads to Choose, which stores the
 * status and has Redraw restyle the panels from StatusPanelLook. Nothing is drawn as chosen before
 * showEvent, so Status and HideQuoted are to be set before the dialog is shown.
 */
#include "client/client_widgets/DlgSetStatus.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "client/ProductDialogRules.h"
#include "core/widgets/BGRColor.h"

namespace rv {
namespace {

struct TStatusOption {
  int Status;
  const char* Caption;
  const char* Text;
};
// Top to bottom.
constexpr TStatusOption kOptions[] = {
    {qsWorkInProgress, "Work In Progress", "Product information can be changed"},
    {qsLocked, "Locked", "Product information can NOT be changed"},
    {qsQuoted, "Quoted",
     "Product information can NOT be changed, and serves as a record of the quote submitted to the retailer"},
};

}  // namespace

TDlgSetStatus::TDlgSetStatus(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSetStatus");
  setWindowTitle("Set Product Status");
  int top = 8;
  for (const TStatusOption& option : kOptions) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QString("Panel") + QString(option.Caption).remove(' '));
    panel->setGeometry(8, top, 404, 48);
    panel->setAutoFillBackground(true);
    auto* button = new QPushButton(option.Caption, panel);
    button->setGeometry(6, 10, 120, 28);
    auto* text = new QLabel(option.Text, panel);
    text->setWordWrap(true);
    text->setGeometry(134, 2, 264, 44);
    connect(button, &QPushButton::clicked, this, [this, s = option.Status] { Choose(s); });
    // The button needs no filter, as its clicked signal already leads to Choose.
    panel->installEventFilter(this);
    text->installEventFilter(this);
    // Stored by status, not by place on the screen: Work In Progress is built first, yet with
    // status 3 it goes to index 2. Panel subtracts the same 1.
    panels_[static_cast<std::size_t>(option.Status - 1)] = panel;
    top += 52;
  }
  ok_ = new QPushButton("Set Product Status", this);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  setFixedWidth(420);
}

// at() throws std::out_of_range for a status outside 1 to 3.
QFrame* TDlgSetStatus::Panel(int status) const { return panels_.at(static_cast<std::size_t>(status - 1)); }

bool TDlgSetStatus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (const TStatusOption& option : kOptions) {
      QFrame* panel = Panel(option.Status);
      if (watched == panel || watched->parent() == panel) {
        Choose(option.Status);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TDlgSetStatus::Choose(int status) {
  Status = status;
  Redraw();
}

void TDlgSetStatus::Redraw() {
  for (const TStatusOption& option : kOptions) {
    const TStatusPanelLook look = StatusPanelLook(option.Status, Status, HideQuoted);
    QFrame* panel = Panel(option.Status);
    panel->setVisible(look.Visible);
    panel->setFrameStyle(look.Highlighted ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    QPalette palette = panel->palette();
    // Shows only because the constructor turned on autoFillBackground for the panel.
    palette.setColor(QPalette::Window, ColorFromBGR(static_cast<std::uint32_t>(look.Color)));
    panel->setPalette(palette);
  }
}

// The buttons' place and the height depend on HideQuoted, so they are set at each showing and not
// in the constructor.
void TDlgSetStatus::showEvent(QShowEvent* event) {
  const TSetStatusLayout layout = SetStatusLayout(HideQuoted);
  ok_->setGeometry(180, layout.ButtonTop, 130, 28);
  cancel_->setGeometry(318, layout.ButtonTop, 94, 28);
  setFixedHeight(layout.Height);
  Redraw();
  QDialog::showEvent(event);
}

}  // namespace rv
