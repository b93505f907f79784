// The engine's logged-on users: one entry per running client instance of
// one user at one address, with that client's current database and sheet
// and the two data interfaces through which the engine reads and writes its
// product data (the master tables of the database, the tables of the sheet).
//
// An entry belongs to the connection that logged it on: a request naming
// the entry from another connection is not that user (FindUser answers
// nothing, so the caller is treated as not logged on).  The engine's own
// internal sessions carry the Internal flag, which only engine code sets and
// which no peer can send; they are found only by engine code.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/LocalTime.h"
#include "core/base/ReadWriteLock.h"
#include "core/base/ThreadList.h"
#include "engine/protocol/UserID.h"
#include "core/data/DataInterface.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"

namespace rv {

class TRVQuoteInfo;
class TRVFieldDefListObjectList;
class TRVProductDataGrid;

// Replaces the "Picture" cells of a grid by their picture answers for a
// database (the engine passes its picture resolution).
using TRVPictureResolver = std::function<void(TRVProductDataGrid& grid, const std::string& databaseName)>;

// Makes the data interface of a session; by default one on the table layer.
using TRVDataInterfaceFactory = std::function<std::unique_ptr<TRVDataInterface>()>;

class TRVUser {
public:
  TRVUser(std::string databaseFolder, std::string instanceID, std::string address, std::string userName,
          const std::string& tempFolder = {}, const TRVDataInterfaceFactory& makeData = {});

  std::string DatabaseFolder;  // with a trailing "/"
  std::string Address;
  std::string UserName;  // upper-cased and trimmed
  std::string StatusText;
  std::string SheetName;  // file name without folder and extension
  TRVReadWriteLock Lock;  // exclusive while categories are replaced
  std::uint8_t Status = 0;
  std::uint8_t DatabaseStatus = 0;
  // Stamped by every request of the session, on any request thread.
  std::atomic<TDateTime> LastAccess{0};
  std::string InstanceID;
  // Held as the abstract interface: the engine's sessions work on the table
  // layer, and handler tests may give them the memory interface.
  std::unique_ptr<TRVDataInterface> SheetData;
  std::unique_ptr<TRVDataInterface> MasterData;
  TRVCallerOrigin Origin;

  std::string GetDatabaseName() const;
  void GetID(TRVUserID& id) const;

  // "" closes the master tables; otherwise both interfaces get the folder
  // DatabaseFolder + name + ".RV5" (found ignoring case), and with
  // definitions the master tables are opened from them.
  void OpenDatabase(const std::string& name, const TRVFieldDefListObjectList* fieldDefs);
  void OpenDatabaseFolder(const std::string& relativeFolder, const TRVFieldDefListObjectList* fieldDefs);
  // With a header: the sheet's tables from the definitions; without: closed.
  void OpenSheet(const TRVQuoteInfo* header, const TRVFieldDefListObjectList* fieldDefs);

  std::int32_t LoadProducts(bool master, TRVProductDataGrid& grid, bool allDashCodes, bool withPictures,
                            const TRVPictureResolver& resolver = {});
  std::int32_t SaveProducts(bool master, TRVProductDataGrid& grid, bool stampAuthor, bool updateVersions,
                            bool allowNew, bool replaceRows);
  std::int32_t DeleteProducts(bool master, TRVProductDataGrid& grid);
  int SetColumnKinds(bool master, TRVProductDataGrid& grid);
  std::int32_t ReplaceCategory(const TGUID& oldID, const TGUID& newID);
  void SetDatabaseStatus(std::uint8_t status);
  // Takes the new status only when it is 1 or the current one is 1.
  void SetStatus(std::uint8_t status);
  // Packed user, address, database, sheet, instance, then a 0 byte.
  void SaveToStream(TStream& stream) const;

private:
  TRVDataInterface& Data(bool master) { return master ? *MasterData : *SheetData; }
};

using TRVUserPtr = std::shared_ptr<TRVUser>;

class TRVUserList : public TRVThreadList<TRVUser> {
public:
  // Makes the data interfaces of new entries (empty: the table layer's).
  TRVDataInterfaceFactory DataFactory;
  // The clock of LastAccess stamps (UTC), and of the idle time that the
  // engine measures against them; tests set their own.
  std::function<TDateTime()> Clock = Norv_NowUTC;

  // -2 for a blank name or address, -1 when the caller has an entry; else
  // the index of the new entry, which belongs to origin.
  int Add(const std::string& databaseFolder, std::string_view userName, std::string_view instanceID,
          std::string_view address, TRVCallerOrigin origin = {}, const std::string& tempFolder = {});
  // ERROR_INVALIDUSER when no entry of this origin matches, else RESULT_OK.
  int Remove(const TRVUserID& id, TRVCallerOrigin origin);
  // The caller's entry, only when it belongs to the same connection and
  // kind (internal or not); empty otherwise.
  TRVUserPtr FindUser(const TRVUserID& id, TRVCallerOrigin origin) const;
  int IndexOf(std::string_view userName, std::string_view address, std::string_view instanceID) const;
  // The caller's entry whatever connection it belongs to, but only of the
  // caller's kind (a peer never reaches an internal session).
  TRVUserPtr FindAnyConnection(const TRVUserID& id) const;
  // Binds the caller's entry of its kind to the caller's connection; false
  // when it has none.  Only after its credentials were checked.
  bool Rebind(const TRVUserID& id);

  int NumUsersByDatabase(std::string_view name) const;
  int NumUsersByDatabaseAndForm(std::string_view name, std::string_view sheet) const;
  int NumUsersByOpenForm(std::string_view sheet) const;
  void SetUserStatusByDatabase(std::string_view name, std::uint8_t status, const std::string& text,
                               const TRVUser* except);
  void CloseSheetForAll(std::string_view sheetFile);
  // int32 -1, int32 count, every entry's record.
  void SaveToStream(TStream& stream) const;
};

}  // namespace rv
