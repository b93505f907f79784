/*
 * Sends each trace line to the installed sink, to stderr, or nowhere. One mutex guards the sink
 * and changes to the discard flag, while writers test that flag first without locking.
 */
#include "platform/win/TraceSink.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/text/CodePage.h"

namespace rv {

namespace {

// Built on first use, so tracing also works while other static objects are being initialised.
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

TTraceSink& CurrentSink() {
  static TTraceSink sink;
  return sink;
}

// Set only under the sink's lock; read without it.
std::atomic<bool> gDiscarding{false};

constexpr const char* kTraceSwitch = "RV_TRACE";

bool ProcessTraceOff() {
  const char* value = std::getenv(kTraceSwitch);
  return value && std::string_view(value) == "0";
}

}  // namespace

void SetProcessTrace(bool on) { ::setenv(kTraceSwitch, on ? "1" : "0", 1); }

void TraceWrite(std::string_view line) {
  // Relaxed order is enough because no other data is read on the strength of this flag.
  if (gDiscarding.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(SinkMutex());
  if (const auto& sink = CurrentSink()) {
    sink(line);
    return;
  }
  if (ProcessTraceOff()) return;
  // The terminal is an edge of the system: it gets UTF-8.
  const std::string text = Win1252ToUtf8(line) + '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void TraceDroppedException(std::string_view where) {
  std::string why = "an exception of unknown type";
  try {
    // Rethrowing is how the type of the current exception is recovered; one not derived from
    // std::exception keeps the preset text.
    if (const std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    why = "no exception";
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
  }
  TraceWrite(std::string(where) + ": ignored: " + why);
}

TTraceSink SetTraceSink(TTraceSink sink) {
  std::lock_guard lock(SinkMutex());
  TTraceSink previous = std::move(CurrentSink());
  // While discarding, the stored sink is empty, and handing that back would mean stderr once
  // reinstalled. A sink that does nothing keeps lines dropped instead.
  if (gDiscarding.exchange(false, std::memory_order_relaxed)) previous = [](std::string_view) {};
  CurrentSink() = std::move(sink);
  return previous;
}

TTraceSink DiscardTrace() {
  std::lock_guard lock(SinkMutex());
  TTraceSink previous = std::move(CurrentSink());
  if (gDiscarding.exchange(true, std::memory_order_relaxed)) previous = [](std::string_view) {};
  CurrentSink() = nullptr;
  return previous;
}

bool TraceWanted() { return !gDiscarding.load(std::memory_order_relaxed); }

}  // namespace rv
