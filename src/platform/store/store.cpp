#include "platform/store/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <sys/file.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/result.h"
#include "platform/store/aside.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

// Index order matches std::variant's, so `Type(value.index())` is the value's type.
enum class Type { Int, Float, String };
using Value = std::variant<int32_t, float, std::string>;

Type type_of(const Value& v) {
  return static_cast<Type>(v.index());
}

// Written to the `type` column: readable in the sqlite3 shell when a player's file needs a look.
const char* type_tag(Type t) {
  switch (t) {
    case Type::Int:
      return "int";
    case Type::Float:
      return "float";
    case Type::String:
      return "string";
  }
  return "";
}

std::string_view type_phrase(Type t) {
  switch (t) {
    case Type::Int:
      return "an integer";
    case Type::Float:
      return "a float";
    case Type::String:
      return "a string";
  }
  return "";
}

std::string_view zero_text(Type t) {
  switch (t) {
    case Type::Int:
      return "0";
    case Type::Float:
      return "0.0";
    case Type::String:
      return "\"\"";
  }
  return "";
}

// Bits, not ==, for floats: -0.0 replaces 0.0, and a NaN written twice is written once.
bool same_value(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

std::string quoted(const fs::path& p) {
  return "\"" + p.string() + "\"";
}

// Why a file could not be opened. `bad_file`: it opened, but is not a store we can read (move it
// aside); otherwise we could not get at it at all (run in memory).
struct OpenError {
  OpenError() = default;
  OpenError(bool bad, std::string why, bool busy = false) : what(std::move(why)), bad_file(bad), busy(busy) {}
  std::string what;
  std::string where;  // left empty: the messages built from `what` name the file themselves
  bool bad_file = false;
  bool busy = false;  // another connection held the file: worth another try
};

// Each step of opening a store: its outcome, or why the file could not be opened.
template <typename T = void>
using Opened = Result<T, OpenError>;

OpenError sql_error(sqlite3* db, int rc, std::string_view during) {
  const int primary = rc & 0xff;
  const bool bad = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
  std::string what(during);
  what += ": ";
  what += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return OpenError(bad, what, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

// How long a statement waits for another connection (a second game, the sqlite3 shell) to let go.
constexpr int kBusyTimeoutMs = 3000;

// The data directory's owner: one game process at a time writes a store. An advisory lock on
// `<file>.lock`, released by the kernel however the process ends, so a crash never leaves it taken.
class DirectoryLock {
 public:
  enum class Result { Taken, InUse, Unavailable };
  Result take(const fs::path& file) {
    fs::path lock = file;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return Result::Unavailable;  // a read-only directory: the open below says what it can
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return Result::Taken;
    const bool in_use = errno == EWOULDBLOCK;
    release();
    return in_use ? Result::InUse : Result::Unavailable;
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() { release(); }

 private:
  int fd_ = -1;
};

struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (db) sqlite3_close(db);
  }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt); }

  Opened<> prepare(sqlite3* db, const char* sql) {
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) return sql_error(db, rc, sql);
    return {};
  }
};

Opened<> exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return sql_error(db, rc, sql);
  return {};
}

// First column of the first row of `sql` as text ("" for no row).
Opened<std::string> query_text(sqlite3* db, const char* sql) {
  Statement s;
  if (Opened<> prepared = s.prepare(db, sql); !prepared.ok()) return std::move(prepared).error();
  const int rc = sqlite3_step(s.stmt);
  if (rc == SQLITE_DONE) return std::string();
  if (rc != SQLITE_ROW) return sql_error(db, rc, sql);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
  return text ? std::string(text) : std::string();
}

constexpr const char* kCreateTable =
    "CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
    "WITHOUT ROWID";

// Whether our table is there. A table of another shape, or a database of other tables only, is
// somebody else's data (or an edit gone wrong): not ours to write into.
Opened<bool> check_table(sqlite3* db) {
  Opened<std::string> ours =
      query_text(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'saved_values'");
  if (!ours.ok()) return std::move(ours).error();
  if (ours.value() == "0") {
    Opened<std::string> tables = query_text(db, "SELECT count(*) FROM sqlite_master");
    if (!tables.ok()) return std::move(tables).error();
    if (tables.value() != "0") return OpenError(true, "the database holds other tables and no saved values");
    return false;
  }
  Statement info;
  if (Opened<> prepared =
          info.prepare(db, "SELECT name, pk FROM pragma_table_info('saved_values') ORDER BY cid");
      !prepared.ok())
    return std::move(prepared).error();
  const std::pair<std::string_view, int> expected[] = {{"key", 1}, {"type", 0}, {"value", 0}};
  std::size_t n = 0;
  int rc;
  while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 0));
    const int pk = sqlite3_column_int(info.stmt, 1);
    if (n >= std::size(expected) || !name || expected[n].first != name || expected[n].second != pk)
      return OpenError(true, "the saved values table has another shape");
    ++n;
  }
  if (rc != SQLITE_DONE) return sql_error(db, rc, "reading the table shape");
  if (n != std::size(expected)) return OpenError(true, "the saved values table has another shape");
  return true;
}

Opened<Value> read_row(sqlite3_stmt* row) {
  const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  const auto* tag = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
  const std::string_view type = tag ? tag : "";
  const int held = sqlite3_column_type(row, 2);
  auto bad = [&](const char* why) {
    return OpenError(true, "row \"" + std::string(key ? key : "") + "\" " + why);
  };
  if (type == "int") {
    if (held != SQLITE_INTEGER) return bad("holds no integer");
    const sqlite3_int64 v = sqlite3_column_int64(row, 2);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return bad("holds an integer out of range");
    return Value(static_cast<int32_t>(v));
  }
  if (type == "float") {
    // SQLite turns a NaN into NULL on the way in.
    if (held == SQLITE_NULL) return Value(std::numeric_limits<float>::quiet_NaN());
    if (held != SQLITE_FLOAT && held != SQLITE_INTEGER) return bad("holds no number");
    return Value(static_cast<float>(sqlite3_column_double(row, 2)));
  }
  if (type == "string") {
    if (held != SQLITE_TEXT) return bad("holds no text");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
    return Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
  }
  return bad(("has an unknown type \"" + std::string(type) + "\"").c_str());
}

}  // namespace

struct Store::Impl {
  // `read_only`: only read the values (a copy for a second process), write nothing to the file.
  static Opened<std::unique_ptr<Impl>> connect(const fs::path& file, bool read_only = false);
  static Opened<std::unique_ptr<Impl>> connect_with_retries(const fs::path& file, bool read_only);
  // The file proved readable: WAL mode, our table, the write statements.
  Opened<> make_writable(const fs::path& path, bool has_table);
  // The values of `file` in memory, with no connection: a second process's copy.
  static std::unique_ptr<Impl> copy_of(const fs::path& file);
  // Keeps a copy of the file and drops the rows that could not be read. False when no copy could be
  // made: the file is then left as it is, and the run plays on the good keys in memory.
  Opened<bool> set_aside_bad_rows(const fs::path& path);

  // Declared first so that the directory is let go of last, after the file is closed.
  std::unique_ptr<DirectoryLock> lock;
  // Declared before the statements so that it is closed after they are finalized.
  Connection conn;
  fs::path file;  // empty for in-memory stores, which have no connection: the cache is all
  std::map<std::string, Value, std::less<>> values;
  mutable std::set<std::pair<std::string, Type>> warned;
  // The row tables: what they hold, which of them are in the file, and names taken by tables of
  // another shape (not ours to read or write).
  using Table = std::map<std::string, Row, std::less<>>;
  std::map<std::string, Table, std::less<>> tables;
  std::set<std::string, std::less<>> tables_in_file;
  std::set<std::string, std::less<>> foreign_tables;
  Opened<> load_tables();
  // Runs one statement made for the occasion (the row tables' writes are rare).
  bool run_once(const std::string& sql, std::string_view what,
                const std::function<void(sqlite3_stmt*)>& bind = {});

  Statement upsert, erase_all, savepoint, release, rollback_to, rollback;
  int depth = 0;
  bool flush_pending = false;
  bool write_failing = false;   // logged once until a write succeeds again
  bool file_read_only = false;  // the file opened, but cannot be written
  int failed_writes = 0;        // counted, so a transaction knows that one of its writes failed
  bool writes_off = false;      // a transaction that could not start: its writes stay off the file
  std::string last_error;
  // Rows that could not be read at open, with why: left out, and dropped from the file.
  std::vector<std::pair<std::string, std::string>> bad_rows;

  // Steps a prepared write statement; a failure is logged, and the cache keeps the value so the run
  // goes on as if saved.
  bool run(Statement& s, std::string_view what, std::string_view key = {}) {
    if (!s.stmt) return true;
    const int rc = sqlite3_step(s.stmt);
    sqlite3_reset(s.stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
      write_failing = false;
      return true;
    }
    ++failed_writes;
    last_error = sqlite3_errmsg(conn.db);
    // Inside a transaction the transaction reports its failure, once, when it is rolled back; the rest
    // of its writes need not wait for the file again, they are undone anyway.
    if (depth > 0) {
      writes_off = true;
      return false;
    }
    if (!write_failing) {
      std::string doing(what);
      if (!key.empty()) doing += " \"" + std::string(key) + "\"";
      log::error("Saved store: {} failed in {} ({}); progress may not be saved", doing, quoted(file),
                 sqlite3_errmsg(conn.db));
      write_failing = true;
    }
    return false;
  }

  void write(std::string_view key, Value v) {
    auto it = values.find(key);
    if (it != values.end() && same_value(it->second, v)) return;
    if (upsert.stmt && !writes_off) {
      sqlite3_stmt* s = upsert.stmt;
      // SQLITE_STATIC: the statement is stepped and reset before `key` and `v` go away.
      sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 2, type_tag(type_of(v)), -1, SQLITE_STATIC);
      if (const int32_t* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(s, 3, *i);
      } else if (const float* f = std::get_if<float>(&v)) {
        sqlite3_bind_double(s, 3, static_cast<double>(*f));  // exact: every float is a double
      } else {
        const std::string& str = std::get<std::string>(v);
        sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
      }
      run(upsert, "saving", key);
    }
    if (it == values.end())
      values.emplace(std::string(key), std::move(v));
    else
      it->second = std::move(v);
  }

  template <typename T>
  T read(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end()) return T{};
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    const Type wanted = type_of(Value(T{}));
    if (warned.emplace(std::string(key), wanted).second) {
      log::warning("Saved store: \"{}\" holds {}, read as {}; reading {} instead", key,
                   type_phrase(type_of(it->second)), type_phrase(wanted), zero_text(wanted));
    }
    return T{};
  }

  // Undoes the innermost transaction. The outermost one is rolled back whole: ROLLBACK TO followed by
  // RELEASE would commit an empty transaction, which still counts as a change of the file.
  void undo() {
    if (depth > 0) {
      run(rollback_to, "rolling back");
      run(release, "rolling back");
    } else {
      run(rollback, "rolling back");
    }
  }

  void checkpoint() {
    if (!conn.db) return;
    const int rc = sqlite3_wal_checkpoint_v2(conn.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK)
      log::error("Saved store: flushing {} failed ({})", quoted(file), sqlite3_errmsg(conn.db));
  }
};

Opened<std::unique_ptr<Store::Impl>> Store::Impl::connect(const fs::path& file, bool read_only) {
  auto impl = std::make_unique<Store::Impl>();
  sqlite3*& db = impl->conn.db;
  const int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) return sql_error(db, rc, "opening");
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Closing checkpoints and deletes the -wal, even over a main file found bad; until the file has
  // proved readable, keep the -wal as it is, to be moved aside with it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Nothing is written before the file has proved readable, so that a file moved aside is moved
  // as it was found. Garbage passes sqlite3_open; the first statement is where it shows
  // (SQLITE_NOTADB). Damaged pages deep in the file are found only by a check; the store is small,
  // so it is cheap.
  Opened<std::string> check = query_text(db, "PRAGMA quick_check");
  if (!check.ok()) return std::move(check).error();
  if (check.value() != "ok") return OpenError(true, "the integrity check failed: " + check.value());
  Opened<bool> table = check_table(db);
  if (!table.ok()) return std::move(table).error();
  const bool has_table = table.value();
  if (has_table) {
    Statement rows;
    if (Opened<> prepared = rows.prepare(db, "SELECT key, type, value FROM saved_values"); !prepared.ok())
      return std::move(prepared).error();
    int step;
    while ((step = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0));
      std::string name(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(rows.stmt, 0)));
      // One bad row costs that key only; every other key is kept.
      Opened<Value> value = read_row(rows.stmt);
      if (value.ok())
        impl->values.emplace(name, std::move(value).value());
      else
        impl->bad_rows.emplace_back(std::move(name), value.error().what);
    }
    if (step != SQLITE_DONE) return sql_error(db, step, "reading saved values");
    if (Opened<> tables = impl->load_tables(); !tables.ok()) return std::move(tables).error();
  }
  if (read_only) return impl;
  if (sqlite3_db_readonly(db, "main") == 1) {
    impl->file_read_only = true;
    return impl;
  }
  // With rows left out, Store::open keeps a copy of the file before anything is written to it.
  if (impl->bad_rows.empty())
    if (Opened<> writable = impl->make_writable(file, has_table); !writable.ok())
      return std::move(writable).error();
  return impl;
}

Opened<> Store::Impl::make_writable(const fs::path& path, bool has_table) {
  sqlite3* db = conn.db;
  // In WAL mode NORMAL syncs only at checkpoints. A commit is in the WAL, in the OS's cache, as soon
  // as it returns, so killing the process loses nothing; only a power cut can drop the latest
  // commits, and even then the file stays consistent. FULL would cost an fsync per write.
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
    if (Opened<> done = exec(db, sql); !done.ok()) return done;
  if (!has_table)
    if (Opened<> made = exec(db, kCreateTable); !made.ok()) return made;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
#ifdef __EMSCRIPTEN__
  // In the browser the file is in the page's memory: after each commit the page copies it to IndexedDB
  // (web/busline-page.js), so a reload or a closed tab loses nothing written.
  sqlite3_commit_hook(
      db,
      [](void*) {
        EM_ASM({
          if (Module.buslineCommitted) Module.buslineCommitted();
        });
        return 0;
      },
      nullptr);
#endif

  const std::pair<Statement*, const char*> statements[] = {
      {&upsert, "INSERT OR REPLACE INTO saved_values (key, type, value) VALUES (?1, ?2, ?3)"},
      {&erase_all, "DELETE FROM saved_values"},
      {&savepoint, "SAVEPOINT store_transaction"},
      {&release, "RELEASE store_transaction"},
      {&rollback_to, "ROLLBACK TO store_transaction"},
      {&rollback, "ROLLBACK"},
  };
  for (const auto& [statement, sql] : statements)
    if (Opened<> prepared = statement->prepare(db, sql); !prepared.ok()) return prepared;
  file = path;
  return {};
}

Opened<> Store::Impl::load_tables() {
  sqlite3* db = conn.db;
  Statement names;
  if (Opened<> prepared =
          names.prepare(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'saved_values'");
      !prepared.ok())
    return prepared;
  std::vector<std::string> found;
  int rc;
  while ((rc = sqlite3_step(names.stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(names.stmt, 0));
    if (name && valid_table_name(name)) found.emplace_back(name);
  }
  if (rc != SQLITE_DONE) return sql_error(db, rc, "listing the tables");
  for (const std::string& name : found) {
    Statement info;
    if (Opened<> prepared = info.prepare(db, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid");
        !prepared.ok())
      return prepared;
    sqlite3_bind_text(info.stmt, 1, name.c_str(), -1, SQLITE_STATIC);
    const std::pair<std::string_view, int> expected[] = {{"key", 1}, {"number", 0}, {"text", 0}};
    std::size_t n = 0;
    bool ours = true;
    while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
      const auto* column = reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 0));
      if (n >= std::size(expected) || !column || expected[n].first != column ||
          expected[n].second != sqlite3_column_int(info.stmt, 1))
        ours = false;
      ++n;
    }
    if (rc != SQLITE_DONE) return sql_error(db, rc, "reading a table's shape");
    if (!ours || n != std::size(expected)) {
      foreign_tables.insert(name);
      continue;
    }
    tables_in_file.insert(name);
    Table& table = tables[name];
    Statement rows;
    const std::string sql = "SELECT key, number, text FROM \"" + name + "\"";
    if (Opened<> prepared = rows.prepare(db, sql.c_str()); !prepared.ok()) return prepared;
    while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0));
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 2));
      if (!key || sqlite3_column_type(rows.stmt, 1) != SQLITE_INTEGER) {
        log::warning("Saved store: a row of table \"{}\" is unreadable; left out", name);
        continue;
      }
      Row row{key, sqlite3_column_int64(rows.stmt, 1),
              text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(rows.stmt, 2))) : ""};
      table.emplace(row.key, std::move(row));
    }
    if (rc != SQLITE_DONE) return sql_error(db, rc, "reading a table");
  }
  return {};
}

bool Store::Impl::run_once(const std::string& sql, std::string_view what,
                           const std::function<void(sqlite3_stmt*)>& bind) {
  Statement s;
  const int rc = sqlite3_prepare_v2(conn.db, sql.c_str(), -1, &s.stmt, nullptr);
  if (rc != SQLITE_OK) {
    ++failed_writes;
    last_error = sqlite3_errmsg(conn.db);
    if (depth > 0) {
      writes_off = true;
    } else {
      log::error("Saved store: {} failed in {} ({})", what, quoted(file), last_error);
    }
    return false;
  }
  if (bind) bind(s.stmt);
  return run(s, what);
}

namespace {

bool taken(const fs::path& p) {
  std::error_code ec;
  // An error other than "not there" counts as taken: better another name than a replaced file.
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

fs::path with_suffix(const fs::path& p, const char* suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

void log_unsaved(const fs::path& file, std::string_view why) {
  log::error("Saved store: cannot open {} ({}); progress will not be saved this run", quoted(file), why);
}

}  // namespace

namespace store_detail {

fs::path aside_path(const fs::path& file, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.filename().string() + ".corrupt-" + stamp;
  for (int n = 1; n <= 1000; ++n) {
    const fs::path candidate = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    if (!taken(candidate) && !taken(with_suffix(candidate, "-wal")) && !taken(with_suffix(candidate, "-shm")))
      return candidate;
  }
  return {};
}

}  // namespace store_detail

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

Store Store::open_in_memory() {
  return Store(std::make_unique<Impl>());
}

// Connects, trying again while another connection holds the file (two games starting at once, each
// setting up the file): each try already waits kBusyTimeoutMs inside SQLite.
Opened<std::unique_ptr<Store::Impl>> Store::Impl::connect_with_retries(const fs::path& file, bool read_only) {
  for (int attempt = 1;; ++attempt) {
    Opened<std::unique_ptr<Impl>> connected = connect(file, read_only);
    if (connected.ok() || !connected.error().busy || attempt == 3) return connected;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

namespace {

std::string describe_bad_rows(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string out;
  for (const auto& [key, why] : rows) out += (out.empty() ? "" : "; ") + why;
  return out;
}

}  // namespace

std::unique_ptr<Store::Impl> Store::Impl::copy_of(const fs::path& file) {
  auto copy = std::make_unique<Impl>();
  std::error_code ec;
  if (!fs::exists(file, ec)) return copy;
  Opened<std::unique_ptr<Impl>> found = Impl::connect_with_retries(file, /*read_only=*/true);
  if (found.ok()) {
    copy->values = std::move(found.value()->values);
    copy->tables = std::move(found.value()->tables);
  } else {
    log::warning("Saved store: could not read {} ({}); starting from fresh progress", quoted(file),
                 found.error().what);
  }
  return copy;
}

Store Store::open_copy(const fs::path& file) {
  return Store(Impl::copy_of(file));
}

Store Store::open(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    log_unsaved(file, "cannot create " + quoted(file.parent_path()) + ": " + ec.message());
    return open_in_memory();
  }

  // A second game on the same data directory plays on a copy: two writers, each from its own view of
  // the progress, would take it backwards.
  auto lock = std::make_unique<DirectoryLock>();
  if (lock->take(file) == DirectoryLock::Result::InUse) {
    log::error(
        "Saved store: {} is in use by another Busline; playing on a copy of it, this run's progress will not "
        "be saved",
        quoted(file));
    return Store(Impl::copy_of(file));
  }

  std::string unreadable;
  {
    Opened<std::unique_ptr<Impl>> connected = Impl::connect_with_retries(file, /*read_only=*/false);
    Opened<bool> kept = true;  // false: the bad rows could not be set aside, play on the good keys in memory
    if (connected.ok()) {
      std::unique_ptr<Impl>& impl = connected.value();
      if (impl->file_read_only) {
        log_unsaved(file, "the file is read-only");
        auto copy = std::make_unique<Impl>();
        copy->values = std::move(impl->values);
        copy->tables = std::move(impl->tables);
        return Store(std::move(copy));
      }
      if (!impl->bad_rows.empty()) kept = impl->set_aside_bad_rows(file);
      if (kept.ok() && !kept.value()) {
        auto copy = std::make_unique<Impl>();
        copy->values = std::move(impl->values);
        copy->tables = std::move(impl->tables);
        return Store(std::move(copy));
      }
      if (kept.ok()) {
        impl->lock = std::move(lock);
        return Store(std::move(impl));
      }
    }
    const OpenError& failure = connected.ok() ? kept.error() : connected.error();
    if (!failure.bad_file) {
      log_unsaved(file, failure.what);
      return open_in_memory();
    }
    unreadable = failure.what;
  }

  // The connection is closed by now. Keep the player's file rather than write over it: it may be
  // rescued by hand.
  const fs::path aside = store_detail::aside_path(file, std::time(nullptr));
  if (aside.empty()) {
    log_unsaved(file, unreadable + "; found no free name to move it aside");
    return open_in_memory();
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const fs::path from = with_suffix(file, suffix);
    if (*suffix && !taken(from)) continue;
    fs::rename(from, with_suffix(aside, suffix), ec);
    if (ec) {
      log_unsaved(file, unreadable + "; moving " + quoted(from) + " aside failed: " + ec.message());
      return open_in_memory();
    }
  }
  log::error("Saved store: {} is unreadable ({}); moved it to {} and starting with fresh progress",
             quoted(file), unreadable, quoted(aside));

  Opened<std::unique_ptr<Impl>> fresh = Impl::connect_with_retries(file, /*read_only=*/false);
  if (!fresh.ok()) {
    log_unsaved(file, fresh.error().what);
    return open_in_memory();
  }
  fresh.value()->lock = std::move(lock);
  return Store(std::move(fresh).value());
}

Opened<bool> Store::Impl::set_aside_bad_rows(const fs::path& path) {
  // A copy of the file as it was found, for rescue by hand; then only the bad rows go.
  const fs::path aside = store_detail::aside_path(path, std::time(nullptr));
  std::error_code ec;
  if (aside.empty()) {
    log_unsaved(path, describe_bad_rows(bad_rows) + "; found no free name for a copy");
    return false;
  }
  for (const char* suffix : {"", "-wal"}) {
    const fs::path from = with_suffix(path, suffix);
    if (*suffix && !taken(from)) continue;
    fs::copy_file(from, with_suffix(aside, suffix), ec);
    if (ec) {
      log_unsaved(path,
                  describe_bad_rows(bad_rows) + "; copying " + quoted(from) + " failed: " + ec.message());
      return false;
    }
  }
  if (Opened<> writable = make_writable(path, /*has_table=*/true); !writable.ok())
    return std::move(writable).error();
  Statement drop;
  if (Opened<> prepared = drop.prepare(conn.db, "DELETE FROM saved_values WHERE key = ?1"); !prepared.ok())
    return std::move(prepared).error();
  for (const auto& [key, why] : bad_rows) {
    sqlite3_bind_text(drop.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    run(drop, "dropping an unreadable row", key);
  }
  log::error(
      "Saved store: {} unreadable row(s) in {} ({}); kept every other key, and a copy of the file as {}",
      bad_rows.size(), quoted(path), describe_bad_rows(bad_rows), quoted(aside));
  return true;
}

std::vector<std::string> Store::keys() const {
  std::vector<std::string> out;
  for (const auto& [key, value] : impl_->values) out.push_back(key);
  return out;
}

bool Store::has_key(std::string_view key) const {
  return impl_->values.find(key) != impl_->values.end();
}

int32_t Store::get_int(std::string_view key) const {
  return impl_->read<int32_t>(key);
}
float Store::get_float(std::string_view key) const {
  return impl_->read<float>(key);
}
std::string Store::get_string(std::string_view key) const {
  return impl_->read<std::string>(key);
}

void Store::set_int(std::string_view key, int32_t value) {
  impl_->write(key, value);
}
void Store::set_float(std::string_view key, float value) {
  impl_->write(key, value);
}
void Store::set_string(std::string_view key, std::string_view value) {
  impl_->write(key, std::string(value));
}

void Store::flush() {
  if (impl_->depth > 0) {
    impl_->flush_pending = true;
    return;
  }
  impl_->flush_pending = false;
  impl_->checkpoint();
}

bool Store::transaction(const std::function<void()>& writes) {
  Impl& s = *impl_;
  // A savepoint rather than BEGIN, so that transactions nest.
  auto before = s.values;
  auto tables_before = s.tables;
  auto in_file_before = s.tables_in_file;
  const int failures_before = s.failed_writes;
  const bool outermost = s.depth == 0;
  const bool opened = s.run(s.savepoint, "starting a transaction");
  // Not started (the file is locked by another connection): the writes must not reach the file one by
  // one, outside any transaction.
  const bool writes_were_off = s.writes_off;
  if (!opened && s.upsert.stmt) s.writes_off = true;
  ++s.depth;
  try {
    writes();
  } catch (...) {
    --s.depth;
    if (outermost || s.failed_writes == failures_before) s.writes_off = writes_were_off;
    if (opened) s.undo();
    s.values = std::move(before);
    s.tables = std::move(tables_before);
    s.tables_in_file = std::move(in_file_before);
    throw;
  }
  --s.depth;
  if (outermost || s.failed_writes == failures_before) s.writes_off = writes_were_off;
  // All or nothing: one failed write (or a failed commit) undoes the whole transaction, in the file and
  // in the values the game reads, so that what it shows is what is saved.
  bool ok = s.failed_writes == failures_before && opened;
  if (ok && !s.run(s.release, "committing")) ok = false;
  if (!ok) {
    if (opened) s.undo();
    s.values = std::move(before);
    s.tables = std::move(tables_before);
    s.tables_in_file = std::move(in_file_before);
    if (outermost)
      log::error("Saved store: a change could not be saved in {} ({}); none of it was kept", quoted(s.file),
                 s.last_error);
  }
  if (s.depth == 0 && s.flush_pending) flush();
  return ok;
}

Store::Kind Store::kind_of(std::string_view key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return Kind::Absent;
  switch (Type(it->second.index())) {
    case Type::Int:
      return Kind::Int;
    case Type::Float:
      return Kind::Float;
    case Type::String:
      return Kind::String;
  }
  return Kind::Absent;
}

void Store::clear() {
  impl_->run(impl_->erase_all, "clearing");
  impl_->values.clear();
  impl_->warned.clear();
  if (impl_->upsert.stmt)
    for (const std::string& table : impl_->tables_in_file)
      impl_->run_once("DELETE FROM \"" + table + "\"", "clearing");
  impl_->tables.clear();
}

bool Store::valid_table_name(std::string_view table) {
  if (table.empty() || table.size() > 64 || table == "saved_values" || table.starts_with("sqlite_"))
    return false;
  for (char c : table)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::vector<Store::Row> Store::rows(std::string_view table) const {
  std::vector<Row> out;
  auto it = impl_->tables.find(table);
  if (it == impl_->tables.end()) return out;
  for (const auto& [key, row] : it->second) out.push_back(row);
  return out;
}

std::optional<Store::Row> Store::row(std::string_view table, std::string_view key) const {
  auto it = impl_->tables.find(table);
  if (it == impl_->tables.end()) return std::nullopt;
  auto r = it->second.find(key);
  if (r == it->second.end()) return std::nullopt;
  return r->second;
}

void Store::put_row(std::string_view table, const Row& row) {
  Impl& s = *impl_;
  if (!valid_table_name(table)) {
    log::error("Saved store: \"{}\" is not a table name; the row was not kept", table);
    return;
  }
  if (s.foreign_tables.count(table)) {
    log::error("Saved store: the file's table \"{}\" is not ours; the row was not kept", table);
    return;
  }
  Impl::Table& rows = s.tables[std::string(table)];
  auto it = rows.find(row.key);
  if (it != rows.end() && it->second == row) return;
  if (s.upsert.stmt && !s.writes_off) {
    const std::string name(table);
    bool made = s.tables_in_file.count(name) > 0;
    if (!made &&
        s.run_once("CREATE TABLE IF NOT EXISTS \"" + name +
                       "\" (key TEXT PRIMARY KEY NOT NULL, number INTEGER NOT NULL, text TEXT NOT NULL) "
                       "WITHOUT ROWID",
                   "making a table")) {
      s.tables_in_file.insert(name);
      made = true;
    }
    if (made)
      s.run_once("INSERT OR REPLACE INTO \"" + name + "\" (key, number, text) VALUES (?1, ?2, ?3)",
                 "saving a row", [&](sqlite3_stmt* st) {
                   sqlite3_bind_text(st, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
                   sqlite3_bind_int64(st, 2, row.number);
                   sqlite3_bind_text(st, 3, row.text.data(), static_cast<int>(row.text.size()),
                                     SQLITE_STATIC);
                 });
  }
  rows[row.key] = row;
}

void Store::set_busy_timeout(std::chrono::milliseconds wait) {
  if (impl_->conn.db) sqlite3_busy_timeout(impl_->conn.db, static_cast<int>(wait.count()));
}

bool Store::persistent() const {
  return !impl_->file.empty();
}
const fs::path& Store::file() const {
  return impl_->file;
}

namespace {
Store* g_shared_store = nullptr;
}

Store* shared_store() {
  return g_shared_store;
}
void set_shared_store(Store* store) {
  g_shared_store = store;
}

fs::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "busline";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/busline";
  // No HOME (started from a bare service environment): the user database still knows.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return fs::path(pw->pw_dir) / ".local/share/busline";
  return fs::path(".local/share/busline");
}

}  // namespace bl
