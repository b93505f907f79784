/*
 * Offers four choices for the next update reminder and turns the chosen one into a day. ItemIndex
 * gives the button's place and NextUpdateReminder switches on it, so the order of texts, indices
 * and cases must change together.
 */
#include "client/client_widgets/DlgUpdateReminder.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace rv {

TDlgUpdateReminder::TDlgUpdateReminder(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set Update Reminder");
  resize(252, 150);
  auto* group = new QGroupBox(this);
  auto* column = new QVBoxLayout(group);
  const char* const texts[] = {"Remind me the next time I start the program", "Remind me tomorrow",
                               "Remind me in a week", "Remind me in X days"};
  for (std::size_t i = 0; i < items_.size(); ++i) {
    items_[i] = new QRadioButton(texts[i], group);
    column->addWidget(items_[i]);
  }
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
}

int TDlgUpdateReminder::ItemIndex() const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->isChecked()) return static_cast<int>(i);
  return 0;
}

void TDlgUpdateReminder::showEvent(QShowEvent* event) {
  // Each show starts again from the first item, so read the choice before showing the dialog anew.
  items_[0]->setChecked(true);
  QDialog::showEvent(event);
}

// Days are doubles and the time of day is kept: item 2 at 45000.25 gives 45007.25. An index
// outside 1 to 3 gives now.
double NextUpdateReminder(int itemIndex, double now, int intervalDays) {
  switch (itemIndex) {
    case 1: return now + 1;
    case 2: return now + 7;
    case 3: return now + intervalDays;
    default: return now;
  }
}

}  // namespace rv
