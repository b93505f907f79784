/*
 * Picks the view class for a control by trying dynamic_cast on one kind after another, and finds
 * the view interface of a widget the same way. The first match wins, so a derived kind has to be
 * tested before its base.
 */
#include "sheets/sheets_widgets/ControlViews.h"

#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/sheets_widgets/AddressViews.h"
#include "sheets/sheets_widgets/RvcDrawView.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/RvcGridView.h"
#include "sheets/sheets_widgets/RvcPictureView.h"
#include "sheets/sheets_widgets/URLLabelView.h"

namespace rv {

QWidget* MakeControlView(TComponent& control, QWidget* parent) {
  if (auto* edit = dynamic_cast<TRvcEdit*>(&control)) return new TRvcEditView(*edit, parent);
  if (auto* grid = dynamic_cast<TrvcGrid*>(&control)) return new TrvcGridView(*grid, parent);
  // The label is itself a TrvcAddressGrid; tested after the grid, it would get the grid's view.
  if (auto* label = dynamic_cast<TrvcEnterpriseAddressLabel*>(&control)) return new TrvcAddressLabelView(*label, parent);
  if (auto* address = dynamic_cast<TrvcAddressGrid*>(&control)) return new TrvcAddressGridView(*address, parent);
  if (auto* mark = dynamic_cast<TRvcDraw*>(&control)) return new TRvcDrawView(*mark, parent);
  if (auto* picture = dynamic_cast<TrvcPicture*>(&control)) return new TrvcPictureView(*picture, parent);
  if (auto* label = dynamic_cast<TNorvURLLabel*>(&control)) return new TNorvURLLabelView(*label, parent);
  return nullptr;
}

// A cast across to an interface unrelated to QWidget, so it needs the run-time type; a null widget
// gives nullptr.
IRvcControlView* AsControlView(QWidget* widget) { return dynamic_cast<IRvcControlView*>(widget); }

}  // namespace rv
