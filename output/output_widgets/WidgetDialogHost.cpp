/*
 * Shows script dialogs on the GUI thread and hands their answers back to the calling thread. Each
 * method wraps its dialog in a lambda that fills the caller's result and passes it to OnGuiThread.
 * When that reports that there is no GUI, the lambda has not run, and the base class answers the
 * same request instead.
 */
#include "output/output_widgets/WidgetDialogHost.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

#include "core/widgets/CheckListDlg.h"
#include "output/output_widgets/ScriptDialogs.h"

namespace rv {

namespace {

// Runs the dialog on the GUI thread and waits for it; false when there is
// no GUI to show it on.
bool OnGuiThread(const std::function<void()>& show) {
  QCoreApplication* app = QCoreApplication::instance();
  // The cast fails for a missing application as well as for a console one, so both end here
  // without running show.
  if (!qobject_cast<QApplication*>(app)) return false;
  // A blocking queued call to the thread one is already on would deadlock, so the dialog is run
  // directly there.
  if (QThread::currentThread() == app->thread()) {
    show();
  } else {
    // Blocks until show has returned, which is why the callers' lambdas may capture locals by
    // reference. The GUI thread must be running its event loop, or the wait does not end.
    QMetaObject::invokeMethod(app, show, Qt::BlockingQueuedConnection);
  }
  return true;
}

// Copies the request's fields across but leaves Checked and Selected to the caller, who owns the
// lists they point to.
TCheckListRequest CheckListRequestOf(const TChoiceDlgRequest& r) {
  TCheckListRequest c;
  c.Caption = r.Frame.Caption;
  c.Question = r.Question;
  c.Items = r.Items;
  c.ItemIndex = r.DefaultItem;
  c.MinWidth = r.Frame.MinWidth;
  c.MinHeight = r.Frame.MinHeight;
  c.Buttons.Captions = r.Frame.ButtonCaptions;
  c.Buttons.ModalResults = r.Frame.ButtonResults;
  c.Buttons.ButtonAlign = taRightJustify;
  c.Buttons.DefaultButton = r.Frame.DefaultButton;
  return c;
}

}  // namespace

void TWidgetDialogHost::RadioDialog(const TChoiceDlgRequest& request, TNorvRadioDlgResult& result) {
  // The rv:: is needed: inside this method the plain name would find the member function, not the
  // free function that shows the form.
  if (!OnGuiThread([&] { result.ModalResult = rv::RadioDialog(request, result.SelectedText, result.ItemIndex); }))
    TScriptDialogHost::RadioDialog(request, result);
}

void TWidgetDialogHost::CheckListDialog(const TChoiceDlgRequest& request, TNorvCheckListDlgResult& result) {
  if (!OnGuiThread([&] {
        TCheckListRequest c = CheckListRequestOf(request);
        // The dialog works on the result's own lists through these pointers, so nothing has to be
        // copied back afterwards.
        c.Checked = &result.CheckedStates;
        c.Selected = &result.SelectedItems;
        result.ModalResult = ShowCheckListDialog(c);
      }))
    TScriptDialogHost::CheckListDialog(request, result);
}

void TWidgetDialogHost::EditDialog(const TEditDlgRequest& request, TNorvEditDlgResult& result) {
  if (!OnGuiThread([&] { result.ModalResult = rv::EditDialog(request, result.Answers); }))
    TScriptDialogHost::EditDialog(request, result);
}

void TWidgetDialogHost::BrowseDialog(const TBrowseDlgRequest& request, TNorvBrowseDlgResult& result) {
  if (!OnGuiThread([&] { result.ModalResult = rv::BrowseDialog(request, result.Directory); }))
    TScriptDialogHost::BrowseDialog(request, result);
}

int TWidgetDialogHost::MessageDialog(const std::string& text, int type, const std::vector<int>& buttons) {
  int answer = 0;
  if (!OnGuiThread([&] { answer = ScriptMessageDialog(text, type, buttons); }))
    return TScriptDialogHost::MessageDialog(text, type, buttons);
  // Reached only after the lambda has run, so answer holds the dialog's value and not the initial
  // 0.
  return answer;
}

}  // namespace rv
