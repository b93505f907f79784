// Preparing a loaded sheet: its controls registered (their links merged
// into the sheet's link lists, their notifications pointed at the sheet),
// the standard fields it lacks added, the calc blocks compiled and each
// control made ready for filling.  The work behind TRVForm's
// PrepareAfterLoad and RegisterControls, which hand it here; it reaches
// into the sheet's own state (a friend of TRVForm) and keeps none of its
// own: one is made for each preparation.  What it points the controls'
// notifications at is the sheet itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/Colors.h"

namespace rv {

class TComponent;
class TRVForm;
class TRVLink;
class TRVPage;
class TRvcDraw;
class TRvcEdit;
class TrvcAddressGrid;
class TrvcGrid;
class TrvcPicture;

class TRVFormPreparation {
public:
  explicit TRVFormPreparation(TRVForm& form) : form_(form) {}

  void PrepareAfterLoad(bool withGraphics, bool scaleToScreen);
  void RegisterControls();
  // Raises when two links of one name name different tables: checked on
  // what a load read before the sheet takes it over.
  static void CheckLinkNames(const std::vector<const std::vector<std::unique_ptr<TRVPage>>*>& pageLists);

private:
  void RegisterEdit(TRvcEdit& edit, int page, std::vector<TComponent*>& doomed);
  void RegisterDraw(TRvcDraw& draw, int page, std::vector<TComponent*>& doomed);
  void RegisterPicture(TrvcPicture& picture, int page);
  void RegisterGrid(TrvcGrid& grid, int page);
  void RegisterAddressGrid(TrvcAddressGrid& grid, int page);
  void AddLink(TRVLink& link, int page, TComponent* control);
  void AddMissingStdLinks();
  void ListTableNames();
  void PrepareCalculator();
  void PrepareControl(TComponent& component, bool scale);
  void PrepareRateSections(TComponent& control);
  TColor DirectionColor(const std::string& calcProc, TColor current) const;

  TRVForm& form_;
};

}  // namespace rv
