/*
 * Checks how an exception that reached the application is turned into an answer: whether to show a
 * message, what it says, what goes to the log and what the client does next. A table feeds one
 * exception per row to AppExceptionAnswer and compares the result. A second test checks that text
 * from outside is escaped for the message but not for the log. No window is opened, as the answer
 * is plain data.
 */
#include "client/AppException.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "client/ClientError.h"
#include "core/pictures/Pictures.h"
#include "engine/protocol/ServerError.h"
#include "platform/stream/SystemError.h"

namespace rv {
namespace {

// The fixed values, 1042, "srv", "ann" and "gone", are repeated in the ServerErrorMessage calls
// that build the expected texts, so they must be changed together.
std::exception_ptr ServerError(std::uint16_t code) {
  return std::make_exception_ptr(ERVServerError(code, 1042, "srv", "", "ann", "gone"));
}

// One case per row of the table: the message shown and what follows.
TEST(AppExceptionTest, EachKindOfErrorHasItsMessageAndItsEnd) {
  // Built with the same function the program has for such messages, so the rows check the text
  // around the server's message and not its own wording.
  const std::string server = ServerErrorMessage(3001, 1042, "srv", "ann", "gone");
  const std::string ending = "<fs9><><Fs8>Ravlen Enterprise will now exit.";
  // Used instead of the shorter ending when a product is loaded. The two rows for 3001 differ in
  // input only by that flag, and their texts only by this part.
  const std::string loaded = "<fs9><><Fs8>Ravlen Enterprise will now exit, and any changes<>to the current product may be lost";
  // The rows are filled by position, so a member added or moved here means changing every row. Two
  // rows share client error 3013: with the deleted-sheet sub-code the master is reloaded, without
  // it the client goes on, and neither shows a message.
  struct TCase {
    const char* Name;
    // Keeps the exception with its real type, which the answer depends on: a logic_error saying
    // "broken" is shown as "logic_error-broken".
    std::exception_ptr Error;
    bool ProductLoaded;
    bool Show;
    std::uint8_t Kind;
    std::string Caption;
    std::string Button;
    TAppExceptionAction Action;
    std::string Text;  // "" when not shown
  } cases[] = {
      {"old client file", ServerError(3022), false, true, 1, "Form Updated", "OK", TAppExceptionAction::ReloadMaster,
       "<Bfs9>Master updated<fs9>The current form has been updated and must be re-loaded<fs9>Any changes to the "
       "current product may be lost<><Bfs8>" + ServerErrorMessage(3022, 1042, "srv", "ann", "gone")},
      {"old server file", ServerError(3023), false, true, 1, "Form Updated", "OK", TAppExceptionAction::ReloadMaster,
       "<Bfs9>Master updated<fs9>The current form has been updated and must be re-loaded<fs9>Any changes to the "
       "current product may be lost<><Bfs8>" + ServerErrorMessage(3023, 1042, "srv", "ann", "gone")},
      {"old program", ServerError(3043), false, true, 3, "Updated Software", "Shut Down",
       TAppExceptionAction::FetchProgram,
       "<Bfs9>Ravlen Enterprise has been updated<Bfs9>automatically by the network server host<><Bfs8>To finish "
       "installing the updated version, the program must now shut down.<Bfs8>Please run Ravlen Enterprise again."},
      {"other server error", ServerError(3001), false, true, 0, "Server Communication Error", "Abort",
       TAppExceptionAction::ForceClose,
       "<fs9>Ravlen Enterprise communications error:<Bfs9>" + server + ending +
           "<><Bfs8>Contact your network administrator<>or Norvane Software for further assistance"},
      {"other server error with a product", ServerError(3001), true, true, 0, "Server Communication Error", "Abort",
       TAppExceptionAction::ForceClose,
       "<fs9>Ravlen Enterprise communications error:<Bfs9>" + server + loaded +
           "<><Bfs8>Contact your network administrator<>or Norvane Software for further assistance"},
      {"deleted sheet", std::make_exception_ptr(ERVClientError(3013, "gone", kSubCodeSheetDeleted)), false, false, 3,
       "", "", TAppExceptionAction::ReloadMaster, ""},
      {"other client error", std::make_exception_ptr(ERVClientError(3013, "gone")), false, false, 3, "", "",
       TAppExceptionAction::GoOn, ""},
      {"picture", std::make_exception_ptr(ERVPictureError("bad jpeg")), false, true, 0, "Error Loading Picture", "OK",
       TAppExceptionAction::GoOn,
       "<fs9>Cannot load picture:<Bfs9>bad jpeg<><fs8>The jpeg picture file may be damaged, or using<fs8>an "
       "unsupported format. Please re-load the picture,<fs8>or contact Norvane Software for assistance"},
      {"file error", std::make_exception_ptr(ESystemError("Cannot write file", "/q.pdf", ENOSPC)), false, true, 0,
       "Ravlen Enterprise Error", "Abort", TAppExceptionAction::ForceClose,
       "<fs9>The following error has happened:<Bfs9>ESystemError-" + SystemErrorText("Cannot write file", "/q.pdf", ENOSPC) +
           ending + "<>" + std::to_string(ENOSPC) + "-" + SystemText(ENOSPC) +
           "<><Bfs8>Please contact Norvane Software for further assistance"},
      {"any other", std::make_exception_ptr(std::logic_error("broken")), false, true, 0, "Ravlen Enterprise Error",
       "Abort", TAppExceptionAction::ForceClose,
       "<fs9>The following error has happened:<Bfs9>logic_error-broken" + ending +
           "<><Bfs8>Please contact Norvane Software for further assistance"},
  };
  for (const TCase& c : cases) {
    // Adds the row's name to any failure inside the loop, which would otherwise give only the
    // shared source line.
    SCOPED_TRACE(c.Name);
    TAppExceptionContext context;
    context.ProductLoaded = c.ProductLoaded;
    // This caption reaches the message: the rows for 3022 and 3023 expect the heading "Master
    // updated".
    context.ActiveSheetCaption = "Master";
    const TAppExceptionAnswer answer = AppExceptionAnswer(c.Error, context);
    EXPECT_EQ(answer.Show, c.Show);
    EXPECT_EQ(answer.Action, c.Action);
    // Holds for silent errors too: an error the user is not shown still leaves text for the log.
    EXPECT_FALSE(answer.LogText.empty());
    // Kind, caption, button and text are compared only for messages that are shown, so those
    // values in the silent rows are not checked.
    if (!c.Show) continue;
    EXPECT_EQ(answer.Message.Kind, c.Kind);
    EXPECT_EQ(answer.Message.Caption, c.Caption);
    EXPECT_EQ(answer.Message.Buttons, std::vector<std::string>{c.Button});
    EXPECT_EQ(answer.Message.Text, c.Text);
  }
}

// The exception's own text cannot change the message's mark-up.
TEST(AppExceptionTest, OutsideTextIsEscapedIntoTheMarkup) {
  TAppExceptionContext context;
  // Replaces only the opening bracket, which is enough to stop a tag from starting; the closing
  // one stays, so "<Bfs20>x" becomes "&lt;Bfs20>x".
  context.Escape = [](std::string_view text) {
    std::string out;
    for (char ch : text) out += ch == '<' ? std::string("&lt;") : std::string(1, ch);
    return out;
  };
  const TAppExceptionAnswer answer =
      AppExceptionAnswer(std::make_exception_ptr(std::runtime_error("<Bfs20>x")), context);
  EXPECT_NE(answer.Message.Text.find("runtime_error-&lt;Bfs20>x"), std::string::npos);
  // The log gets the exception's own words, unescaped and without the class name that the message
  // puts in front.
  EXPECT_EQ(answer.LogText, "<Bfs20>x");
}

}  // namespace
}  // namespace rv
