// TFrmFindResults: "Products Found", the side bar at the right of the main
// window.  Its pages (review, required information, find results, notes,
// changes) show only while they hold something, and the bar hides with its
// last page.  Pinned it keeps its full width; unpinned the notes page
// shrinks to a 44-pixel strip until the pointer comes back.  What it asks
// of the main window (choosing a product, focusing a sheet control, where
// the pointer goes) goes through TSideBarHost.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/data/Products.h"
#include "platform/text/DateTime.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace rv {

class TChangeReportListBox;
class TDialogPrompts;
class TRVClientPrefs;
class TRVControlLinkList;
class TRVQuoteInfo;
class TRVFindTree;

// The main window's side of the bar; every answer has a harmless default.
class TSideBarHost {
public:
  virtual ~TSideBarHost() = default;
  // A product chosen in the review or the find tree.
  virtual void SelectProduct(const TRVProduct& product) { (void)product; }
  // A Required Info entry: the sheet page of that caption comes forward
  // and the entry's control takes the focus.
  virtual void FocusSheetField(const std::string& pageCaption, const std::string& fieldCaption) {
    (void)pageCaption;
    (void)fieldCaption;
  }
  // The global y of the toolbar's bottom and of the status tool button;
  // false when the window shows neither.
  virtual bool PointerBand(int& toolbarBottom, int& statusButtonY) {
    (void)toolbarBottom;
    (void)statusButtonY;
    return false;
  }
  // Where the focus goes back when the bar closes: the focused control of
  // the enabled sheet on screen, or the sheet itself; nullptr without one.
  virtual QWidget* SheetFocusControl() { return nullptr; }
  // The pointer came onto the bar: the window's product lists repaint.
  virtual void RefreshProductLists() {}
  // The find tree's pop-up: "Create Batch from Find Results" and "Add Find
  // Results to Current Batch".
  virtual void CreateBatchFromFind() {}
  virtual void AddFindToBatch() {}
};

class TFrmFindResults : public QWidget {
  Q_OBJECT
public:
  enum TPage : int { pgReview = 0, pgMissingInfo = 1, pgFind = 2, pgNotes = 3, pgChanges = 4 };
  static constexpr int kCollapsedWidth = 44;

  explicit TFrmFindResults(int sideBarWidth, QWidget* parent = nullptr);

  void SetHost(TSideBarHost* host) { host_ = host ? host : &defaultHost_; }
  // The preferences the pin reads and stores (PinSideBarOpen).
  void SetPrefs(TRVClientPrefs* prefs);
  void SetUnpinned(bool unpinned);
  bool Unpinned() const { return unpinned_; }
  // Re-evaluates which pages show, sizes the bar and shows or hides it.
  void UpdatePages();
  bool PageShown(int page) const;

  // "Cancel Review": the review page hides and its list empties.
  void CancelReview();
  // The main window's answers to "Reselect Products" and "Continue Output",
  // with the output kind that filled the review.
  std::function<void(int outputKind)> OnReselectProducts, OnContinueOutput;

  // "Continue Output": with products missing required information and
  // output for the buyer, the "Review Products" warning and nothing else;
  // otherwise OnContinueOutput and the review ends.
  void ContinueOutput();
  // The output under review goes to the buyer (the selection sets it with
  // the review list).
  bool OutputForBuyer = false;

  // The find tree's pop-up; its batch entry shows only while a batch is
  // active (the batch commands say so).
  QMenu* FindPopup() const { return findPopup_; }
  void SetAddToBatchVisible(bool visible);

  // The chosen products into the review tree, checked against the
  // database's current entries (the chosen ones themselves when none are
  // given); the tree shows those its review handler marks.
  void SetReviewProducts(const std::vector<TRVProduct>& products, int outputKind,
                         const std::vector<TRVProduct>* database = nullptr);
  // Page names, and entries "page|field caption".
  void SetMissingInfo(const std::vector<std::string>& entries);
  void SetFindResults(const std::vector<TRVProduct>& products, const std::vector<TRVProduct>* database = nullptr);
  // A find's several results: an unpinned bar first hides its find page,
  // so that the page shows anew and the bar comes forward with the pointer
  // on it, as for a bar that was not showing.
  void ShowFoundProducts(const std::vector<TRVProduct>& products, const std::vector<TRVProduct>* database);
  void SetNotes(const std::string& notes);
  std::string Notes() const;
  // The user changed the notes (not SetNotes): the product's notes field
  // follows the memo.
  std::function<void(const std::string& notes)> OnNotesChanged;

  // The server's time (request 1015); it raises when the server cannot
  // answer, and the local time stands in.
  std::function<TDateTime()> ServerTime;
  std::function<TDateTime()> LocalTime;
  std::string UserName;
  // "Add User Entry": the notes, a line with the user and the time, "->".
  void AddUserEntry();

  // "Delete Notes": after the user agrees the memo empties (marked
  // modified for the main window to commit).
  void DeleteNotes();
  // nullptr: the prompts that ask the user.
  void SetPrompts(TDialogPrompts* prompts) { prompts_ = prompts; }

  // The product on screen was edited: its change report entry follows its
  // fields (links) and the pages follow the list.
  void ShowProductChanges(const TRVQuoteInfo& sheet, const std::string& model, const std::string& dash,
                          const TRVControlLinkList& links);

  // Runs report while no other runs; -2 when one does.
  int RunChangeReport(const std::function<int()>& report);
  void SetChangeCount(int count);

  // Where the pointer goes so that an unpinned bar stays open: the bar's
  // middle, a third of the way from the toolbar down to the status button.
  bool PointerTarget(QPoint& target);
  QPoint LastPointerMove() const { return lastPointerMove_; }

  QTabWidget* Pages() const { return pages_; }
  TRVFindTree* ReviewTree() const { return reviewTree_; }
  TRVFindTree* FindTree() const { return findTree_; }
  QListWidget* MissingInfo() const { return missingList_; }
  QPushButton* BtnReviewContinue() const { return btnReviewContinue_; }
  QPushButton* BtnPin() const { return btnPin_; }
  // The Changes page's list: a run fills it through AddChange.
  TChangeReportListBox* ChangeList() const { return changeList_; }

protected:
  void enterEvent(QEnterEvent* event) override;

private:
  bool ShowTab(int page, bool show);
  bool OnNotesPage() const;
  void ApplyWidth();
  void FillTree(TRVFindTree* tree, const std::vector<TRVProduct>& products, const std::vector<TRVProduct>* database);
  void MissingInfoClicked(QListWidgetItem* item);
  void BuildFindPopup();
  void ReturnFocus();
  QWidget* ActivePageList() const;
  QWidget* MakePage(int page, const char* instructions, QWidget* body);

  int sideBarWidth_;
  bool unpinned_ = false;
  bool reportRunning_ = false;
  int outputKind_ = 4;
  int changeCount_ = 0;
  TSideBarHost defaultHost_;
  TSideBarHost* host_ = &defaultHost_;
  TRVClientPrefs* prefs_ = nullptr;
  TDialogPrompts* prompts_ = nullptr;
  QPoint lastPointerMove_;
  QPointer<QWidget> returnControl_;
  QMenu* findPopup_ = nullptr;
  QAction* addToBatch_ = nullptr;
  QTabWidget* pages_;
  QWidget* tabPages_[5] = {};
  QLabel* instructions_[5] = {};
  bool tabVisible_[5] = {};
  TRVFindTree *reviewTree_, *findTree_;
  QListWidget* missingList_;
  TChangeReportListBox* changeList_;
  QPlainTextEdit* memoNotes_;
  bool settingNotes_ = false;
  QLabel* lblReviewComplete_;
  QPushButton *btnReviewContinue_, *btnReviewReselect_, *btnReviewCancel_, *btnPin_;
};

}  // namespace rv
