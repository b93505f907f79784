/*
 * Each factory makes a new interface object on every call and hands its sole ownership to the
 * caller.
 */
#include "engine/storage/RVDataInterfaces.h"

#include "engine/storage/RVDBISAMGlobalDataInterface.h"

namespace rv {

std::unique_ptr<TRVDataInterface> NewProductDataInterface() { return std::make_unique<TRVDBISAMDataInterface>(); }

std::unique_ptr<TRVDataInterface> NewGlobalDataInterface() { return std::make_unique<TRVDBISAMGlobalDataInterface>(); }

}  // namespace rv
