#include "sheets/RVCalcLibrary.h"

#include "core/data/ProductDataGrid.h"

namespace rv {

void TRVCalcLibrary::Register(script::Engine& engine) {
  UseAltData = false;
  engine.DefineFunction("SetUseAltData", 1, [this](script::CallContext& c) {
    UseAltData = c.Arg(0).ToBool();
    return script::Value();
  });
  // The grid classes, so that members registered on a parent apply to the
  // grids below it.
  script::ClassInfo& grid = engine.Class(kDataGridClass);
  script::ClassInfo& product = engine.Class(kProductGridClass);
  product.Inherits(grid, &script::UpcastOf<TRVProductDataGrid, TRVDataGrid>);
  engine.Class(kSourceGridClass)
      .Inherits(product, &script::UpcastOf<TRVProductTransferSourceDataGrid, TRVProductDataGrid>);
  engine.Class(kControlLinkListClass);
  engine.Class(kRateListClass);
}

}  // namespace rv
