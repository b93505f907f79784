// The text export's queries through the client port; see ExportQueries.h.
#include "output/export/ExportQueries.h"

#include "engine/clientport/ClientPort.h"

namespace rv {

TRVRunQueryEvent ClientPortQueryService(TRVClientPort& port, std::function<void(bool busy)> busy) {
  return [&port, busy = std::move(busy)](TRVTextFileExporter2009&, const std::string& database, TRVDataGrid& grid,
                                         const std::string& sql) {
    struct TBusy {
      const std::function<void(bool)>& show;
      explicit TBusy(const std::function<void(bool)>& s) : show(s) {
        if (show) show(true);
      }
      ~TBusy() {
        if (show) show(false);
      }
    } hourglass(busy);
    // A refused query raises before the reply is read: the grid keeps what it held.
    port.RunQuery(database, sql, grid);
  };
}

}  // namespace rv
