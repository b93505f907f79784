#include "platform/db/FreeQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/DbError.h"

namespace rv::db {

namespace {

// SQLite's core scalar, aggregate, date and window functions.  Left out are
// those that reach outside the query (load_extension, fts3_tokenizer, the
// compile options) and any a later extension might add.  Sorted, for the
// binary search.
constexpr std::string_view kFreeQueryFunctions[] = {
    "abs", "avg", "changes", "char", "coalesce", "concat", "concat_ws", "count", "cume_dist",
    "current_date", "current_time", "current_timestamp", "date", "datetime", "dense_rank",
    "first_value", "format", "glob", "group_concat", "hex", "ifnull", "iif", "instr", "julianday",
    "lag", "last_insert_rowid", "last_value", "lead", "length", "like", "likelihood", "likely",
    "lower", "ltrim", "max", "min", "nth_value", "ntile", "nullif", "octet_length", "percent_rank",
    "printf", "quote", "random", "randomblob", "rank", "replace", "round", "row_number", "rtrim",
    "sign", "soundex", "sqlite_version", "strftime", "string_agg", "substr", "substring", "sum",
    "time", "timediff", "total", "total_changes", "trim", "typeof", "unhex", "unicode", "unixepoch",
    "unlikely", "upper", "zeroblob",
};

bool IsFreeQueryFunction(const char* name) {
  if (!name) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return std::binary_search(std::begin(kFreeQueryFunctions), std::end(kFreeQueryFunctions), lower);
}

// For SQLITE_FUNCTION the second name is the function's.
int ReadOnlyAuthorizer(void*, int action, const char*, const char* name, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      return IsFreeQueryFunction(name) ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

// ---- printf and format -------------------------------------------------------
//
// SQLite's printf builds a field of the width or precision it is given one
// character at a time, without a look at the length limit until each
// character is added: '%.*c' with 2e9 runs for many seconds inside one step,
// where no progress handler can stop it, and then answers NULL.  Free
// queries get a printf that refuses such a field at once and otherwise
// hands the call to the real one, run on a private in-memory connection.

// The largest width or precision the format asks for; a '*' takes its value
// from the next argument, as SQLite's printf does.
std::int64_t LargestField(const char* format, int argc, sqlite3_value** argv) {
  std::int64_t largest = 0;
  int next = 1;
  const auto star = [&]() -> std::int64_t {
    if (next >= argc) return 0;
    return std::llabs(static_cast<long long>(sqlite3_value_int64(argv[next++])));
  };
  for (const char* p = format; p && *p; ++p) {
    if (*p != '%') continue;
    if (*++p == '%') continue;
    while (*p && std::string_view("-+ #0,!").find(*p) != std::string_view::npos) ++p;
    std::int64_t width = 0, precision = 0;
    if (*p == '*') {
      width = star();
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') width = std::min<std::int64_t>(width * 10 + (*p++ - '0'), INT32_MAX);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        precision = star();
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') precision = std::min<std::int64_t>(precision * 10 + (*p++ - '0'), INT32_MAX);
      }
    }
    largest = std::max({largest, width, precision});
    if (!*p) break;
    ++next;  // the conversion's own argument
  }
  return largest;
}

// The private connection and one statement per argument count.
struct TPrintfGate {
  sqlite3* plain = nullptr;
  int maxValueBytes = 0;
  std::vector<sqlite3_stmt*> statements;

  ~TPrintfGate() {
    for (sqlite3_stmt* st : statements) sqlite3_finalize(st);
    sqlite3_close_v2(plain);
  }
  sqlite3_stmt* Statement(int argc) {
    const auto slot = static_cast<std::size_t>(argc);
    if (slot >= statements.size()) statements.resize(slot + 1, nullptr);
    if (!statements[slot]) {
      std::string sql = "SELECT printf(";
      for (int i = 1; i <= argc; ++i) sql += (i > 1 ? ",?" : "?") + std::to_string(i);
      sqlite3_prepare_v2(plain, (sql + ")").c_str(), -1, &statements[slot], nullptr);
    }
    return statements[slot];
  }
};

void CheckedPrintf(sqlite3_context* context, int argc, sqlite3_value** argv) {
  auto* gate = static_cast<TPrintfGate*>(sqlite3_user_data(context));
  if (argc < 1) return;  // NULL, as printf() answers
  const auto* format = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (LargestField(format, argc, argv) >= gate->maxValueBytes) {
    sqlite3_result_error_toobig(context);
    return;
  }
  sqlite3_stmt* st = gate->Statement(argc);
  if (!st) {
    sqlite3_result_error(context, sqlite3_errmsg(gate->plain), -1);
    return;
  }
  for (int i = 0; i < argc; ++i) sqlite3_bind_value(st, i + 1, argv[i]);
  if (sqlite3_step(st) == SQLITE_ROW)
    sqlite3_result_value(context, sqlite3_column_value(st, 0));
  else if (sqlite3_errcode(gate->plain) == SQLITE_TOOBIG)
    sqlite3_result_error_toobig(context);
  else
    sqlite3_result_error(context, sqlite3_errmsg(gate->plain), -1);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
}

// How often (in virtual machine steps) the progress handler looks at the
// clock: often enough for a prompt stop, rarely enough to cost nothing.
constexpr int kProgressSteps = 4000;

}  // namespace

void HardenConnection(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

void PrepareFreeQueryConnection(sqlite3* db, const FreeQueryLimits& limits) {
  sqlite3_set_authorizer(db, ReadOnlyAuthorizer, nullptr);
  const int maxValueBytes = std::max(1, limits.maxValueBytes);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, maxValueBytes);
  auto gate = std::make_unique<TPrintfGate>();
  gate->maxValueBytes = maxValueBytes;
  if (sqlite3_open_v2(":memory:", &gate->plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
    throw EDbError("Cannot open the connection for printf");
  HardenConnection(gate->plain);
  sqlite3_limit(gate->plain, SQLITE_LIMIT_LENGTH, maxValueBytes);
  // One gate serves both names ("format" is printf's other name); the
  // connection owns it and frees it when it closes.
  TPrintfGate* shared = gate.release();
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function_v2(db, "printf", -1, flags, shared, CheckedPrintf, nullptr, nullptr,
                                      [](void* g) { delete static_cast<TPrintfGate*>(g); });
  if (rc == SQLITE_OK) rc = sqlite3_create_function_v2(db, "format", -1, flags, shared, CheckedPrintf, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw EDbError("Cannot set the checked printf: " + std::string(sqlite3_errstr(rc)), rc);
}

TFreeQueryGuard::TFreeQueryGuard(sqlite3* db, const FreeQueryLimits& limits)
    : db_(db), limits_(limits), deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.timeLimitMs)) {
  sqlite3_progress_handler(db_, kProgressSteps, Progress, this);
}

TFreeQueryGuard::~TFreeQueryGuard() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int TFreeQueryGuard::Progress(void* guard) {
  auto* g = static_cast<TFreeQueryGuard*>(guard);
  if (std::chrono::steady_clock::now() < g->deadline_) return 0;
  g->expired = true;
  return 1;  // interrupts the statement
}

void TFreeQueryGuard::CountRow(const std::vector<Value>& row) {
  // Each value costs its holder and its bytes, each row its vector.
  bytes_ += static_cast<std::int64_t>(sizeof(row) + row.size() * sizeof(Value));
  for (const Value& v : row)
    if (v.kind() == Value::Kind::kText || v.kind() == Value::Kind::kBytes) bytes_ += static_cast<std::int64_t>(v.Str().size());
  if (++rows_ > limits_.maxRows)
    throw EDbError("The query's result exceeds the limit of " + std::to_string(limits_.maxRows) + " rows");
  if (bytes_ > limits_.maxResultBytes)
    throw EDbError("The query's result exceeds the limit of " + std::to_string(limits_.maxResultBytes) + " bytes");
}

}  // namespace rv::db
