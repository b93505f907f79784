#include "output/output_widgets/RadioGroupView.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <algorithm>

#include "core/widgets/QtText.h"

namespace rv {

TRadioGroupView::TRadioGroupView(QWidget* parent) : QGroupBox(parent) {}

void TRadioGroupView::SetItems(const std::vector<std::string>& items, int columns) {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  columns_ = std::max(1, columns);
  for (const std::string& item : items) {
    auto* b = new QRadioButton(ToQString(item), this);
    // Exclusive among themselves without a button group, and none checked
    // is allowed until the user picks one.
    b->setAutoExclusive(true);
    buttons_.push_back(b);
  }
  LayoutItems();
}

int TRadioGroupView::ItemIndex() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void TRadioGroupView::SetItemIndex(int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < buttons_.size()) {
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // Unchecking one of an exclusive set needs exclusivity off for a moment.
  for (QRadioButton* b : buttons_) {
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
  }
}

void TRadioGroupView::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayoutItems();
}

// Items fill the columns top to bottom, each row an equal share of the
// height below the title.
void TRadioGroupView::LayoutItems() {
  const int n = static_cast<int>(buttons_.size());
  if (n == 0) return;
  const int rows = (n + columns_ - 1) / columns_;
  const int top = title().isEmpty() ? 2 : fontMetrics().height() + 2;
  const int rowHeight = std::max(1, (height() - top - 2) / rows);
  const int columnWidth = std::max(1, (width() - 16) / columns_);
  const int buttonHeight = std::min(rowHeight, fontMetrics().height() + 4);
  for (int i = 0; i < n; ++i) {
    const int row = i % rows, column = i / rows;
    buttons_[static_cast<std::size_t>(i)]->setGeometry(8 + column * columnWidth,
                                                       top + row * rowHeight + (rowHeight - buttonHeight) / 2,
                                                       columnWidth - 4, buttonHeight);
  }
}

}  // namespace rv
