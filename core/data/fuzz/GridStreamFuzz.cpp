// libFuzzer target: the data grid stream (plain body or inside "QCMP").  A
// stream that loads must save and load again to the same bytes: nothing
// it held may be lost on the next save.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/data/DataGrid.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test::ReadFuzzInput([&] {
    TRVDataGrid grid;
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    grid.LoadFromStream(in);
    TMemoryStream first;
    grid.SaveToStream(first);
    first.SetPosition(0);
    TRVDataGrid again;
    again.LoadFromStream(first);
    TMemoryStream second;
    again.SaveToStream(second);
    if (first.Bytes() != second.Bytes() || grid.RowCount() != again.RowCount()) std::abort();
  });
  return 0;
}
