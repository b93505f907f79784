// The engine state: the logged-on sessions with their database and sheet,
// written so that they survive an unloading and reloading of the engine
// (server stop and start, a reboot, the hand-over to a newer engine).
//
// Stream: int32 -1 (version 1), int32 count, then per session the packed
// user name, address, database, sheet and instance id and one reserved
// byte.  Version 0 streams begin with the count and end their records after
// the sheet.
//
// The host's own save reply carries, after the stream, the connection each
// session belongs to (int32 count; per session uint64 connection id and the
// packed user name, address and instance id).  The stream and the file keep
// their format; a load that finds the table binds each restored session to
// its connection again, so its user stays logged on over the reload.
// Sessions without a binding (a load of the file) belong to no connection
// until their user logs on again.
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include <limits>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "platform/stream/AtomicFile.h"

namespace rv {
namespace {

// The connection of a restored session that no connection has taken yet.
constexpr std::uint64_t kUnboundConnection = std::numeric_limits<std::uint64_t>::max();

// The newest stream version, written as its negation before the count.
constexpr int kStateVersion = 1;

// Four packed strings of at least one byte each; version 1 adds a fifth
// and the reserved byte.
std::size_t MinRecordBytes(int version) { return version > 0 ? 6 : 4; }

struct TSessionRecord {
  std::string UserName, Address, Database, Sheet, InstanceID;
  std::uint8_t Reserved = 0;
};

TSessionRecord ReadSessionRecord(TStream& stream, int version) {
  TSessionRecord r;
  r.UserName = Norv_ReadPackedStr(stream);
  r.Address = Norv_ReadPackedStr(stream);
  r.Database = Norv_ReadPackedStr(stream);
  r.Sheet = Norv_ReadPackedStr(stream);
  if (version > 0) {
    r.InstanceID = Norv_ReadPackedStr(stream);
    r.Reserved = stream.ReadU8();
  }
  return r;
}

void WriteBindings(const TRVUserList& users, TStream& stream) {
  const auto sessions = users.Snapshot();
  stream.WriteI32(static_cast<std::int32_t>(sessions.size()));
  for (const TRVUserPtr& u : sessions) {
    stream.WriteU64(u->Origin.ConnectionID);
    Norv_WritePackedStr(u->UserName, stream);
    Norv_WritePackedStr(u->Address, stream);
    Norv_WritePackedStr(u->InstanceID, stream);
  }
}

void ReadBindings(TRVUserList& users, TStream& stream) {
  // uint64 and three packed strings per entry.
  const std::size_t count = stream.CheckCount(stream.ReadI32(), 11);
  for (std::size_t i = 0; i < count; ++i) {
    TRVUserID id;
    id.ConnectionID = stream.ReadU64();
    id.UserName = Norv_ReadPackedStr(stream);
    id.Address = Norv_ReadPackedStr(stream);
    id.InstanceID = Norv_ReadPackedStr(stream);
    users.Rebind(id);
  }
}

}  // namespace

int TRVEngine::LogoffEntry(const TRVUser& user) {
  TRVUserID id;
  user.GetID(id);
  id.ConnectionID = user.Origin.ConnectionID;
  id.Internal = user.Origin.Internal;
  return Logoff(id);
}

void TRVEngine::SaveState(TStream& reply, bool withBindings) {
  TRVUserID account;
  account.UserName = kServerAccountName;
  DisconnectOrphanedUsers(account, true);
  TMemoryStream state;
  users_.SaveToStream(state);
  const std::string file = GetSaveStateFileName();
  Norv_ForceFolder(rootDir_ + "Programs/");
  // The file re-creates sessions without asking for passwords: only the
  // server's own account may read it.
  WriteFileAtomic(file, state.Bytes(), 0600);
  reply.WriteBytes(state.Bytes());
  if (withBindings) WriteBindings(users_, reply);
}

void TRVEngine::LoadState(TStream& request) {
  Norv_DebugStr("Loading State");
  for (int i = users_.Count() - 1; i >= 0; --i) LogoffEntry(*users_.Get(i));

  // The first int32 is the count of a version 0 stream or minus the
  // version: -1 is the only one written.  Anything below is damage, refused
  // before it is negated or counted with.
  const std::int32_t first = request.ReadI32();
  if (first < -kStateVersion)
    throw EStreamError("Stream read error: the saved state's version mark " + std::to_string(first) +
                       " is not one this engine reads");
  const int version = first < 0 ? kStateVersion : 0;
  const std::int32_t count = first < 0 ? request.ReadI32() : first;
  Norv_DebugStr("Savestate version=" + std::to_string(version) + " userCount=" + std::to_string(count));
  // Nothing is taken by the count: it must fit the bytes that follow.
  const std::size_t records = request.CheckCount(count, MinRecordBytes(version));

  for (std::size_t n = 0; n < records; ++n) {
    const TSessionRecord r = ReadSessionRecord(request, version);
    Norv_DebugStr("Adding User: " + r.UserName + " " + r.Address + " " + r.Database + " " + r.Sheet + " " +
                  r.InstanceID + " " + (r.Reserved ? "True" : "False"));
    const int index = users_.Add(databaseDir_, r.UserName, r.InstanceID, r.Address,
                                TRVCallerOrigin{kUnboundConnection, false}, tempDir_);
    if (index < 0) continue;
    const TRVUserPtr user = users_.Get(index);
    try {
      Norv_DebugStr("OpenDatabase: " + std::to_string(index));
      if (!Trim(r.Database).empty()) OpenDatabase(*user, Trim(r.Database));
      if (!Trim(r.Sheet).empty()) {
        const auto database = databases_.FindDatabase(user->GetDatabaseName());
        if (database && !user->GetDatabaseName().empty()) {
          const int opened = OpenSheet(Trim(r.Sheet), *user, database);
          if (opened != RESULT_OK && opened != RESULT_TABLE_RESTRUCTURED)
            Norv_DebugStr("OpenSheet: " + r.Sheet + " " + std::to_string(opened));
        }
      }
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("ERROR: ") + e.what());
      LogoffEntry(*user);
    }
  }
  if (request.Remaining() > 0) ReadBindings(users_, request);
  Norv_DebugStr("Loaded State");
  request.SetSize(0);
}

void RegisterStateHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  // Both are host-only in the request table: from a connection they answer
  // 3004 before they get here.
  manager.SetHandler(REQUEST_SYSTEM_SAVE, [e](const TRVUserID& id, TStream&, TStream& reply) {
    e->SaveState(reply, id.HostCall);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_SYSTEM_LOAD, [e](const TRVUserID&, TStream& request, TStream&) {
    e->LoadState(request);
    return RESULT_OK;
  });
}

}  // namespace rv
