// TRVNewsTree: the read-only, single-selection list of news titles.  Each
// row owns its article; the row under the mouse is drawn underlined in
// HiLiteColor behind a small round bullet, and the last row clicked with the
// left button is the clicked article the viewer opens.
#pragma once

#include <QColor>
#include <QTreeWidget>
#include <vector>

#include "client/NewsArticle.h"

namespace rv {

class TRVNewsTree : public QTreeWidget {
  Q_OBJECT
public:
  explicit TRVNewsTree(QWidget* parent = nullptr);

  QColor HiLiteColor = Qt::blue;

  // Replaces the rows by the articles, oldest first.
  void SetArticles(std::vector<TRVNews> articles);
  // Reads every article of the folder; one that cannot be read is left out.
  void LoadFolder(const std::string& newsDir);

  int Count() const { return topLevelItemCount(); }
  const TRVNews& Article(int row) const { return articles_.at(static_cast<std::size_t>(row)); }
  void RemoveArticle(int row);
  // The clicked row; -1 when none.
  int Clicked() const { return clicked_; }
  void SetClicked(int row) { clicked_ = row; }
  // The row under the mouse; -1 when none.
  int Hot() const { return hot_; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  std::vector<TRVNews> articles_;
  int clicked_ = -1;
  int hot_ = -1;
};

}  // namespace rv
