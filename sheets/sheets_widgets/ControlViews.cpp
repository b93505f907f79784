#include "sheets/sheets_widgets/ControlViews.h"

#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/URLLabelView.h"

namespace rv {

QWidget* MakeControlView(TComponent& control, QWidget* parent) {
  if (auto* edit = dynamic_cast<TRvcEdit*>(&control)) return new TRvcEditView(*edit, parent);
  if (auto* label = dynamic_cast<TNorvURLLabel*>(&control)) return new TNorvURLLabelView(*label, parent);
  return nullptr;
}

IRvcControlView* AsControlView(QWidget* widget) { return dynamic_cast<IRvcControlView*>(widget); }

}  // namespace rv
