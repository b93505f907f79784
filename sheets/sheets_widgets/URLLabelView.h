// TNorvURLLabelView: the URL label of a sheet page on screen, a windowed
// label whose caption, underline and cursor are read from the model (the
// model underlines and gives the hand for a URL).  A click goes to the
// model's Click(), which alone decides whether the address opens and hands
// it to the environment's opener; the wait cursor shows meanwhile and is
// taken down however the opening ends.
#pragma once

#include "core/widgets/WindowedLabel.h"
#include "sheets/sheets_widgets/ControlViews.h"

namespace rv {

class TNorvURLLabel;

class TNorvURLLabelView : public TNorvWindowedLabel, public IRvcControlView {
  Q_OBJECT
public:
  TNorvURLLabelView(TNorvURLLabel& model, QWidget* parent = nullptr);
  ~TNorvURLLabelView() override;

  TRvcControl& ControlModel() const override;
  void Refresh() override;

private:
  void Clicked();

  TNorvURLLabel& model_;
};

}  // namespace rv
