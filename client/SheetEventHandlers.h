// The main window's answers to its sheets' events: pictures stored and
// deleted through the port, the picture menu, master and alternate
// pictures, the address and category lists, the product pick list, the
// missing-data list, the clearing of common defaults, the debugger hook and
// the composite pictures.  What the window itself must do (show a menu, a
// list, the compositor, ask the debugger) goes through TSheetEventHost, so
// the handlers run without a display.  SheetEvents.def maps each event to
// its handler; BindSheetEvents assigns the rows of one sheet.
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "core/base/Guid.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "sheets/form/RVFormEvents.h"

namespace rv {

class TRVClientPort;
class TRVForm;
class TRVProductList;
class TrvcAddressGrid;
class TrvcPicture;
class TRvcControl;
class TRVInternalCalculator;
struct TClientMessage;

// The sheets a row of SheetEvents.def is bound on.
enum class TSheetEventSheets { Both, Master, Retailer, MasterFull };

struct TSheetEventRow {
  const char* Member;
  TSheetEventSheets Sheets;
  const char* Handler;
};
// The rows of SheetEvents.def, in order.
const std::vector<TSheetEventRow>& SheetEventRows();
// Whether the listener's member of that name is assigned (false for a name
// the table does not know).
bool SheetEventAssigned(const TRVFormEvents& events, const std::string& member);

// One picture offered to the compositor: a graphic, or a file to load.
struct TCompositeCandidate {
  QImage Graphic;
  std::string Name;
  std::string File;
};

class TSheetEventHost {
public:
  virtual ~TSheetEventHost() = default;
  virtual TRVClientPort& Port() = 0;
  // A process line of the user event log.
  virtual void LogProcess(const std::string& text) = 0;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  // The hourglass.
  virtual void SetBusy(bool busy) = 0;
  // "Show Pictures": whether it is checked, and checking it with its handler run.
  virtual bool PicturesShown() = 0;
  virtual void ShowAllPictures() = 0;
  // Opens the picture's context menu as a mouse click does.
  virtual void OpenPictureMenu(TrvcPicture& picture) = 0;
  // The side bar's missing-information list: page headings, empty
  // separator lines and "page|field" entries.
  virtual void ShowMissingData(const std::vector<std::string>& lines) = 0;
  // Whether the user's rights on the sheet allow editing it.
  virtual bool MayEditSheet(TRVForm& sheet) = 0;
  // While the debugger window is visible: runs the calculator under it
  // and sets handled.
  virtual void DebugBeforeExecute(TRVInternalCalculator& calculator, bool& handled) = 0;
  // Shows the compositor with the candidates all added; false when
  // cancelled, else result holds the composition rendered at MaxSize 2000.
  virtual bool RunCompositor(const std::vector<TCompositeCandidate>& candidates, QImage& result) = 0;
  // The master product list of the product tree.
  virtual const TRVProductList& MasterProducts() = 0;
};

// The lines of the missing-data list for the sheet (nothing while it is
// disabled): a heading per page, an empty line before every heading but
// the first, each entry once.
std::vector<std::string> MissingDataLines(const TRVForm& sheet);

class TSheetEventHandlers {
public:
  static constexpr int kCompositeMaxSize = 2000;

  explicit TSheetEventHandlers(TSheetEventHost& host);

  // Assigns the rows for that sheet; the link list's enable notification
  // detaches and re-attaches the missing-data handler.
  void Bind(TRVForm& sheet, bool master, bool fullEdition);

  // The window's lists of the current database (a database change empties them).
  TAddressListPtr Companies() const { return companies_; }
  TAddressListPtr Contacts() const { return contacts_; }
  TRVCategoryList& Categories() { return categories_; }
  void ClearLists();
  // Request 1044 into the two lists; the port's result.
  int RefreshAddressLists();

  // ---- the handlers (the bound sheet first, then the event's arguments) ----
  void DoBeforeExecute(TRVForm& sheet, TRVInternalCalculator& calculator, bool& handled);
  void DoPictureChanged(TRVForm& sheet, TrvcPicture& picture, int value);
  void DoPictureDelete(TRVForm& sheet, TRVForm& sender, TrvcPicture& picture);
  void DoShowPictureMenu(TRVForm& sheet, TRVForm& sender, TrvcPicture& picture);
  void DoSetCommonDefault(TRVForm& sheet, TPersistent* sender, const std::string& dataName, int position,
                          const std::string& value);
  void ShowMissingData(TRVForm& sheet, TRVForm& sender);
  void DoGetAddressData(TRVForm& sheet, TRVForm& sender, TAddressListPtr& companies, TAddressListPtr& contacts);
  void DoUpdateAddress(TRVForm& sheet, TrvcAddressGrid& grid, TRVAddressInfo& address);
  void DoDeleteAddress(TRVForm& sheet, TrvcAddressGrid& grid, const TRVAddressInfo& address);
  void DoGetCategories(TRVForm& sheet, TRVForm& sender, TRVCategoryList*& categories);
  void DoUpdateCategory(TRVForm& sheet, TRVForm& sender, TGUID& id, const std::string& name, int status);
  void DoGetProductList(TRVForm& sheet, TRvcControl& control, int kind);
  void DoNeedPicture(TRVForm& sheet, TRVForm& sender, TrvcPicture& picture);
  void DoEnumMasterPictures(TRVForm& sheet, TRVForm& sender, std::vector<std::string>& names);
  void DoSelectAltPicture(TRVForm& sheet, TRVForm& sender, TrvcPicture& picture, int number);
  void CompositeFromPicture(TRVForm& sheet, TrvcPicture& picture, int kind);
  void CompositeFromSheetPictures(TRVForm& sheet, TrvcPicture& picture, int kind);
  void CompositeFromAssortmentPictures(TRVForm& sheet, TrvcPicture& picture, int kind);

  // Detaches the sheet's missing-data handler; the sheet.
  TRVForm* ClearActiveSheetMissingInfoHandler(TRVForm& sheet);
  void SetActiveSheetMissingInfoHandler(TRVForm& sheet);

private:
  struct TBusy;
  void Compose(TrvcPicture& target, const std::vector<TCompositeCandidate>& candidates);
  std::vector<TCompositeCandidate> AssortmentCandidates(TRVForm& sheet);

  TSheetEventHost& host_;
  TAddressListPtr companies_ = std::make_shared<TRVAddressList>();
  TAddressListPtr contacts_ = std::make_shared<TRVAddressList>();
  TRVCategoryList categories_;
  // The master sheet bound, compared only (a product fetched for it reads
  // the master tables).
  const TRVForm* master_ = nullptr;
};

}  // namespace rv
