// TFrmFindResults: "Products Found", the side bar at the right of the main
// window.  Its pages (review, required information, find results, notes,
// changes) show only while they hold something, and the bar hides with its
// last page.  Pinned it keeps its full width; unpinned the notes page
// shrinks to a 44-pixel strip until the pointer comes back.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/data/Products.h"
#include "platform/text/DateTime.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace rv {

class TChangeReportListBox;

class TFrmFindResults : public QWidget {
  Q_OBJECT
public:
  enum TPage : int { pgReview = 0, pgMissingInfo = 1, pgFind = 2, pgNotes = 3, pgChanges = 4 };
  static constexpr int kCollapsedWidth = 44;

  explicit TFrmFindResults(int sideBarWidth, QWidget* parent = nullptr);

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

  void SetReviewProducts(const std::vector<TRVProduct>& products, int outputKind);
  void SetMissingInfo(const std::vector<std::string>& entries);
  void SetFindResults(const std::vector<TRVProduct>& products);
  void SetNotes(const std::string& notes);
  std::string Notes() const;

  // The server's time (request 1015); it raises when the server cannot
  // answer, and the local time stands in.
  std::function<TDateTime()> ServerTime;
  std::function<TDateTime()> LocalTime;
  std::string UserName;
  // "Add User Entry": the notes, a line with the user and the time, "->".
  void AddUserEntry();

  // Runs report while no other runs; -2 when one does.
  int RunChangeReport(const std::function<int()>& report);
  void SetChangeCount(int count);

  QTabWidget* Pages() const { return pages_; }
  QPushButton* BtnReviewContinue() const { return btnReviewContinue_; }
  QPushButton* BtnPin() const { return btnPin_; }
  // The Changes page's list: a run fills it through AddChange.
  TChangeReportListBox* ChangeList() const { return changeList_; }

private:
  bool ShowTab(int page, bool show);
  QWidget* MakePage(int page, const char* instructions, QWidget* body);

  int sideBarWidth_;
  bool unpinned_ = false;
  bool reportRunning_ = false;
  int outputKind_ = 4;
  int changeCount_ = 0;
  QTabWidget* pages_;
  QWidget* tabPages_[5] = {};
  bool tabVisible_[5] = {};
  QListWidget *reviewList_, *missingList_, *findList_;
  TChangeReportListBox* changeList_;
  QPlainTextEdit* memoNotes_;
  QLabel* lblReviewComplete_;
  QPushButton *btnReviewContinue_, *btnPin_;
};

}  // namespace rv
