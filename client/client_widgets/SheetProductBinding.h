// The product tree's choices carried to the sheet on screen: the chosen
// product is loaded into the master sheet (after the edits of the one it
// leaves were posted without asking), the status bar shows its quote
// status, and an edit of a product that another user deleted is reported.
// The loading and saving themselves are TProductSheetWork's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ProductSheetWork.h"

namespace rv {

class TClientMainWindow;
class TRVForm;
class TRVUserDef;
struct TRVProduct;

class TSheetProductBinding {
public:
  // master: the master sheet the window's session holds (nullptr before
  // one is loaded).
  TSheetProductBinding(TClientMainWindow& window, TRVUserDef& user, std::function<TRVForm*()> master);

  // The product tree's select event.
  void SelectProduct(const std::shared_ptr<TRVProduct>& product, bool forceReload);
  // Posts the edits of the product on screen; newProduct marks one the
  // engine creates.
  void PostEdits(bool newProduct = false);
  // statusDate above 0 is shown in place of the sheet's last revision.
  void ShowFormStatus(TRVForm* sheet, double statusDate = 0);

  TProductSheetWork& Work() { return work_; }

private:
  int MasterRights() const;
  bool MayEditShownSheet() const;
  void ClearSheet(TRVForm& sheet);

  TClientMainWindow& window_;
  TRVUserDef& user_;
  std::function<TRVForm*()> master_;
  TProductSheetWork work_;
};

}  // namespace rv
