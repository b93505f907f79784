// TRVReportLibrary: the script members of the report bound as "Report"
// (AddColumn, AddRow, SetDataByName, NewPage, RunQuery, ShowOptionsDlg ...),
// registered on the script class TRVReport, and the names report scripts
// use (alignments, text sections, font styles, DT flags).
#pragma once

#include <functional>

#include "platform/script/Engine.h"

namespace rv {

class TRVReport;
class TTaskParamList;

inline constexpr const char* kReportClass = "TRVReport";

class TRVReportLibrary : public script::Library {
public:
  void Register(script::Engine& engine) override;
};

// The options dialog of a report: builds the parameter controls of params,
// shows them modally at width x height (values not above 0 leave the size
// as it is), stores the values back on OK and answers the modal result (1
// OK, 2 Cancel).  Installed by the window programs; headless programs have
// none, and reports then answer 0 and show nothing.
using TReportOptionsDialog = std::function<int(TTaskParamList& params, int width, int height)>;
void SetReportOptionsDialog(TReportOptionsDialog dialog);

// 0 without GUI lines or without an installed dialog, else the dialog's
// modal result.
int ShowReportOptionsDialog(TTaskParamList& params, int width, int height);

}  // namespace rv
