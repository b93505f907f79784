// Product XML import on the engine: first the document's addresses and
// category names, answered as substitution lists from the document's
// identifiers to the database's; then the products in chunks, each row
// passed through the master sheet (its calculations, defaults and bar-code
// fields) and posted in batches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rv {

class TRVEngine;
class TRVProductDataGrid;
class TRVXmlFeedSubList;
class TNorvXMLNode;
struct TRVUserID;

// Rows held before they are posted: a batch is posted once it holds more.
inline constexpr int kImportBatchRows = 500;

// Called before each product row is taken: where the engine runs on a
// window's thread, the program lets waiting window messages be processed
// there (never input).  The server sets none.  Set it before any import.
void SetImportMessagePump(std::function<void()> pump);

int ImportAddresses(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName,
                    TRVXmlFeedSubList& categorySubs, TRVXmlFeedSubList& addressSubs,
                    const std::vector<std::string>& categoryNames, const TNorvXMLNode* addresses);
int ImportProducts(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName, TRVProductDataGrid& grid,
                   bool merge);

}  // namespace rv
