// A group of radio buttons laid out in columns over the group's area, as
// radio groups of forms show them: the radio dialog of scripts and the
// radio groups of parameter pages.
#pragma once

#include <QGroupBox>
#include <string>
#include <vector>

class QRadioButton;

namespace rv {

class TRadioGroupView : public QGroupBox {
  Q_OBJECT
public:
  explicit TRadioGroupView(QWidget* parent = nullptr);

  void SetItems(const std::vector<std::string>& items, int columns = 1);
  // -1 when no item is selected.
  int ItemIndex() const;
  // An index outside the items selects none.
  void SetItemIndex(int index);
  const std::vector<QRadioButton*>& Buttons() const { return buttons_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayoutItems();

  std::vector<QRadioButton*> buttons_;
  int columns_ = 1;
};

}  // namespace rv
