/*
 * Runs a change report with its output sent to the side bar's list and its progress to a modal
 * window. The work happens inside a callback given to the bar, whose return value becomes the
 * result.
 */
#include "client/client_widgets/ChangeReportRun.h"

#include "client/ChangeReporter.h"
#include "client/client_widgets/ChangeReportListBox.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/FrmFindResults.h"

namespace rv {

namespace {

constexpr int kProgressSteps = 1000;

TProgressArgs Step(std::uint8_t state, const std::string& caption, double fraction) {
  TProgressArgs args;
  args.State = state;
  args.Caption = caption;
  // Turns a fraction into whole steps: 0.25 becomes position 250 of 1000.
  args.Position = static_cast<int>(fraction * kProgressSteps);
  args.MaxPosition = kProgressSteps;
  return args;
}

}  // namespace

int RunChangeReport(TFrmFindResults& bar, TRVChangeReporter& reporter, TdlgClientProgress& progress) {
  return bar.RunChangeReport([&] {
    TChangeReportListBox& list = *bar.ChangeList();
    list.SetDefinitions(reporter.Definitions());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    TProgressArgs start = Step(psStart, "", 0);
    start.Title = "Change Report";
    progress.Progress(start);
    reporter.OnProgress = [&](TRVChangeReporter& sender, const std::string& text, double fraction) {
      progress.Progress(Step(psUpdate, text, fraction));
      // Abort is noticed here, so a cancel takes effect at the reporter's next progress call.
      if (!progress.ContinueFlag()) sender.Cancel();
    };
    reporter.OnChange = [&](TRVChangeReporter&, const TRVQuoteInfo& info, const TChangeReportGroupList& groups,
                            const std::string& groupsText, const TRVProduct& product) {
      list.AddChange(info, product, &groups, groupsText);
    };
    // Ending the progress in a destructor closes the window on a normal return and also when Run
    // throws.
    struct TEnd {
      TdlgClientProgress& progress;
      ~TEnd() {
        progress.Progress(Step(psEnd, "|", 1));
        progress.hide();
      }
    } end{progress};
    return reporter.Run();
  });
}

}  // namespace rv
