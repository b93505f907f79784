/*
 * Runs a model operation and turns an exception into a trace line, an OK-only error prompt where
 * one is available, and a false result.
 */
#include "sheets/sheets_widgets/ModelErrors.h"

#include <exception>
#include <string>

#include "core/base/MessageMarkup.h"
#include "platform/win/TraceSink.h"
#include "sheets/calc/RVCalculator.h"

namespace rv {

namespace {

// Traces first, so a failure leaves a record even without a prompt service. Only the prompt's copy
// is escaped.
void Show(const SheetEnvironment& env, const std::string& text) {
  TraceWrite("Sheet error: " + text);
  if (!env.Prompts) return;
  TPromptRequest error;
  error.Text = EscapeMessageMarkup(text);
  error.ButtonCaptions = {"OK"};
  error.ModalResults = {ModalResult::Ok};
  error.Alignment = TPromptAlignment::Left;
  error.Kind = TPromptKind::Error;
  error.DefaultResult = ModalResult::Ok;
  env.Prompts->Ask(error);
}

}  // namespace

bool RunShowingErrors(const SheetEnvironment& env, const std::function<void()>& operation) {
  // The script error's handler stands first so that its report, when not empty, replaces the plain
  // message.
  try {
    operation();
    return true;
  } catch (const ERVScriptError& e) {
    // In debug mode the trace window has shown the report with its trace.
    if (env.Debug && env.Traces) TraceWrite("Sheet error: " + std::string(e.what()));
    else Show(env, e.Report().empty() ? std::string(e.what()) : e.Report());
  } catch (const std::exception& e) {
    Show(env, e.what());
  }
  return false;
}

}  // namespace rv
