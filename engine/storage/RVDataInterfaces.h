// The data interfaces of a database folder on the table layer, as the
// engine holds them: through TRVDataInterface, so that nothing above
// storage depends on how the tables are kept.
#pragma once

#include "core/data/DataInterface.h"

#include <memory>

namespace rv {

class TRVFieldDefListObjectList;

// The product tables a set of field-definition lists describes (the master
// tables of a database, or the tables of one sheet).
std::unique_ptr<TRVDataInterface> NewProductDataInterface();
// The same, with the global tables beside them (CreateTables makes those).
std::unique_ptr<TRVDataInterface> NewGlobalDataInterface();

// The definitions of the seven global tables.
void BuildGlobalTableDefs(TRVFieldDefListObjectList& lists);

}  // namespace rv
