/*
 * Shows one article of a news tree at a time and keeps the tree's clicked row in step with it.
 * ShowArticle is the centre: the Previous, Next and Delete buttons work out a row and call it, and
 * it sets the title, the button states and the text. Clicked links do not navigate the view but go
 * to LinkClicked, which asks before handing the address to OpenUrl. The tree is held by reference
 * and has to outlive the dialog.
 */
#include "client/client_widgets/DlgNewsViewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "client/client_widgets/NewsTree.h"
#include "core/base/MessageMarkup.h"
#include "core/data/VersionInfo.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatSettings.h"

namespace rv {
namespace {

// Shows only what the article holds: nothing is fetched for it, so an
// article cannot reach out when it is read.
class TLocalTextBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  // Pictures and style sheets named in the article are requested here. Local files and relative
  // names load as usual; for other addresses an empty value is returned, so the text appears
  // without them.
  QVariant loadResource(int type, const QUrl& name) override {
    if (name.isLocalFile() || name.isRelative()) return QTextBrowser::loadResource(type, name);
    return {};
  }
};

// Captions and results are parallel: the button at index i returns the result at index i.
TMessageDlgOptions Options(std::string msg, std::vector<std::string> captions, std::vector<int> results,
                           std::uint8_t kind, std::string caption) {
  TMessageDlgOptions o;
  o.Msg = std::move(msg);
  o.Captions = std::move(captions);
  o.Results = std::move(results);
  o.Kind = kind;
  o.Caption = std::move(caption);
  return o;
}

}  // namespace

// An invalid address, one without a scheme, or a scheme such as "file" or "ftp" gives false.
bool IsOpenableNewsLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

TDlgNewsViewer::TDlgNewsViewer(TRVNewsTree& tree, std::string newsDir, QWidget* parent)
    : QDialog(parent), tree_(tree), newsDir_(std::move(newsDir)) {
  setWindowTitle(ToQString(RVVersionInfo().ProductTitle + " News"));
  resize(640, 480);
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  title_ = new QLabel(this);
  title_->setMargin(6);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  view_ = new TLocalTextBrowser(this);
  // With link opening off the browser still emits anchorClicked, which is how LinkClicked gets to
  // decide.
  view_->setOpenLinks(false);
  view_->setOpenExternalLinks(false);
  QFont serif("Times New Roman");
  view_->document()->setDefaultFont(serif);
  delete_ = new QPushButton("Delete Article", this);
  print_ = new QPushButton("Print Article", this);
  previous_ = new QPushButton("<<  Previous Article", this);
  next_ = new QPushButton("NextArticle  >>", this);
  auto* close = new QPushButton("Close", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {delete_, print_}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {previous_, next_, close}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  connect(delete_, &QPushButton::clicked, this, &TDlgNewsViewer::DeleteArticle);
  connect(print_, &QPushButton::clicked, this, &TDlgNewsViewer::PrintArticle);
  connect(previous_, &QPushButton::clicked, this, &TDlgNewsViewer::Previous);
  connect(next_, &QPushButton::clicked, this, &TDlgNewsViewer::Next);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(view_, &QTextBrowser::anchorClicked, this, &TDlgNewsViewer::LinkClicked);
}

void TDlgNewsViewer::ShowArticle(int row) {
  if (row < 0) row = tree_.Clicked();
  // With no clicked article or a row out of range, the article on display stays as it is.
  if (row < 0 || row >= tree_.Count()) return;
  // The row, title and buttons are set before the file is opened, so an article whose file is
  // missing can still be deleted or stepped past.
  current_ = row;
  tree_.SetClicked(row);
  const TRVNews& news = tree_.Article(row);
  title_->setText(ToQString(FormatDateTime(UserFormatSettings().ShortDateFormat, news.Date, UserFormatSettings()) +
                            ":  " + news.Title));
  delete_->setEnabled(!news.NoDelete);
  previous_->setEnabled(row > 0);
  next_->setEnabled(row + 1 < tree_.Count());
  // The folder and file name are joined as they are; no separator is added between them.
  const QString path = ToQString(newsDir_ + news.FileName);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    view_->clear();
    Message(Options("<fs9>Error! Could not find news article<fs9>" + EscapeMessageMarkup(newsDir_ + news.Title),
                    {"OK"}, {mrOk}, mkError, "Missing News Article"));
    return;
  }
  // Relative names in the article resolve against its own file. The base has to be in place before
  // setHtml, which may load such resources.
  view_->document()->setBaseUrl(QUrl::fromLocalFile(path));
  view_->setHtml(QString::fromUtf8(file.readAll()));
}

void TDlgNewsViewer::Previous() {
  if (current_ > 0) ShowArticle(current_ - 1);
}

void TDlgNewsViewer::Next() {
  if (current_ + 1 < tree_.Count()) ShowArticle(current_ + 1);
}

void TDlgNewsViewer::DeleteArticle() {
  // The method is public, so it checks NoDelete itself and does not rely on the disabled button.
  if (current_ < 0 || current_ >= tree_.Count() || tree_.Article(current_).NoDelete) return;
  const int row = current_;
  const int countBefore = tree_.Count();
  // The handler may leave the row in place, so the count before and after tells whether the
  // article went.
  if (OnDeleteArticle) OnDeleteArticle(row);
  else tree_.RemoveArticle(row);
  // The following article moved up into the row when the current one went.
  const int following = tree_.Count() < countBefore ? row : row + 1;
  // With five articles and row 2 deleted, four remain and row 2 now holds the former row 3. If the
  // count is still five, row 3 is shown instead. After deleting the last one, row 4 is no longer
  // below the count of four and the dialog closes.
  if (following < tree_.Count()) ShowArticle(following);
  else accept();
}

void TDlgNewsViewer::PrintArticle() {
  QPrinter printer;
  printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  printer.setFromTo(1, 9999);
  QPrintDialog dialog(&printer, this);
  // The document is printed, not the view, so the output is not limited to the part scrolled into
  // sight.
  if (dialog.exec() == QDialog::Accepted) view_->document()->print(&printer);
}

void TDlgNewsViewer::LinkClicked(const QUrl& url) {
  // The address comes from the article and goes into a message with markup, so it is escaped
  // first. This text is for display; OpenUrl gets the original address.
  const std::string shown = EscapeMessageMarkup(FromQString(url.toDisplayString()));
  if (!IsOpenableNewsLink(url)) {
    Message(Options("<Bfs9>This link cannot be opened:<fs8>" + shown, {"OK"}, {mrOk}, mkWarning, "Link Refused"));
    return;
  }
  if (Message(Options("<Bfs9>Open this link in your browser?<fs8>" + shown, {"Yes", "No"}, {mrYes, mrNo},
                      mkConfirmation, "Open Link")) == mrYes)
    OpenUrl(url);
}

}  // namespace rv
