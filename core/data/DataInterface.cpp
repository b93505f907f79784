/*
 * Gives a storage without tables an answer for each kind of operation, suited to what the caller
 * can see. Apart from CreateTables, operations with a result code refuse through that code and
 * leave the list or grid argument untouched. Whole-table queries return values a caller can use
 * without a special case: false, an empty list, one group or zero. Whole-table writes return void,
 * so an exception is their one way to refuse. Only OpenTables changes state here, by keeping the
 * table name.
 */
#include "core/data/DataInterface.h"

#include "core/data/RVConstants.h"

#include <stdexcept>

namespace rv {

std::int32_t TRVDataInterface::CreateTables() { return RESULT_OK; }

std::int32_t TRVDataInterface::OpenTables(const TRVFieldDefListObjectList*, const std::string& mainTable) {
  // The name is kept although the answer is a refusal, so an override that calls this body gets
  // MainTable set but must answer with a result of its own.
  MainTable = mainTable;
  return RESULT_NOT_IMPLEMENTED;
}

std::int32_t TRVDataInterface::LoadProductList(TRVProductList&, const TRVCategoryList*) {
  return RESULT_NOT_IMPLEMENTED;
}
std::int32_t TRVDataInterface::LoadCompanies(TRVAddressList&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::LoadContacts(TRVAddressList&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::LoadCategories(TRVCategoryList&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::LoadExchangeRates(TRVExchangeRateList&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::LoadProducts(TRVProductDataGrid&, bool) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::SaveProducts(TRVProductDataGrid&, bool, bool, bool) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::DeleteProducts(TRVProductDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::LoadRates(TRVRateDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::SaveRates(TRVRateDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::DeleteRates(TRVRateDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::SaveAddresses(TRVAddressDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::DeleteAddresses(TRVAddressDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::ReactivateAddresses(TRVAddressDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::Reserved19(void*) { return RESULT_NOT_IMPLEMENTED; }
int TRVDataInterface::SetColumnKinds(TRVDataGrid&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::ReplaceCategory(const TGUID&, const TGUID&) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::Reserved20(void*) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::Reserved21(void*) { return RESULT_NOT_IMPLEMENTED; }
std::int32_t TRVDataInterface::UpdateCategories(TRVCategoryDataGrid&, TCategoryChangeList*) {
  return RESULT_NOT_IMPLEMENTED;
}
std::int32_t TRVDataInterface::Reserved23(void*) { return RESULT_NOT_IMPLEMENTED; }

namespace {

[[noreturn]] void RefuseTableWrite(const char* what) {
  throw std::logic_error(std::string(what) + ": this data interface holds no tables");
}

}  // namespace

bool TRVDataInterface::HasTable(const std::string&) { return false; }
std::vector<TRVProductRevision> TRVDataInterface::ListProductRevisions() { return {}; }
std::vector<TRVProductKeys> TRVDataInterface::GroupByTables(const TRVProductKeys& products) {
  // Without tables nothing sets products apart, so three products come back as one group of three
  // in the given order. An empty input gives no group at all, not one group with nothing in it.
  if (products.empty()) return {};
  return {products};
}
// Throws before work is called, so no part of the caller's work runs.
void TRVDataInterface::WriteAtomically(const std::function<void()>&) { RefuseTableWrite("WriteAtomically"); }
std::int64_t TRVDataInterface::CurrentEditVersion() { return 0; }
void TRVDataInterface::RaiseEditVersion(std::int64_t) { RefuseTableWrite("RaiseEditVersion"); }
void TRVDataInterface::AppendMissingHistory(TRVDataInterface&) { RefuseTableWrite("AppendMissingHistory"); }
std::int32_t TRVDataInterface::LoadUnrecordedQuotes(const std::string&, TRVProductDataGrid&) {
  return RESULT_NOT_IMPLEMENTED;
}

}  // namespace rv
