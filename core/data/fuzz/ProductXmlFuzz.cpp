// libFuzzer target: the product XML import: the database name, the
// addresses and categories, and the products into a product grid.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/xml/XmlDom.h"
#include "platform/stream/Stream.h"
#include "testsupport/FuzzSeed.h"

using namespace rv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TRVXmlFeeder feeder;
  test::ReadFuzzInput([&] {
    TMemoryStream in(bytes);
    feeder.ReadDatabaseName(in);
  });
  test::ReadFuzzInput([&] {
    TMemoryStream in(bytes);
    TNorvXMLDom addresses;
    std::vector<std::string> categories;
    feeder.ReadAddressesAndCategories(in, addresses, categories);
  });
  test::ReadFuzzInput([&] {
    TMemoryStream in(bytes);
    TRVXmlFeedSubList none;
    TRVProductDataGrid grid;
    feeder.ImportProducts(in, none, none, grid, 0, 50, "");
  });
  return 0;
}
