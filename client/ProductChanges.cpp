/*
 * Recalculates one listed product's groups from the current links, then removes, keeps or rewrites
 * its entry; a sheet or product not in the report is left alone and answers false.
 */
#include "client/ProductChanges.h"

#include "platform/text/AsciiCase.h"

namespace rv {

bool UpdateProductChange(TChangeReportResults& results, const TRVQuoteInfo& sheet, const std::string& model,
                         const std::string& dash, const TRVControlLinkList& links) {
  TChangeReportSheet* listed = results.FindSheet(sheet);
  if (!listed) return false;
  TChangeReportChange* change = listed->FindChange(model, dash);
  if (!change) return false;
  const std::string groups = listed->GroupList.GetSheetGroups(links);
  if (groups.empty()) {
    listed->DeleteChange(model, dash);
    if (listed->Count() == 0) results.DeleteSheet(sheet);
    return true;
  }
  // Compared as the change keeps them: each group once, lower case.
  TChangeReportChange now = *change;
  now.SetGroupsText(groups);
  // Comparing through a copy leaves the listed entry and its view untouched when nothing differs.
  if (SameText(now.GetGroupsText(), change->GetGroupsText())) return false;
  change->SetGroupsText(groups);
  listed->RefreshView();
  return true;
}

}  // namespace rv
