// TDlgNewsViewer: reads the articles of a news tree one at a time, with
// previous, next, delete and print.  The article is shown as rich text with
// no scripts and nothing loaded from outside the news folder; a link opens
// in the desktop's default program only for http, https and mailto, after
// the user confirms it.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <string>

#include "core/widgets/MessageDialog.h"

class QLabel;
class QPushButton;
class QTextBrowser;

namespace rv {

class TRVNewsTree;

class TDlgNewsViewer : public QDialog {
  Q_OBJECT
public:
  TDlgNewsViewer(TRVNewsTree& tree, std::string newsDir, QWidget* parent = nullptr);

  // Deletes the current article (the log-on form's work: the file and its
  // row); without it the row alone goes.
  std::function<void(int row)> OnDeleteArticle;
  // The message dialog and the desktop's opener; tests replace them.
  std::function<int(const TMessageDlgOptions&)> Message = [](const TMessageDlgOptions& o) {
    return CustomMessageDlg(o);
  };
  std::function<bool(const QUrl&)> OpenUrl;

  // Shows the tree's row (the clicked article when -1).
  void ShowArticle(int row = -1);
  void Previous();
  void Next();
  void DeleteArticle();
  void PrintArticle();
  // A link of the article: confirmed and opened, or refused.
  void LinkClicked(const QUrl& url);

  int Current() const { return current_; }
  QLabel* TitlePanel() const { return title_; }
  QTextBrowser* View() const { return view_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* PreviousButton() const { return previous_; }
  QPushButton* NextButton() const { return next_; }

private:
  TRVNewsTree& tree_;
  std::string newsDir_;
  int current_ = -1;
  QLabel* title_;
  QTextBrowser* view_;
  QPushButton* delete_;
  QPushButton* print_;
  QPushButton* previous_;
  QPushButton* next_;
};

// Whether a link may leave the client: http, https and mailto only.
bool IsOpenableNewsLink(const QUrl& url);

}  // namespace rv
