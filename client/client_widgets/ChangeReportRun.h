// A change report run from the side bar: its Changes page is emptied, takes
// the groups of the run as columns and fills while the run goes on, behind
// the application-modal progress window whose Abort cancels the run.
#pragma once

namespace rv {

class TFrmFindResults;
class TRVChangeReporter;
class TdlgClientProgress;

// The reporter's answer (0 or -1), or -2 while another report runs.
int RunChangeReport(TFrmFindResults& bar, TRVChangeReporter& reporter, TdlgClientProgress& progress);

}  // namespace rv
