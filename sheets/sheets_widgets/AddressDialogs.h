// The address pick list and the address editor of the sheet's address
// controls.  TRVAddressDlg is a frameless stay-on-top window over
// TRVAddressDialogModel: the blank entry and the addresses that fit, a
// click menu to use, edit or delete one, a button to add one, and hover
// cards beside the list.  TRVEditAddressDlg is the modal editor over
// TRVEditAddressModel: one labelled edit per field, the required ones red
// while empty, the GLN checked.  Every question goes through the sheet's
// prompt service; a card shows address values as text only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/SheetEnvironment.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace rv {

class TAddressListBox;

class TRVEditAddressDlg : public QDialog {
  Q_OBJECT
public:
  explicit TRVEditAddressDlg(const SheetEnvironment& env, QWidget* parent = nullptr);

  // Builds the edits for the address; Run shows the dialog modally.  True
  // when the user confirmed: the edited record is then Model().Address().
  bool ShowFor(const TRVAddressInfo& address, const std::string& verb);
  // Runs the dialog modally (exec unless set; tests answer through it).
  std::function<int(TRVEditAddressDlg&)> RunModal;

  TRVEditAddressModel& Model() { return model_; }
  QLineEdit& Edit(int index) const { return *edits_.at(static_cast<std::size_t>(index)); }
  int EditCount() const { return static_cast<int>(edits_.size()); }
  bool IsShownRed(int index) const;
  QPushButton& OKButton() const { return *okBtn_; }

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  void EditChanged(int index);
  void ShowRequired(int index);
  // The GLN check of an edit; false (and the user told why) when it fails.
  bool CheckGLNEdit(int index);
  void Tell(const std::string& message) const;

  const SheetEnvironment& env_;
  TRVEditAddressModel model_;
  std::vector<QLabel*> labels_;
  std::vector<QLineEdit*> edits_;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool nameFollows_ = false;
  bool setting_ = false;
};

class TRVAddressDlg : public QWidget {
  Q_OBJECT
public:
  static constexpr int kWidth = 276;
  static constexpr int kHeight = 255;
  static constexpr int kItemHeight = 13;

  explicit TRVAddressDlg(const SheetEnvironment& env, QWidget* parent = nullptr);
  ~TRVAddressDlg() override;

  // Fills the list and shows the pop-up with its top left corner at the
  // screen point; cards open on the right when hoverOnRight.
  void ShowFor(const QPoint& at, const TRVAddressList& list, bool allowEdit, TRVAddressKind kind, bool hoverOnRight,
               const TGUID& parentID, const TGUID& currentID);
  TRVAddressDialogModel& Model() { return model_; }
  // The list's top within the pop-up (the grid places the pop-up by it).
  int ListTop() const;

  std::function<void(const TRVAddressInfo&)> OnAddressChosen, OnAddressDeleted;
  // The record may come back with the ID its store gave a new one.
  std::function<void(TRVAddressInfo&)> OnAddressEdited;
  // Edits a record (verb "Edit" or "New"); true when confirmed.  The
  // editor dialog unless set.
  std::function<bool(TRVAddressInfo& address, const std::string& verb)> OnEditAddress;
  // Shows the click menu and answers the object name of the item chosen.
  std::function<std::string(QMenu& menu, const QPoint& screenPoint)> OnExecMenu;
  // The screen's area (the primary screen's unless set).
  std::function<QRect()> ScreenArea;

  // What the user does, as the list and the button hand it over.
  void ItemReleased(int index, bool shift, const QPoint& screenPoint);
  void ItemHovered(int index);
  void UseSelected();
  void EditSelected();
  void DeleteSelected();
  void AddNew();

  QWidget& ListBox() const;
  QPushButton& AddButton() const { return *addBtn_; }
  QLabel& HoverCard() const { return *card_; }
  // The list's item at a point of the list box; -1 for none.
  int ItemAt(const QPoint& point) const;

protected:
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void Refill();
  void HideCard();
  void ShowCard(int index);

  const SheetEnvironment& env_;
  TRVAddressDialogModel model_;
  TAddressListBox* list_ = nullptr;
  QPushButton* addBtn_ = nullptr;
  QLabel* card_ = nullptr;
  bool hoverOnRight_ = true;
  int hovered_ = -1;
};

}  // namespace rv
