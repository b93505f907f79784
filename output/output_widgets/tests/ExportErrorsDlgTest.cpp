/*
 * Checks the dialog that lists export errors, copies them with the debug log to the clipboard and
 * offers to mail them. The fixture writes a real log file into a temporary folder before each
 * test. Tests that call ShowErrors queue their click first because it is modal, while the mail
 * link test calls Prepare and SendReport directly.
 */
#include "output/output_widgets/ExportErrorsDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

// Stands in for message boxes: it keeps the text and answers OK at once, since a real box would
// wait for a user.
class TRecordedPrompts : public TDialogPrompts {
public:
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options.Msg);
    return mrOk;
  }
  std::vector<std::string> Messages;
};

class ExportErrorsDlgTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override { WriteFileAtomic(debug_, "opened workbook\r\nsheet 2 failed\r\n"); }
  test::TempFolder temp_{"exporterr"};
  // Built from temp_, so it must stay declared after it.
  std::string debug_ = temp_.path() + "/Debug.txt";
  TdlgExportErrors dialog_{"support@example.com", 1500};
};

TEST_F(ExportErrorsDlgTest, TheClipboardHoldsErrorsAndLogWhateverTheAnswer) {
  // Set before the dialog opens, to show that opening clears it again.
  dialog_.cbNoShow->setChecked(true);
  QApplication::clipboard()->clear();
  QTimer::singleShot(0, [this] {
    test::SaveScreenshot(dialog_, "export-errors");
    dialog_.btnClose->click();
  });
  dialog_.ShowErrors({"Price List: cell B4", "Sales: no template"}, "Acme", debug_);
  EXPECT_FALSE(dialog_.cbNoShow->isChecked()) << "unchecked at every showing";
  // The log's CR LF breaks arrive as plain line breaks and the one at its end is gone.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "Price List: cell B4\nSales: no template\n\n\n---------------------- Debug Info "
            "---------------------\n\n\nopened workbook\nsheet 2 failed");
  EXPECT_FALSE(dialog_.Memo1->textCursor().hasSelection());
}

TEST_F(ExportErrorsDlgTest, AMissingLogRaisesBeforeAnyWindow) {
  bool shown = false;
  // ShowErrors throws before it runs an event loop, so this fires in processEvents below and finds
  // no window. Had one opened, it would be closed here and the test would fail instead of hanging.
  QTimer::singleShot(0, [&shown] {
    shown = QApplication::activeModalWidget() != nullptr;
    if (shown) QApplication::activeModalWidget()->close();
  });
  EXPECT_ANY_THROW(dialog_.ShowErrors({"x"}, "Acme", temp_.path() + "/gone.txt"));
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(ExportErrorsDlgTest, ReportingOpensTheMailLinkThroughTheDesktop) {
  // A stand-in opener first on PATH records the link it is given.
  const std::string bin = temp_.path() + "/bin";
  std::filesystem::create_directories(bin);
  const std::string seen = temp_.path() + "/seen.txt";
  WriteFileAtomic(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + seen + "'\n");
  // The script must be executable, or the search along PATH passes over it.
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  // Kept so that PATH can be put back; getenv returns null for an unset variable, which must not
  // reach a std::string.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + path).c_str(), 1);
  TRecordedPrompts prompts;
  dialog_.Prompts = &prompts;
  dialog_.Prepare({"bad cell"}, debug_);
  dialog_.SendReport("Acme & Co");
  EXPECT_TRUE(prompts.Messages.empty());
  // The opener runs as a separate process, so its file is polled for, up to ten seconds. PATH is
  // restored before the assertion, which would leave the test on failure.
  const bool arrived = test::WaitUntil([&] { return std::filesystem::exists(seen); }, std::chrono::milliseconds(10000));
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(arrived);
  std::ifstream in(seen);
  const std::string url((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Finding the text at position 0 checks the start of the link. The "&" of the name must become
  // %26, or it would begin a new parameter, and the error line ends in %0D%0A.
  EXPECT_EQ(url.rfind("mailto:support@example.com?subject=Error%20Report%3A%20Acme%20%26%20Co&body=bad%20cell%0D%0A", 0),
            0u)
      << url;
}

TEST_F(ExportErrorsDlgTest, WithoutAMailProgramTheUserIsToldWhereToWrite) {
  TRecordedPrompts prompts;
  dialog_.Prompts = &prompts;
  QUrl opened;
  // Returning false plays a desktop that could not open the link, which leads to the message
  // checked below.
  dialog_.OpenUrl = [&opened](const QUrl& url) {
    opened = url;
    return false;
  };
  QTimer::singleShot(0, [this] { dialog_.btnSendEmail->click(); });
  dialog_.ShowErrors({std::string(4000, 'e')}, "Acme", debug_);
  // Percent-encoding turns one byte into three characters, so 1500 may grow to 4500; the further
  // 200 leave room for the address and subject.
  EXPECT_LE(opened.toString(QUrl::FullyEncoded).size(), 1500 * 3 + 200) << "the body is capped";
  ASSERT_EQ(prompts.Messages.size(), 1u);
  EXPECT_EQ(prompts.Messages[0].rfind("Cannot find email program to send e-mail!", 0), 0u);
  EXPECT_NE(prompts.Messages[0].find("support@example.com"), std::string::npos);
  EXPECT_GT(QApplication::clipboard()->text().size(), 4000) << "the clipboard has the whole text";
}

}  // namespace
}  // namespace rv
