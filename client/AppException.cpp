/*
 * Turns an exception into the message, action and log text the client will use, without showing or
 * closing anything itself. AppExceptionAnswer rethrows the stored exception and lets its type
 * choose the handler; a server error is split further by its result code in ServerAnswer. Message
 * texts are assembled from shared pieces, with the exception's own text passed through the
 * context's Escape while LogText keeps it as it was thrown. Endings that close the program also
 * tell the user whether a loaded product may lose changes.
 */
#include "client/AppException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "client/ClientError.h"
#include "core/codes/RequestCodes.h"
#include "core/pictures/Pictures.h"
#include "engine/protocol/ServerError.h"
#include "platform/stream/SystemError.h"

namespace rv {

namespace {

constexpr std::uint8_t kError = 0, kWarning = 1, kInformation = 3;

// Escape may be unset, and calling an empty std::function would throw, so the text then goes into
// the message unchanged.
std::string Outside(const TAppExceptionContext& context, std::string_view text) {
  return context.Escape ? context.Escape(text) : std::string(text);
}

// Belongs only in messages whose action is ForceClose, since it announces the exit.
std::string EndingText(const TAppExceptionContext& c) {
  if (c.ProductLoaded) return "<fs9><><Fs8>" + c.Title + " will now exit, and any changes<>to the current product may be lost";
  return "<fs9><><Fs8>" + c.Title + " will now exit.";
}

// Show keeps its default of true and LogText stays empty; AppExceptionAnswer fills in LogText
// afterwards.
TAppExceptionAnswer Answer(std::uint8_t kind, std::string caption, std::string text, const char* button,
                           TAppExceptionAction action) {
  TAppExceptionAnswer answer;
  answer.Message.Kind = kind;
  answer.Message.Caption = std::move(caption);
  answer.Message.Text = std::move(text);
  answer.Message.Buttons = {button};
  answer.Action = action;
  return answer;
}

TAppExceptionAnswer ServerAnswer(const ERVServerError& e, const TAppExceptionContext& c) {
  const std::string message = Outside(c, e.what());
  // Both out-of-sync codes lead to the same reload of the master sheet. A result code without a
  // case of its own closes the program.
  switch (e.ResultCode) {
    case ERROR_OUTOFSYNC_OLDCLIENTFILE:
    case ERROR_OUTOFSYNC_OLDSERVERFILE:
      return Answer(kWarning, "Form Updated",
                    "<Bfs9>" + Outside(c, c.ActiveSheetCaption) + " updated" +
                        "<fs9>The current form has been updated and must be re-loaded" +
                        "<fs9>Any changes to the current product may be lost<><Bfs8>" + message,
                    "OK", TAppExceptionAction::ReloadMaster);
    case ERROR_OLD_CLIENTEXE:
      // The server's message is left out of this text, but it still reaches the log through
      // LogText.
      return Answer(kInformation, "Updated Software",
                    "<Bfs9>" + c.Title + " has been updated<Bfs9>automatically by the network server host" +
                        "<><Bfs8>To finish installing the updated version, the program must now shut down." +
                        "<Bfs8>Please run " + c.Title + " again.",
                    "Shut Down", TAppExceptionAction::FetchProgram);
    default:
      return Answer(kError, "Server Communication Error",
                    "<fs9>" + c.Title + " communications error:<Bfs9>" + message + EndingText(c) +
                        "<><Bfs8>Contact your network administrator<>or Norvane Software for further assistance",
                    "Abort", TAppExceptionAction::ForceClose);
  }
}

// The class name comes before the message, so a std::runtime_error saying "disk full" reads
// "runtime_error-disk full".
std::string HappenedText(const std::exception& e, const TAppExceptionContext& c) {
  return "<fs9>The following error has happened:<Bfs9>" + ExceptionClassName(e) + "-" + Outside(c, e.what()) +
         EndingText(c);
}

constexpr const char* kContactNorvane = "<><Bfs8>Please contact Norvane Software for further assistance";

}  // namespace

std::string ExceptionClassName(const std::exception& error) {
  // typeid on a reference to a polymorphic class gives the type that was thrown, not
  // std::exception.
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so it must be released with free and not delete.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails the mangled name is used, so the message still names something.
  std::string name = status == 0 && plain ? plain.get() : mangled;
  // For "rv::ERVServerError" the last "::" is at 2, so the first 4 characters go and
  // "ERVServerError" remains.
  if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

// error must hold an exception, because rethrowing a null exception_ptr is undefined. The first
// matching handler wins, so specific types must stay above std::exception; ESystemError placed
// below it would lose its system code and text.
TAppExceptionAnswer AppExceptionAnswer(std::exception_ptr error, const TAppExceptionContext& c) {
  try {
    std::rethrow_exception(error);
  } catch (const ERVServerError& e) {
    TAppExceptionAnswer answer = ServerAnswer(e, c);
    answer.LogText = e.what();
    return answer;
  } catch (const ERVClientError& e) {
    // Only a deleted sheet is handled here; the other client errors were
    // reported where they arose.
    TAppExceptionAnswer answer;
    // Message stays empty here, so a caller must test Show before using it.
    answer.Show = false;
    answer.LogText = e.what();
    answer.Action = e.SubCode == kSubCodeSheetDeleted ? TAppExceptionAction::ReloadMaster : TAppExceptionAction::GoOn;
    return answer;
  } catch (const ERVPictureError& e) {
    TAppExceptionAnswer answer =
        Answer(kError, "Error Loading Picture",
               "<fs9>Cannot load picture:<Bfs9>" + Outside(c, e.what()) +
                   "<><fs8>The jpeg picture file may be damaged, or using" +
                   "<fs8>an unsupported format. Please re-load the picture," +
                   "<fs8>or contact Norvane Software for assistance",
               "OK", TAppExceptionAction::GoOn);
    answer.LogText = e.what();
    return answer;
  } catch (const ESystemError& e) {
    // Adds a line with the system error number and its text, so code 5 gives "5-" followed by what
    // SystemText returns for 5.
    TAppExceptionAnswer answer = Answer(kError, c.Title + " Error",
                                        HappenedText(e, c) + "<>" + std::to_string(e.Error()) + "-" +
                                            Outside(c, SystemText(e.Error())) + kContactNorvane,
                                        "Abort", TAppExceptionAction::ForceClose);
    answer.LogText = e.what();
    return answer;
  } catch (const std::exception& e) {
    TAppExceptionAnswer answer =
        Answer(kError, c.Title + " Error", HappenedText(e, c) + kContactNorvane, "Abort", TAppExceptionAction::ForceClose);
    answer.LogText = e.what();
    return answer;
  } catch (...) {
    const std::runtime_error unknown("unknown exception");
    TAppExceptionAnswer answer = Answer(kError, c.Title + " Error", HappenedText(unknown, c) + kContactNorvane,
                                        "Abort", TAppExceptionAction::ForceClose);
    answer.LogText = unknown.what();
    return answer;
  }
}

}  // namespace rv
