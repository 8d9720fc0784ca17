#pragma once
// The saved store: the player's progress and settings as key -> value, kept in one SQLite file.
//
// Each key (case-sensitive) holds one value of one type: a 32-bit int, a 32-bit float or a string.
// Reads come from a cache loaded at open, so they cost no I/O and can be done every frame. A write
// that changes a value is committed to the file at once, so a crash or kill loses nothing written;
// writing the value a key already holds (same type, same bits) does nothing at all.
//
// Types: reading a key with another type than it holds returns that type's zero value (0, 0.0f, "")
// and logs one warning per key and requested type, not one per read. Writing a key with another
// type replaces both its value and its type.
//
// Floats read back bit-exactly (the file keeps them as doubles), except that a NaN reads back as a
// quiet NaN without its payload: SQLite keeps no NaNs.
//
// Opening never fails. A file that is not a readable store (not SQLite, damaged pages, a table of
// another shape) is moved aside as `<name>.corrupt-<YYYYmmdd-HHMMSS>` with an error in the log, and a
// fresh store starts at the same path. Rows that cannot be read (an unknown type tag, a value of the
// wrong kind) cost only their own keys: the file is copied aside under the same kind of name, those
// rows are dropped, and every other key is kept. When the file cannot be created, opened or written
// at all (a read-only file or directory), the store logs one error and lives in memory for the run,
// with what it could read (`persistent()` is false).
//
// One process at a time owns a store's file, through an advisory lock on `<file>.lock`. A second
// process opening it logs one error and plays on a copy in memory, so that two games never write
// progress from two views of it. Statements wait up to 3 s for another connection to let go.
//
// A Store is used from one thread (the main loop). It can be moved, not copied; a moved-from Store
// may only be destroyed or assigned to.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class Store {
 public:
  // Opens or creates the store at `file`, creating missing parent directories.
  static Store open(const std::filesystem::path& file);
  // A store that is never saved: for tests and tools.
  static Store open_in_memory();
  // What `file` holds, in memory, never saved: a demo or a second game plays on it and leaves the
  // player's progress as it was. Fresh when the file is absent or unreadable (with a warning).
  static Store open_copy(const std::filesystem::path& file);

  Store(Store&&) noexcept;
  Store& operator=(Store&&) noexcept;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  bool has_key(std::string_view key) const;
  // The type a key holds, for tools and scripts that show a value as it is stored.
  enum class Kind { Absent, Int, Float, String };
  Kind kind_of(std::string_view key) const;

  // Every key, in order: for tools that take the whole store along (a replay starts from it).
  std::vector<std::string> keys() const;

  // Absent keys read as the zero value, without a warning.
  int32_t get_int(std::string_view key) const;
  float get_float(std::string_view key) const;
  std::string get_string(std::string_view key) const;

  void set_int(std::string_view key, int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);

  // Tables of rows beside the saved values, in the same file and saved the same way (a write that
  // changes a row commits at once; `transaction` and `clear` take them along): for records that are
  // not settings, such as best times. A row is a key, an integer and a text. A table is made by its
  // first write; its name is lower-case letters, digits and '_'. A table of that name and another
  // shape in the file is somebody else's: it reads as empty and is not written.
  struct Row {
    std::string key;
    std::int64_t number = 0;
    std::string text;
    bool operator==(const Row&) const = default;
  };
  static bool valid_table_name(std::string_view table);
  // In key order.
  std::vector<Row> rows(std::string_view table) const;
  std::optional<Row> row(std::string_view table, std::string_view key) const;
  // Refused with an error in the log for a bad table name.
  void put_row(std::string_view table, const Row& row);

  // Moves everything committed into the main file (a WAL checkpoint), so that the file alone holds
  // the progress. Inside `transaction` it waits until the transaction commits.
  void flush();

  // Runs `writes` so that everything it writes is committed as one: after a crash either all of it
  // is in the file or none. If `writes` throws, the file and the cached values are rolled back to
  // how they were before, and the exception is rethrown. If one of its writes fails (another
  // connection holds the file), the same rollback happens, one error is logged and it returns false:
  // the values read afterwards are those in the file. Transactions nest: an inner one that throws
  // undoes only its own writes, and its writes reach the file when the outermost one commits.
  bool transaction(const std::function<void()>& writes);

  // How long a statement waits for another connection to let go of the file (3 s unless set).
  void set_busy_timeout(std::chrono::milliseconds wait);

  // Removes every key. For tests and scripts; the game never forgets progress by itself.
  void clear();

  // False for in-memory stores, including the fallback when the file could not be opened.
  bool persistent() const;
  // The file behind the store; empty when it is not persistent.
  const std::filesystem::path& file() const;

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Where the game keeps its data: $XDG_DATA_HOME/busline when XDG_DATA_HOME is set to an absolute
// path, otherwise $HOME/.local/share/busline.
std::filesystem::path default_data_dir();

// The store of the running game, for engine pieces that keep a setting of their own (the minimap's
// camera height). nullptr until the application sets it.
Store* shared_store();
void set_shared_store(Store* store);

}  // namespace bl
