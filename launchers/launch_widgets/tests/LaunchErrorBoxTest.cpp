// The launchers' error box offscreen: the user's text with its blank line
// between message and path, under the product's title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "launchers/launch_core/LaunchTexts.h"
#include "launchers/launch_widgets/LaunchErrorBox.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "launch-widgets-test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Never destroyed: at exit Qt's own globals may already be gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TEST(LaunchErrorBoxTest, ShowsTheTextUnderTheProductTitle) {
  App();
  const std::string text = StartErrorText(13, "/opt/ravlen/Programs/RVClient");
  auto box = MakeLaunchErrorBox(text);
  EXPECT_EQ(box->windowTitle(), "Ravlen Enterprise");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->text(), "Error 13running file:\n\n/opt/ravlen/Programs/RVClient");
  box->show();
  QApplication::processEvents();
  test::SaveScreenshot(*box, "launcher-error-box");
}

TEST(LaunchErrorBoxTest, OffscreenHasNoDisplayForABox) {
  // The tests run offscreen: a box there would wait for a click nobody makes.
  EXPECT_FALSE(LaunchDisplayAvailable());
}

}  // namespace
}  // namespace rv
