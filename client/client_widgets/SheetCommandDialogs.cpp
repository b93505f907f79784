/*
 * Wraps two modal dialogs in callables, so that commands can ask for a file name without knowing
 * the dialog classes. Each call builds a fresh dialog, and a false result means that nothing was
 * chosen.
 */
#include "client/client_widgets/SheetCommandDialogs.h"

#include "core/widgets/MessageKinds.h"

#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "output/output_widgets/FilenameFormatterDlg.h"
#include "output/output_widgets/SheetPickerDlgs.h"
#include "platform/text/FormatSettings.h"

namespace rv {

std::function<bool(const std::string& company, std::string& name)> ExportFilenameEditor(QWidget* parent) {
  return [parent](const std::string& company, std::string& name) {
    TdlgFilenameFormatter dialog(UserFormatSettings(), parent);
    if (!dialog.Execute(company, name)) return false;
    name = dialog.CurrentFilename();
    return true;
  };
}

std::function<bool(std::string& fileName)> RetailerSheetPicker(const TRVQuoteInfoList& sheets, TRVClientPrefs* prefs,
                                                               QWidget* parent) {
  // The list is captured by reference and read at each call, so it must outlive the returned
  // function. OK without a selected sheet counts as a cancel.
  return [&sheets, prefs, parent](std::string& fileName) {
    TdlgOpenSheet dialog(parent);
    dialog.Prefs = prefs;
    if (dialog.Execute(sheets) != mrOk || !dialog.SelectedSheet()) return false;
    fileName = dialog.SelectedSheet()->FileName;
    return true;
  };
}

}  // namespace rv
