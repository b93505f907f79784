// The dialogs two of the small commands run (client/SessionCommands.h):
// the export file-name template of a sheet and "Find a Retailer".
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace rv {

class TRVClientPrefs;
class TRVQuoteInfoList;

// Runs the file-name template dialog with the company as its default name;
// true after OK with name replaced by the edited template.
std::function<bool(const std::string& company, std::string& name)> ExportFilenameEditor(QWidget* parent);

// Runs "Find a Retailer" over the sheets; true after OK with the chosen file name.
std::function<bool(std::string& fileName)> RetailerSheetPicker(const TRVQuoteInfoList& sheets, TRVClientPrefs* prefs,
                                                               QWidget* parent);

}  // namespace rv
