// The rights page: one account's sheet rights on one database, with the
// database's "Enabled" box, in view mode until Edit.  Save writes the grid
// back into the definition by the save rule and sends it; Cancel reloads
// the page from the server.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "engine/users/UserDefs.h"

class QCheckBox;
class QPushButton;

namespace rv {

class IUserAccountsPort;
class TNorvGradientLabel;
class TRightsGrid;

class TRightsPage : public QWidget {
  Q_OBJECT
public:
  explicit TRightsPage(IUserAccountsPort& port, QWidget* parent = nullptr);

  // Called after a Save with the database's access (the node's image).
  std::function<void(bool enabled)> OnSaved;

  // Loads the account's definition and the sheet list afresh; view mode.
  void ShowRights(const std::string& account, const std::string& database);
  bool Editing() const { return editing_; }

  TNorvGradientLabel* Title() const { return title_; }
  QCheckBox* EnabledBox() const { return enabled_; }
  TRightsGrid* Grid() const { return grid_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* CancelButton() const { return cancel_; }

private:
  void EditClicked();
  void CancelClicked();
  void Save();
  void SetEditing(bool editing);

  IUserAccountsPort& port_;
  TRVUserDef def_;
  std::string account_, database_;
  bool editing_ = false;
  TNorvGradientLabel* title_;
  QCheckBox* enabled_;
  TRightsGrid* grid_;
  QPushButton* edit_;
  QPushButton* cancel_;
};

}  // namespace rv
