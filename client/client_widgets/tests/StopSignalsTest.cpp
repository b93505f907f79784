// What a stop does to the client's windows: it closes them, a window that
// may not close yet keeps the program running, and once nothing is left on
// screen every event loop ends, the loop of a dialog closed while it was
// still being shown too (that one waited for ever).
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "client/client_widgets/StopSignals.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// A window that refuses to close until it is let.
class TStubbornWindow : public QWidget {
public:
  bool MayClose = false;

protected:
  void closeEvent(QCloseEvent* event) override {
    if (MayClose) QWidget::closeEvent(event);
    else event->ignore();
  }
};

// A dialog that meets a stop while it is being shown, as a progress report
// from its show lets the stop's tick run.
class TStoppedWhileShown : public QDialog {
protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    CloseForStop(nullptr);
  }
};

class StopSignalsTest : public ::testing::Test {
protected:
  // True when the application was told to end: a new loop then returns at once.
  static bool Ended() {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, [&loop] { loop.exit(7); });
    return loop.exec() != 7;
  }

  // The application's exec() starts afresh, so later loops run again.
  static void RunLoopsAgain() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  void TearDown() override { RunLoopsAgain(); }

  test::TAppFirst app_;
};

TEST_F(StopSignalsTest, WindowsCloseAndTheProgramEndsWhenNoneIsLeft) {
  struct Case {
    const char* what;
    bool letByStopping;  // `stopping` lets the window close
    bool ended;
  } cases[] = {
      {"a window that may not close keeps the program", false, false},
      {"stopping lets it close, and the program ends", true, true},
  };
  for (const Case& c : cases) {
    TStubbornWindow window;
    window.show();
    const std::function<void()> stopping = [&] { window.MayClose = c.letByStopping; };
    CloseForStop(stopping);
    EXPECT_EQ(window.isVisible(), !c.ended) << c.what;
    EXPECT_EQ(Ended(), c.ended) << c.what;
    RunLoopsAgain();
  }
}

TEST_F(StopSignalsTest, ADialogStoppedWhileShownEndsItsExec) {
  TStoppedWhileShown dialog;
  bool guardFired = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    guardFired = true;
    dialog.hide();
    QCoreApplication::exit(0);
  });
  guard.start(5000);
  EXPECT_NE(dialog.exec(), QDialog::Accepted);
  EXPECT_FALSE(guardFired) << "the dialog's loop went on after the stop";
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace rv
