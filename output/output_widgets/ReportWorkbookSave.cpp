// The preview's Excel button; see ReportWorkbookSave.h.
#include "output/output_widgets/ReportWorkbookSave.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QStringList>

#include <exception>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "platform/excel/SpreadsheetBridge.h"

namespace rv {

namespace {

// The suffix a filter such as "Excel Files (*.xlsx)" stands for, or "".
QString FilterSuffix(const QString& filter) {
  // For "Excel Files (*.xlsx)" star is 12 and close 19, so mid(15, 4) gives "xlsx". A filter of
  // "(*.*)" or of several patterns leaves a star in the text and counts as having no suffix.
  const int star = filter.indexOf(QStringLiteral("(*."));
  const int close = filter.indexOf(QLatin1Char(')'), star);
  if (star < 0 || close < 0) return {};
  const QString suffix = filter.mid(star + 3, close - star - 3);
  return suffix.contains(QLatin1Char('*')) ? QString() : suffix;
}

// The wait cursor while the workbook is written; back before any message.
struct THourglass {
  // Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it
  // when an exception passes too.
  THourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~THourglass() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

void ConfigureWorkbookSaveDialog(QFileDialog& dialog, const TWorkbookFileChoice& choice) {
  QStringList filters;
  for (const std::string& f : choice.Filters) filters << ToQString(f);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(ToQString(choice.DefaultSuffix));
  dialog.selectFile(ToQString(choice.FileName));
  // A filter without a single suffix leaves the previous default in place. The dialog is also the
  // connection's context, so the lambda's reference is not used after the dialog is gone.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    const QString suffix = FilterSuffix(filter);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  });
}

std::string AskWorkbookFile(QWidget* parent, const TWorkbookFileChoice& choice) {
  QFileDialog dialog(parent, QStringLiteral("Export To Excel"));
  ConfigureWorkbookSaveDialog(dialog, choice);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQString(dialog.selectedFiles().front());
}

// False stands for both a cancelled choice and a failed export; only the failure is told to the
// user.
bool SaveReportWorkbookFromPreview(QWidget* parent, TRVReport& report, const TAskWorkbookFile& ask,
                                   const TWorkbookSaveMessages& messages) {
  const TWorkbookFileChoice choice = ReportWorkbookFileChoice(report, IsBridgeInstalled());
  // An empty name from either source means that the user cancelled, and nothing is written or
  // shown.
  const std::string fileName = ask ? ask(choice) : AskWorkbookFile(parent, choice);
  if (fileName.empty()) return false;
  // Carries the error text out of the block below, so that the message opens after the hourglass
  // has been destroyed.
  std::string failure;
  {
    THourglass hourglass;
    try {
      WriteReportWorkbook(report, fileName);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!failure.empty()) {
    const std::string text = "The report could not be exported to " + fileName + ": " + failure;
    if (messages.Failed) messages.Failed(text);
    else UserPrompts().ShowError(parent, text);
    return false;
  }
  const std::string done = "Export completed.";
  if (messages.Done) {
    messages.Done(done);
  } else {
    TMessageDlgOptions options;
    options.Msg = done;
    UserPrompts().Message(options);
  }
  return true;
}

}  // namespace rv
