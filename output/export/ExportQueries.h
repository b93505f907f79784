// The text export's query service on the client: a script's RunQuery goes
// to the server through the client port's query request, which runs one
// reading statement on the named database only when the user may open it,
// and the answer fills the script's grid.
#pragma once

#include <functional>

#include "output/export/TextFileExport.h"

namespace rv {

class TRVClientPort;

// The handler for TRVTextFileExporter2009::OnRunQuery.  busy(true) comes
// before the request and busy(false) after it, also when it fails (the
// client's hourglass); a refused or failing query raises the server's
// error, which stops the script.
TRVRunQueryEvent ClientPortQueryService(TRVClientPort& port, std::function<void(bool busy)> busy = {});

}  // namespace rv
