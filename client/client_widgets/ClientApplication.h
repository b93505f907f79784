// The client's application object: every exception that leaves an event
// handler, in a modal loop too, is caught in notify and handed to the
// handler the main window sets (the exception table of client/AppException),
// so none reaches Qt, which cannot carry it.  And the busy input filter:
// while the hourglass shows, keyboard and mouse input is dropped, not
// queued, so a second command cannot start inside a running one; input to
// the progress window passes, so its Abort can always be clicked.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace rv {

class TClientApplication : public QApplication {
public:
  TClientApplication(int& argc, char** argv);
  ~TClientApplication() override;

  std::function<void(std::exception_ptr error)> OnException;
  // The window whose input passes while the hourglass shows (the progress
  // window); null: none.
  std::function<QWidget*()> PassingWindow;

  bool notify(QObject* receiver, QEvent* event) override;
};

// Whether the event is keyboard or mouse input.
bool IsUserInputEvent(const QEvent& event);
// Whether input to receiver is dropped: the hourglass shows and receiver
// is not inside passing.
bool DropsBusyInput(const QObject* receiver, const QEvent& event, const QWidget* passing);

// The same filter for a program that keeps a plain QApplication (tests).
class TBusyInputFilter : public QObject {
public:
  explicit TBusyInputFilter(std::function<QWidget*()> passing, QObject* parent = nullptr);
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<QWidget*()> passing_;
};

}  // namespace rv
