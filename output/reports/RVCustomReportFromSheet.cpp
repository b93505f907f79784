/*
 * Rebuilds a custom report from an open quote sheet by walking the pages and their controls in tab
 * order and adding a column for each usable field not yet taken. The report keeps pointers to the
 * form and to the controls' links, so both must outlive its use of them.
 */
#include "output/reports/RVCustomReportFromSheet.h"

#include <algorithm>
#include <vector>

#include "output/reports/RVCustomReports.h"
#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLink.h"
#include "sheets/form/RVPage.h"

namespace rv {

namespace {

// How a field of that type is aligned; false keeps the column's own.
bool AlignmentOf(TRVDataType type, TAlignment& alignment) {
  switch (type) {
    case dtUnknown:
    case dtString:
    case dtMemo:
    case dtXML: alignment = taLeftJustify; return true;
    case dtBoolean:
    case dtDateTime: alignment = taCenter; return true;
    case dtInteger:
    case dtFloat:
    case dtCurrency:
    case dtAutoInc:
    case dtInt64: alignment = taRightJustify; return true;
    case dtPicture:
    case dtGUID:
    case dtBlob: break;
  }
  return false;
}

// The page's controls in tab order (controls of equal order in page order).
std::vector<TComponent*> InTabOrder(const TRVPage& page) {
  std::vector<TComponent*> controls;
  page.ForEachControl([&controls](TComponent& c) { controls.push_back(&c); });
  auto order = [](const TComponent* c) {
    const auto* control = dynamic_cast<const TRvcControl*>(c);
    // A component that is no TRvcControl counts as -1 and so comes before controls with tab order
    // 0 or more.
    return control ? control->TabOrder : -1;
  };
  std::stable_sort(controls.begin(), controls.end(),
                   [&order](const TComponent* a, const TComponent* b) { return order(a) < order(b); });
  return controls;
}

}  // namespace

void FillCustomReportFromSheet(TRVForm& form, const std::string& sheetFile, TRVCustomReport& report) {
  report.Clear();
  report.Title = form.QuoteInfo().GetCaption() + " Custom Report";
  report.SheetFile = sheetFile;
  report.Form = &form;
  // Added before the pages are walked, so a control showing one of these two fields finds it taken
  // and gives it no link.
  report.AddColumn("ModelNumber", "");
  report.AddColumn("DashCode", "");
  for (int p = 0; p < form.PageCount(); ++p)
    for (TComponent* component : InTabOrder(form.GetPage(p))) {
      IRvcControlInterface* control = GetRvcControlInterface(component);
      TRVLink* link = control ? control->GetLink(0, 0) : nullptr;
      if (!link) continue;
      const std::string& field = link->DataName();
      // AddColumn raises on a bad or repeated name, so both are sorted out here.
      if (!IsCustomReportFieldName(field) || report.IndexOfField(field) >= 0) continue;
      TRVCustomReportColumn& column = report.AddColumn(field, "@");
      column.Link = link;
      // For types such as dtBlob the answer is false and the column keeps the alignment it was
      // created with.
      AlignmentOf(link->DataType(), column.Alignment);
    }
}

}  // namespace rv
