/*
 * Lists the server's change reports and shows the chosen one as a summary, a tooltip and a tree.
 * Open connects the report administrator's progress and status callbacks to the strip and then
 * fills the list; a later choice there runs ReportChanged, which opens the report through the desk
 * and replaces summary and tree. The last file opened is remembered by the desk's work object, not
 * by the page, which goes back to it after a failure. Where the page moves the selection itself,
 * it blocks the list's signals so that no report is opened.
 */
#include "admin/admin_widgets/ChangesViewerPage.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "admin/admin_widgets/ChangeProgressPanel.h"
#include "admin/admin_widgets/ChangeReportDesk.h"
#include "admin/admin_widgets/AdminTreeImages.h"
#include "admin/admin_widgets/ChangeTreeView.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"

namespace rv {

namespace {

// Items display a formatted name; this role holds the raw report name, which is used for finding
// and opening.
constexpr int kFileRole = Qt::UserRole + 1;

// The summary's images as data the label can show without a document of
// its own.
std::string SummaryImageSource(int image) {
  const QList<QIcon>& images = AdminTreeImageList();
  // An image number outside the list yields an empty source instead of a bad access.
  if (image < 0 || image >= images.size()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  images[image].pixmap(16, 16).save(&buffer, "PNG");
  return "data:image/png;base64," + png.toBase64().toStdString();
}

}  // namespace

QString ChangeSummaryRichText(const std::string& markup) {
  return ToQString(ChangeMarkupToRichText(markup, &SummaryImageSource));
}

void TChangeReportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString text = item.text;
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  painter->save();
  // drawText uses the painter's pen, so the colour for a selected item has to be chosen here; the
  // style was given no text to draw.
  painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
  painter->restore();
}

TChangesViewerPage::TChangesViewerPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::Changes, parent) {
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(4, 4, 4, 0);
  reports_ = new QComboBox(Body());
  reports_->setObjectName("cbChangeReports");
  reports_->setItemDelegate(new TChangeReportItemDelegate(reports_));
  layout->addWidget(reports_);
  summary_ = new QLabel(Body());
  summary_->setObjectName("lblChangeSummary");
  summary_->setTextFormat(Qt::RichText);
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  tree_ = new TChangeTreeView(Body());
  layout->addWidget(tree_, 1);
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(0, 2, 0, 2);
  progress_ = new TChangeProgressPanel(Body());
  status_ = new QLabel("Select Report", Body());
  status_->setObjectName("sbChangesText");
  strip->addWidget(progress_);
  strip->addWidget(status_, 1);
  layout->addLayout(strip);
  // ReportChanged uses the summary, tree and status widgets, so the connection is made after they
  // exist.
  connect(reports_, &QComboBox::currentIndexChanged, this, [this] { ReportChanged(); });
}

TChangeReportDesk& TChangesViewerPage::Desk() const { return TChangeReportDesk::Of(Window()); }

void TChangesViewerPage::Open(const TAdminRoute& route) {
  TAdminPageBase::Open(route);
  TChangeReportAdministrator& admin = Desk().Work().Admin;
  // Both callbacks are in place before ShowChangesViewer, so work started from there on reports to
  // this page's strip.
  admin.OnProgress = [this](int percent, bool&) { ChangeReportProgress(percent); };
  admin.OnStatus = [this](const std::string& text) { SetStatus(text); };
  ShowChangesViewer();
}

void TChangesViewerPage::SetStatus(const std::string& text) {
  status_->setText(ToQString(text));
  // repaint draws at once, so the text appears even if the work that follows keeps the event loop
  // from running.
  status_->repaint();
}

void TChangesViewerPage::ChangeReportProgress(int percent) {
  progress_->SetPercent(percent);
  // Lets the window redraw the bar while the report is still being built.
  QApplication::processEvents();
}

void TChangesViewerPage::ShowChangesViewer() {
  TChangeReportDesk& desk = Desk();
  desk.LoadPrefs();
  const std::vector<std::string> names = desk.Work().ReportNames(Window().Port());
  {
    // The first item added to an empty combo box becomes the current one, which would open a
    // report. Signals stay blocked until the index is back at -1.
    const QSignalBlocker quiet(reports_);
    reports_->clear();
    for (const std::string& name : names) {
      reports_->addItem(ToQString(FormatChangeReportName(name)));
      reports_->setItemData(reports_->count() - 1, ToQString(name), kFileRole);
    }
    reports_->setCurrentIndex(-1);
  }
  if (names.empty()) {
    TMessageDlgOptions options;
    options.Msg = EscapeMarkupText(kNoChangeReports);
    options.Kind = mkWarning;
    desk.Prompts().Message(options);
  } else if (const int last = reports_->findData(ToQString(desk.Work().LastFile()), kFileRole);
             !desk.Work().LastFile().empty() && last >= 0) {
    // Only the selection is restored. ReportChanged does not run, so the summary and tree stay as
    // they are and nothing is fetched.
    const QSignalBlocker quiet(reports_);
    reports_->setCurrentIndex(last);
  } else {
    // The index is already -1, so no signal would come; the direct call puts up "Select a report."
    // and hides the tree.
    ReportChanged();
  }
  desk.UpdateMenu();
  Body()->setEnabled(true);
}

void TChangesViewerPage::SelectListed(const std::string& file) {
  const QSignalBlocker quiet(reports_);
  // findData returns -1 for a file that is not listed, which clears the selection just as an empty
  // name does.
  reports_->setCurrentIndex(file.empty() ? -1 : reports_->findData(ToQString(file), kFileRole));
}

void TChangesViewerPage::ReportChanged() {
  TWaitCursor wait;
  if (reports_->currentIndex() < 0) {
    summary_->setText("Select a report.");
    summary_->setToolTip({});
    tree_->hide();
    return;
  }
  TChangeReportDesk& desk = Desk();
  const std::string file = FromQString(reports_->currentData(kFileRole).toString());
  // Taken before the status is overwritten, so that keepView can put the earlier text back.
  const std::string shown = FromQString(status_->text());
  SetStatus("Creating Report...");
  QApplication::processEvents();
  TOpenedChangeReport opened;
  // A report that fails leaves the view on the one it showed.
  const auto keepView = [&] {
    SelectListed(desk.Work().LastFile());
    SetStatus(shown);
  };
  try {
    opened = desk.Work().OpenReport(Window().Port(), file);
  } catch (const EChangeReportFileError& e) {
    // This kind of error is explained to the user here and goes no further.
    keepView();
    desk.Prompts().ShowError(this, e.what());
    return;
  } catch (...) {
    // Any other exception travels on to the caller, but only after the selection and status are
    // put back.
    keepView();
    throw;
  }
  // The summary and tree change only after OpenReport has returned, which is why a failure leaves
  // the earlier report on display.
  summary_->setText(ChangeSummaryRichText(opened.Summary.Header));
  summary_->setToolTip(ChangeSummaryRichText(opened.Summary.Body));
  tree_->SetTree(std::move(opened.Tree));
  tree_->show();
  SetStatus("Report Created: " + std::to_string(opened.Changes) + " changes");
  desk.UpdateMenu();
}

}  // namespace rv
