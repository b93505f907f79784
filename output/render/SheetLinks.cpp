/*
 * Walks the pages in order and passes the links of each control to a callback, choosing by the
 * control's type which links it has. Finding a field is the same walk with a callback that
 * remembers the first match. The links are handed out by reference, so a callback can change the
 * sheet.
 */
#include "output/render/SheetLinks.h"

#include "platform/text/AsciiCase.h"
#include "sheets/RVAddressControls.h"
#include "sheets/RVControlInterfaces.h"
#include "sheets/RVForm.h"
#include "sheets/RVLinkedGrid.h"
#include "sheets/RVPictureHolder.h"

namespace rv {

namespace {

void ControlLinks(TComponent& c, const std::function<void(TRVLink&)>& f) {
  if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) {
    // Runs before the cell links are fetched, as in RenderGridData. Cells without a link are
    // skipped.
    grid->PrepareColumns();
    for (int col = 0; col < grid->ColCount(); ++col)
      for (int row = 0; row < grid->NumRows(); ++row)
        if (TRVLink* link = grid->GetCellLink(col, row)) f(*link);
  } else if (auto* address = dynamic_cast<TrvcAddressGrid*>(&c)) {
    f(address->CompanyLink());
    f(address->ContactLink());
  } else if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) {
    f(picture->RVLink());
  } else if (auto* control = dynamic_cast<IRvcControlInterface*>(&c)) {
    if (TRVLink* link = control->GetLink(0, 0)) f(*link);
  }
}

}  // namespace

void ForEachSheetLink(const TRVForm& sheet, const std::function<void(TRVLink&)>& f) {
  for (int p = 0; p < sheet.PageCount(); ++p) {
    const TRVPage& page = sheet.GetPage(p);
    // Only the page's own controls: a grid's column editors are no fields.
    for (int i = 0; i < page.RVControlCount(); ++i) ControlLinks(*page.GetRVControl(i), f);
  }
}

TRVLink* FindSheetField(const TRVForm& sheet, const std::string& name) {
  TRVLink* found = nullptr;
  ForEachSheetLink(sheet, [&](TRVLink& link) {
    // The walk cannot be stopped early, so the test on found keeps later matches from replacing
    // the first.
    if (!found && link.DataPosition() == 0 && SameText(link.DataName(), name)) found = &link;
  });
  return found;
}

}  // namespace rv
