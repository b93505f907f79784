/*
 * Checks the text of an export error report and the mail link made from it. Debug lines are read
 * from a file and appended to the error lines under a heading; the link escapes subject and body.
 */
#include "output/dialogs/ExportErrorReport.h"

#include <gtest/gtest.h>

#include "core/base/TextLines.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

TEST(ExportErrorReport, LinesAndMailLink) {
  test::TempFolder temp{"errs"};
  const std::string debug = temp.path() + "/Debug.txt";
  // The line endings are mixed on purpose; the joined report has CR LF throughout.
  WriteFileAtomic(debug, "step 1\r\nstep 2\n");
  const std::vector<std::string> lines = ExportErrorLines({"Sheet1: bad cell"}, ReadDebugLines(debug));
  EXPECT_EQ(JoinLinesCrLf(lines),
            "Sheet1: bad cell\r\n\r\n\r\n---------------------- Debug Info ---------------------\r\n\r\n\r\n"
            "step 1\r\nstep 2\r\n");
  EXPECT_ANY_THROW(ReadDebugLines(temp.path() + "/missing.txt"));

  // The single byte E9 leaves as the UTF-8 pair C3 A9. A limit of 0 keeps the whole body, while
  // 100 below cuts 5000 characters to 100.
  EXPECT_EQ(SupportMailUrl("help@example.com", "Acme & Co", "a b\r\n\xE9", 0),
            "mailto:help@example.com?subject=Error%20Report%3A%20Acme%20%26%20Co&body=a%20b%0D%0A%C3%A9");
  const std::string longBody(5000, 'x');
  EXPECT_EQ(SupportMailUrl("h@e", "s", longBody, 100), "mailto:h@e?subject=Error%20Report%3A%20s&body=" +
                                                           std::string(100, 'x'));
}

}  // namespace
}  // namespace rv
