// Report output on screen; see ReportOutputDialogs.h.
#include "output/output_widgets/ReportOutputDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// The suffix of a name filter such as "Excel Files (*.xlsx)", or "" for
// one that stands for every file.
QString FilterSuffix(const QString& filter) {
  // In "Excel Files (*.xlsx)" the opening bracket is at 12 and the closing one at 19, so mid(15,
  // 4) gives "xlsx".
  const int open = filter.lastIndexOf(QStringLiteral("(*."));
  const int close = filter.indexOf(QLatin1Char(')'), open);
  if (open < 0 || close < 0) return {};
  const QString suffix = filter.mid(open + 3, close - open - 3);
  // A star, as in "(*.*)", or a space, as in "(*.xls *.xlsx)", names no single suffix, so the
  // answer is empty.
  return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char(' ')) ? QString() : suffix;
}

}  // namespace

QStringList SaveDialogFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList out;
  // Parts come in pairs of name and patterns; a last name without patterns is dropped, and an
  // empty filter, being a single part, gives an empty list.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString name = parts[i];
    // The name carries its patterns already ("Excel Files (*.xlsx)"); Qt
    // reads them from the brackets.
    if (!name.contains(QLatin1Char('('))) name += QStringLiteral(" (") + patterns + QLatin1Char(')');
    else name.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    out << name;
  }
  return out;
}

void ConfigureSaveDialog(QFileDialog& dialog, const TReportFileRequest& request) {
  const QStringList filters = SaveDialogFilters(request.Filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  QString ext = ToQString(request.DefaultExt);
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  dialog.setDefaultSuffix(ext);
  dialog.selectFile(ToQString(request.FileName));
  // Connected after the request's extension is set, so that one holds until another filter is
  // chosen. A filter without a single suffix leaves the last one in force.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const QString suffix = FilterSuffix(filter);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  });
}

std::string TWidgetReportOutputUI::AskSaveFileName(const TReportFileRequest& request) {
  QFileDialog dialog(parent_);
  ConfigureSaveDialog(dialog, request);
  // An empty string tells the caller that no file was chosen.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQString(dialog.selectedFiles().front());
}

void TWidgetReportOutputUI::ShowMessage(const std::string& text) {
  TMessageDlgOptions options;
  options.Msg = EscapeMarkupText(text);
  // Captions and Results run in parallel: the one button answers mrOk.
  options.Captions = {"OK"};
  options.Results = {mrOk};
  CustomMessageDlg(options);
}

void TWidgetReportOutputUI::ShowError(const std::string& text) { UserPrompts().ShowError(parent_, text); }

// Qt stacks override cursors, so each call with true needs one with false; nested pairs keep the
// wait cursor until the outermost ends.
void TWidgetReportOutputUI::SetBusy(bool busy) {
  if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else QGuiApplication::restoreOverrideCursor();
}

}  // namespace rv
