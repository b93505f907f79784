// TDlgCompareProducts ("View Product Differences"): one conflicting product
// on its own sheet, filled with the local (briefcase) or the server's
// version while the other version serves as the controls' comparison
// values, so every differing field is marked.  "Use Local Version" and
// "Use Server Version" switch and record the choice; "Done Viewing" closes.
// The sheet stays loaded between products: consecutive products of one
// sheet fetch and load it once.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/WheelNotches.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataGrid.h"
#include "core/data/Products.h"

class QFrame;
class QLabel;
class QWheelEvent;

namespace rv {

class TRVForm;
class TRVFormView;
class TrvcPicture;

class TDlgCompareProducts : public QDialog {
  Q_OBJECT
public:
  explicit TDlgCompareProducts(QWidget* parent = nullptr);
  ~TDlgCompareProducts() override;

  // The newest copy of the sheet into FormsFolder (request 1042).
  std::function<void(const std::string& sheet)> FetchSheet;
  // The two versions of the product (request 1065).
  std::function<void(const std::string& table, const std::string& token, const TRVProduct& product,
                     TRVDataGrid& briefcaseGrid, TRVDataGrid& serverGrid, const std::vector<std::string>& pictureFields)>
      ViewItem;
  // Tells the user why the versions cannot be viewed (the message dialog by
  // default).
  std::function<void(const std::string& error)> ShowFailure;
  std::string FormsFolder;

  // The comparison's master data of each side, filled by the comparison.
  std::shared_ptr<TRVAddressList> LocalCompanies, LocalContacts, ServerCompanies, ServerContacts;
  TRVCategoryList LocalCategories, ServerCategories;
  void ClearLists();

  // Loads the two versions and shows the side keepLocal names; false (the
  // user told) when they cannot be loaded.
  bool PrepareView(const std::string& database, const std::string& token, bool keepLocal,
                   const std::string& serverText, const std::string& localText, const TRVProduct& entry);
  // After the window closes: the server keeps the local version.
  bool ShowingLocal = false;
  // Switches the sheet to a side; nothing happens when it is shown already
  // unless forced.
  void ShowSide(bool local, bool force = false);

  // 0 no quote status, 1 Locked, 2 Quoted.
  int LocalIcon() const { return localIcon_; }
  QLabel* LblLocalInfo() const { return lblLocalInfo_; }
  QLabel* LblServerInfo() const { return lblServerInfo_; }
  QFrame* PanelLocal() const { return panelLocal_; }
  QFrame* PanelServer() const { return panelServer_; }
  const std::string& LoadedSheet() const { return loadedSheet_; }
  TRVForm* Sheet() const { return sheet_.get(); }

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LoadSheet(const std::string& category);
  void PlaceInfo(QFrame* panel, QLabel* icon, QLabel* label, const std::string& text);
  void PlacePanels();
  // A picture the fill left empty takes the shown side's packed value.
  void LoadShownPicture(TrvcPicture& picture);
  // The wheel over the shown page moves it 25 pixels a notch.
  bool ScrollPage(QObject* watched, QWheelEvent* wheel);

  std::unique_ptr<TRVForm> sheet_;
  TRVFormView* view_ = nullptr;
  std::string loadedSheet_;
  TRVProduct product_;
  std::string database_, token_;
  TRVDataGrid localGrid_, serverGrid_;
  int localIcon_ = 0;
  TWheelNotches wheel_;
  QWidget* area_ = nullptr;  // the sheet's place below the panels
  QFrame *top_ = nullptr, *panelDone_ = nullptr, *panelLocal_ = nullptr, *panelServer_ = nullptr;
  QLabel *lblLocalInfo_ = nullptr, *lblServerInfo_ = nullptr, *bmpLocal_ = nullptr, *bmpServer_ = nullptr;
};

}  // namespace rv
