// What the client does with an exception that reached the event loop: the
// message it shows and what happens next.  The answer is a pure function
// of the exception and the window's state, so each row of the table is
// tested without a window; the application's notify override carries it
// out (log the error, show the message, then reload, update or close).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "client/SessionCommands.h"

namespace rv {

enum class TAppExceptionAction {
  GoOn,           // the program carries on
  ReloadMaster,   // the master sheet is loaded again; closes when that fails
  FetchProgram,   // the server's newer program is fetched, then the close
  ForceClose,     // the program ends without the exit options
};

struct TAppExceptionContext {
  std::string Title = "Ravlen Enterprise";
  bool ProductLoaded = false;      // a product is loaded in the product tree
  std::string ActiveSheetCaption;  // of the sheet showing
  // Makes outside text safe inside the message's mark-up.
  std::function<std::string(std::string_view)> Escape;
};

struct TAppExceptionAnswer {
  bool Show = true;  // false: nothing is shown (a deleted sheet's reload)
  TClientMessage Message;
  TAppExceptionAction Action = TAppExceptionAction::ForceClose;
  std::string LogText;  // the exception's message for the event log
};

TAppExceptionAnswer AppExceptionAnswer(std::exception_ptr error, const TAppExceptionContext& context);

// The class name of an exception as the error message names it
// ("ERVServerError"), without namespaces.
std::string ExceptionClassName(const std::exception& error);

}  // namespace rv
