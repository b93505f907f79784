// The report preview's Excel button: the user picks a workbook file (.xlsx,
// or .xls besides when the spreadsheet bridge is installed), the report is
// written under the hourglass, and the user is told that it is done, or
// what went wrong.
#pragma once

#include <functional>
#include <string>

#include "output/excel/ReportFileOutput.h"

class QFileDialog;
class QWidget;

namespace rv {

// The save dialog of a choice: its filters, the default name, the suffix of
// the filter chosen added to a name typed without one, and a question
// before an existing file is replaced.
void ConfigureWorkbookSaveDialog(QFileDialog& dialog, const TWorkbookFileChoice& choice);
// Shows that dialog; "" when it was cancelled.
std::string AskWorkbookFile(QWidget* parent, const TWorkbookFileChoice& choice);

using TAskWorkbookFile = std::function<std::string(const TWorkbookFileChoice&)>;

// What the user is told: "Export completed.", or why the export failed.
// Empty members show the system's message and error dialogs.
struct TWorkbookSaveMessages {
  std::function<void(const std::string& text)> Done, Failed;
};

// What the Excel button does.  ask picks the file (the save dialog when
// empty); true when the workbook was written.
bool SaveReportWorkbookFromPreview(QWidget* parent, TRVReport& report, const TAskWorkbookFile& ask = {},
                                   const TWorkbookSaveMessages& messages = {});

}  // namespace rv
