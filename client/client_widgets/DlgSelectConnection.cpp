/*
 * Offers two panels, connected and briefcase, and keeps the choice in BriefcaseChosen until OK or
 * Cancel closes the dialog. Clicks on a button arrive by signal, clicks on a panel or label
 * through eventFilter, and both end in Choose, which repaints the panels. The arrays panels_,
 * labels_ and buttons_ share one index, 0 for connected and 1 for briefcase.
 */
#include "client/client_widgets/DlgSelectConnection.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "core/data/VersionInfo.h"
#include "core/widgets/BGRColor.h"

namespace rv {
namespace {

// Stored with blue in the high byte: 14215660 is 0xD8E9EC, so red 236, green 233, blue 216.
constexpr std::uint32_t kDialogColor = 14215660;
constexpr std::uint32_t kChosenColor = 11075069;

void Paint(QWidget* widget, std::uint32_t color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorFromBGR(color));
  widget->setPalette(palette);
  // A child widget does not fill its own background by default, so without this the panel's colour
  // would not show.
  widget->setAutoFillBackground(true);
}

}  // namespace

TDlgSelectConnection::TDlgSelectConnection(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSelectConnection");
  setFixedSize(325, 147);
  Paint(this, kDialogColor);
  const char* captions[2] = {"Connected", "Briefcase"};
  const QStyle::StandardPixmap icons[2] = {QStyle::SP_DriveNetIcon, QStyle::SP_DirHomeIcon};
  // The briefcase choice stands above the connected one.
  const int tops[2] = {60, 4};
  for (int i = 0; i < 2; ++i) {
    auto* panel = new QFrame(this);
    panel->setGeometry(4, tops[i], 317, 53);
    auto* button = new QToolButton(panel);
    button->setText(captions[i]);
    button->setIcon(style()->standardIcon(icons[i]));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(4, 2, 72, 49);
    auto* label = new QLabel(panel);
    label->setWordWrap(true);
    label->setGeometry(82, 1, 232, 51);
    // The exit wording's three lines fit the panel at 8 points.
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    const bool briefcase = i == 1;
    connect(button, &QToolButton::clicked, this, [this, briefcase] { Choose(briefcase); });
    // Frames and labels have no clicked signal, so their mouse releases are caught by the filter.
    panel->installEventFilter(this);
    label->installEventFilter(this);
    panels_[i] = panel;
    labels_[i] = label;
    buttons_[i] = button;
  }
  panels_[0]->setObjectName("PanelNetworked");
  panels_[1]->setObjectName("PanelBriefcase");
  ok_ = new QPushButton(this);
  ok_->setObjectName("BtnOK");
  ok_->setGeometry(112, 117, 100, 26);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// The value of BriefcaseChosen at this moment picks the whole wording. A later choice moves the
// highlight but leaves the texts as they are.
void TDlgSelectConnection::showEvent(QShowEvent* event) {
  const std::string title = RVVersionInfo().ProductTitle;
  if (BriefcaseChosen) {
    setWindowTitle("Select Connection Mode");
    labels_[1]->setText(QString::fromStdString("Stay in Briefcase mode and remain disconnected from " + title +
                                               " network"));
    labels_[0]->setText(QString::fromStdString("Connect to " + title + " network on host \"" + HostName + "\""));
    ok_->setText("Select Mode");
  } else {
    setWindowTitle("Select Exit Option");
    labels_[1]->setText(
        "I am going on the road. Copy the databases I will need to this computer, and disconnect from the network.");
    labels_[0]->setText(
        "Stay connected to the network. Keep using databases stored on the server  (no databases kept on this "
        "computer).");
    ok_->setText("Exit");
  }
  // The caller may have set BriefcaseChosen directly, without Choose, so the panels are brought
  // into line here.
  Highlight();
  QDialog::showEvent(event);
}

bool TDlgSelectConnection::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int i = 0; i < 2; ++i)
      if (watched == panels_[i] || watched == labels_[i]) {
        Choose(i == 1);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

// Takes effect at once, not on OK: after a cancelled dialog BriefcaseChosen may hold a new value,
// so the caller has to look at the dialog's result first.
void TDlgSelectConnection::Choose(bool briefcase) {
  BriefcaseChosen = briefcase;
  Highlight();
}

void TDlgSelectConnection::Highlight() {
  for (int i = 0; i < 2; ++i) {
    // True for the one panel that matches the choice: with BriefcaseChosen false, panel 0 gives
    // false == false and is lit, while panel 1 is not.
    const bool chosen = (i == 1) == BriefcaseChosen;
    panels_[i]->setFrameStyle(chosen ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    Paint(panels_[i], chosen ? kChosenColor : kDialogColor);
  }
}

}  // namespace rv
