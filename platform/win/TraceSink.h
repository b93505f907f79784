// The low-level trace of the system (the debugger output of the original
// platform): request traces, skipped archive entries, exception lines.  Lines
// go to stderr unless a sink is installed (a test captures them that way)
// or the process's trace is switched off.  Nothing is written to a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rv {

// Receives one trace line as Windows-1252 bytes, without a line end.
using TTraceSink = std::function<void(std::string_view line)>;

// Writes one line to the current sink.  Safe to call from any thread; lines
// from different threads never interleave.  The sink is called under the
// sink's lock, so a sink must not trace itself.
void TraceWrite(std::string_view line);

// Traces the exception being handled, which the caller drops on purpose
// (a destructor that must not throw, a log line, a setting a device
// refuses): "where: ignored: what".  Call it inside the catch block; the
// comment beside the call says why dropping is right there.
void TraceDroppedException(std::string_view where);

// Installs sink (an empty one restores stderr) and returns the one it
// replaces.
TTraceSink SetTraceSink(TTraceSink sink);

// Drops every line from now on until a sink is installed, without the
// sink's lock: a server that traces nothing serves requests on many threads
// that would otherwise queue on that lock for every line.  Returns the sink
// it replaces.
TTraceSink DiscardTrace();
// False while lines are dropped: a caller skips making lines that would go
// nowhere.
bool TraceWanted();

// Switches the trace of this process, and of the processes it starts, on or
// off.  The switch lives in the environment (RV_TRACE=0 is off) because a
// task plug-in carries its own copy of this unit, which no sink installed
// by the host reaches; off, a line with no sink to take it goes nowhere.
// Call it before other threads start: it sets an environment variable.
void SetProcessTrace(bool on);

// Installs a sink for the lifetime of the object and restores the previous
// one afterwards.
class TTraceCapture {
public:
  explicit TTraceCapture(TTraceSink sink) : previous_(SetTraceSink(std::move(sink))) {}
  ~TTraceCapture() { SetTraceSink(std::move(previous_)); }
  TTraceCapture(const TTraceCapture&) = delete;
  TTraceCapture& operator=(const TTraceCapture&) = delete;

private:
  TTraceSink previous_;
};

}  // namespace rv
