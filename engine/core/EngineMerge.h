// Merging product databases: the products of one or more source databases
// copied into a destination, with the categories and the companies and
// contacts they refer to (found by name and by match key, their
// identifiers rewritten in the copied rows), their pictures, the sheet
// history and the edit-version counter.
//
// A source's master part (categories, addresses, master products, history
// and counter) is one transaction in the destination: it is merged whole
// or, on any failure, not at all.  Its pictures are copied once that part
// is stored; each sheet table merged on request is a transaction of its
// own.  Sources and destination are locked while they take part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/RecordLists.h"
#include "core/data/Addresses.h"
#include "core/fielddefs/FieldDefs.h"
#include "core/data/DataInterface.h"
#include "engine/users/LoggedOnUsers.h"

namespace rv {

class TRVEngine;
class TRVQuoteInfo;
struct TRVUserID;

// What becomes of a source product that the destination holds as an
// active product too.
enum TRVMergeMode : std::uint8_t {
  kMergeAddNew = 0,          // the destination's product stays
  kMergeLatestRevision = 1,  // the source's when it was revised later
  kMergeOverwriteAll = 2,    // the source's
};

// One database's part in a merge: a private entry of the logged-on kind,
// kept out of the logged-on list (locking the database does not close
// it), on the database's folder with the master sheet's tables.  The
// destination's master connection also holds the global tables, so that
// everything a source's master part writes is one transaction there; a
// source reads its global tables through a connection of their own (a
// master connection holding them would read global rows as product rows).
class TRVMergeSide {
public:
  // The entry is "RVMergeSrc" (a source, at "1.0.0.127") or "RVMergeDest"
  // (the destination, at "1.0.0.126") followed by 32 hexadecimal digits.
  TRVMergeSide(TRVEngine& engine, const std::string& database, bool destination);
  TRVMergeSide(const TRVMergeSide&) = delete;
  TRVMergeSide& operator=(const TRVMergeSide&) = delete;

  const std::string& Name() const { return name_; }
  TRVUser& Entry() { return *entry_; }
  // The global tables (on the destination: the master connection).
  TRVDataInterface& Globals();
  // The master connection and the connection of the open sheet.
  TRVDataInterface& Master();
  TRVDataInterface& Sheet();

private:
  std::string name_;
  std::unique_ptr<TRVUser> entry_;
  std::unique_ptr<TRVDataInterface> globals_;  // a source's own
};

// The match key of a company or contact: its parent identifier's text and
// the letters and digits of its field values in field order, upper-cased
// (two addresses are the same when their keys are equal).
std::string AddressMatchKey(const TRVAddressInfo& address);

// The steps of a merge, also for the briefcase's return.  Each adds the
// pairs (source identifier, destination identifier) it finds or makes.
void MergeCategories(TRVMergeSide& source, TRVMergeSide& destination, TGUIDSubstitutionList& substitutions);
void MergeAddresses(TRVMergeSide& source, TRVMergeSide& destination, TGUIDSubstitutionList& substitutions);
// Appends the source's history rows that the destination lacks (same
// sheet, model, dash code and quote time, ignoring case).
void MergeSheetHistory(TRVMergeSide& source, TRVMergeSide& destination);

// Request 1062: 2000, or the reason nothing was merged (3011, 3025, 3009,
// 3010, 3040 for an unknown mode).  A failure in a source's master part
// raises (after every unlock); the sources before it stay merged.
int MergeDatabases(TRVEngine& engine, const TRVUserID& id, const std::vector<std::string>& sources,
                   bool mergeSheets, std::uint8_t mode, const std::string& destination);

}  // namespace rv
