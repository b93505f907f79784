// The view of each kind of sheet control, and what the page and the sheet
// ask of every such view.  A view shows its model and feeds it the user's
// input; the model decides, and the view reads its state back.
#pragma once

#include <QWidget>

namespace rv {

class TComponent;
class TRvcControl;

class IRvcControlView {
public:
  virtual ~IRvcControlView() = default;
  virtual TRvcControl& ControlModel() const = 0;
  // Reads everything shown from the model again (the sheet's switches and
  // a script's property changes send no notice of their own).
  virtual void Refresh() = 0;
};

// The view of a control, a child of parent; nullptr for the kinds that
// have no view yet.
QWidget* MakeControlView(TComponent& control, QWidget* parent);

// The control view that widget is, or nullptr.
IRvcControlView* AsControlView(QWidget* widget);

}  // namespace rv
