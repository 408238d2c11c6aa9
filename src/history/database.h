// The office's renewal history: one SQLite database, by default RENEWALS.DB beside the
// office's files.
//
// Before SQLite opens the file its name is checked (lstat): a symbolic link only when it is
// the operator's own or root's, and then only to a regular file; anything else that is not a
// regular file is refused. A file that exists must be an SQLite database whose application id
// is this program's and whose schema version is one it knows; a new or empty file is given
// the schema. A file refused is never changed. Then every file of the history is checked by
// the trust rule (trust.h) at the moment SQLite opens it.
//
// The journal: SQLite's write-ahead log (WAL) where the database's folder is on a local file
// system, the rollback journal elsewhere (journal.h). Another program's transaction is waited
// for up to busy_timeout_ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history.h"
#include "history/journal.h"
#include "history/records.h"

struct sqlite3;

namespace renewals::history {

namespace detail {
class TrustedFiles;
}

/// The version of the schema this program writes (PRAGMA user_version). A history of version
/// 1 is read as it is by a report and brought to version 2 by the first program that opens
/// it for writing.
inline constexpr int schema_version = 2;
/// The database's application id (PRAGMA application_id): "RENW".
inline constexpr std::int32_t application_id = 0x52454E57;
/// How long a transaction waits for another program's.
inline constexpr int busy_timeout_ms = 5000;
/// The page size of a new history: a record's two images and a tenant's row fill few pages.
inline constexpr int page_size = 16384;
/// The size a write-ahead log is cut back to after a transaction (the fold at a run's end cuts
/// it to nothing).
inline constexpr std::int64_t checkpoint_log_size = 16 * 1024 * 1024;

/// The history's own name after the data path prefix.
inline constexpr std::string_view file_name = "RENEWALS.DB";
/// The history of the office behind prefix: prefix + "RENEWALS.DB".
std::string default_path(std::string_view data_prefix);

enum class Access {
  read_only,   ///< the data tool's reports: nothing is created or changed
  read_write,  ///< a run or an undo: created with its schema when missing
};

/// A run as the history holds it.
struct RunRecord {
  std::int64_t run = 0;
  bool undo = false;                   ///< an undo of another run (renewals-data undo)
  std::optional<std::int64_t> undoes;  ///< the run an undo undid
  RunStart start;                      ///< an undo's mode is 0, its mode name "UNDO"
  std::optional<RunEnd> end;           ///< none: interrupted
  /// The office it ran on: its folder resolved (realpath) with the prefix's name part, as
  /// office_of gives it. None for a run recorded before the history kept it.
  std::optional<std::string> office;
};

/// The office a data path prefix names, as the history records it: the prefix's folder
/// resolved (realpath, from the current folder) followed by the prefix's name part:
/// "data/OFF-" in /srv is "/srv/data/OFF-". A folder that cannot be resolved is taken as
/// given, made absolute.
std::string office_of(std::string_view data_prefix);

/// A rewrites row as the history holds it, before it is taken as a record's images: its
/// numbers at their full width and the lengths of its images.
struct StoredImages {
  std::int64_t building = 0;
  std::int64_t account = 0;
  std::size_t before_length = 0;
  std::size_t after_length = 0;
  RecordImages images;  ///< each image's first 256 bytes (zeros past a short one)
};

/// A tenant handled, with its run.
struct TenantRecord {
  std::int64_t run = 0;
  int mode = 0;
  std::string started;        ///< when the run started
  std::int16_t exp_code = 0;  ///< the run's EXP-CODE
  TenantHandled tenant;
};

/// Which tenants a report takes; none of them set: all.
struct TenantFilter {
  std::optional<std::int64_t> run;
  std::optional<std::int16_t> building;
  std::optional<std::int16_t> account;
  bool offers_only = false;  ///< only the tenants printed (or printed and rewritten), check runs left out
};

/// What an undo found in one record that the undone run rewrote.
enum class UndoResult {
  restored,  ///< it held the run's after-image: the before-image is put back
  already,   ///< it held the before-image already
  changed,   ///< it holds neither: another program or a later run changed it; left as it is
  missing,   ///< its tenant file does not exist; nothing written
};
std::string_view undo_result_name(UndoResult result);

struct UndoneRecord {
  std::int16_t building = 0;
  std::int16_t account = 0;
  UndoResult result = UndoResult::restored;
};

class Database final : public History {
 public:
  /// Opens the history at path. read_write creates a missing file with its schema and sets
  /// the journal; read_only changes nothing (a missing file: ErrorCode::file_not_found).
  /// Throws Refused for a file that is not this program's history (its message names the
  /// file and why), NotWritable, or OperationError. A transaction waits up to
  /// busy_timeout for another program's.
  /// Every file of the history is checked by the trust rule (trust.h) as SQLite opens it,
  /// against the A-APT.TAB of the office behind the data prefix office (none given: the
  /// office beside the history, office_of); a file refused throws Untrusted, and is neither
  /// read nor written. read_only opens the file for reading only: a journal that a program
  /// killed in a transaction left is not played back (the report fails until a run or an
  /// undo has done it).
  static std::unique_ptr<Database> open(const std::string& path, Access access, Journal journal,
                                        int busy_timeout = busy_timeout_ms,
                                        const std::optional<std::string>& office = std::nullopt);
  /// The same, with the journal for the database's folder (journal_for).
  static std::unique_ptr<Database> open(const std::string& path, Access access);
  /// The same, for the office behind the data prefix office.
  static std::unique_ptr<Database> open(const std::string& path, Access access, const std::string& office);
  /// The history at path opened read_only for the office behind the data prefix office, or
  /// none when there is no file at path (no run has been recorded yet): an answer, not a
  /// failure. Throws as open does for anything else (a link or a folder at the name is
  /// Refused, not missing).
  static std::unique_ptr<Database> open_if_present(const std::string& path, const std::string& office);
  /// Only open makes one (its Key is private).
  struct Key {
   private:
    friend class Database;
    Key() = default;
  };
  Database(Key, sqlite3* db, std::string path, Journal journal, int busy_timeout);
  ~Database() override;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const { return path_; }
  Journal journal() const { return journal_; }

  std::int64_t begin_run(const RunStart& start) override;
  void commit(std::int64_t run, const Batch& batch) override;
  void end_run(std::int64_t run, const RunEnd& end) override;
  bool commits_in_background() const override { return true; }
  /// In WAL mode, the log is moved into the database and cut to nothing (fold_log), when
  /// something was committed since the last fold. Also done by the destructor, so that a tool
  /// leaves the whole history in the database file when it exits.
  void fold() noexcept override;

  /// Runs body, whose reads then see the history as it was at one moment (one read
  /// transaction), whatever other programs commit meanwhile.
  void read_together(const std::function<void()>& body) const;

  /// Every run, newest first.
  std::vector<RunRecord> runs() const;
  std::optional<RunRecord> run(std::int64_t run) const;
  /// The answers of a run's dialogue, as typed.
  std::vector<std::string> answers(std::int64_t run) const;
  std::vector<SkippedBuilding> skipped(std::int64_t run) const;
  /// The tenants handled, oldest run first, each run's in the order handled.
  std::vector<TenantRecord> tenants(const TenantFilter& filter) const;
  /// The record images of a run, by building and account.
  std::vector<RecordImages> rewrites(std::int64_t run) const;
  /// The rewrites rows of a run as stored, in the order of rewrites().
  std::vector<StoredImages> stored_images(std::int64_t run) const;

  /// The schema version of the file: 1 only for a version-1 history opened read-only.
  int version() const { return version_; }

  /// Checks every page of the history (SQLite's quick_check), before a run that will write
  /// the tenant files prints anything: throws Refused naming the file when one is damaged.
  void check_pages() override;

  /// Records a tenant's answer to an offer; returns its id. The offer's run and tenant are
  /// the caller's to have checked.
  std::int64_t record_answer(const OfferAnswer& answer);
  /// The answers on record, oldest first; of one run only when run is given.
  std::vector<OfferAnswer> offer_answers(std::optional<std::int64_t> run = std::nullopt) const;

  /// Records the start of an undo of run undone with the images of the records it is about to
  /// write (before: what the record holds, after: what the undo puts back), in one
  /// transaction; returns the undo's number.
  std::int64_t begin_undo(std::int64_t undone, const RunStart& start, const std::vector<RecordImages>& writes);
  /// Records what the undo found in each record, and its end.
  void end_undo(std::int64_t undo, const RunEnd& end, const std::vector<UndoneRecord>& results);
  /// The undos of run, oldest first.
  std::vector<RunRecord> undos_of(std::int64_t run) const;
  /// What an undo found, by building and account.
  std::vector<UndoneRecord> undone(std::int64_t undo) const;

 private:
  /// open, with none for a missing file read_only.
  static std::unique_ptr<Database> open_or_none(const std::string& path, Access access, Journal journal,
                                                int busy_timeout, const std::optional<std::string>& office);
  struct Statements;
  /// The statements of the writes, prepared together at the first write: an open that writes
  /// nothing (a start-up that goes no further than the menu) prepares none of them.
  class PreparedStatements {
   public:
    explicit PreparedStatements(const Database& database);
    ~PreparedStatements();
    PreparedStatements(const PreparedStatements&) = delete;
    PreparedStatements& operator=(const PreparedStatements&) = delete;
    Statements* operator->();
    void reset();

   private:
    const Database& database_;
    std::unique_ptr<Statements> statements_;
  };
  /// Sets the journal. Changing it takes the file's exclusive lock, which SQLite gives up at
  /// once, without waiting, where another program reads the file meanwhile (two programs
  /// opening a new history together): it is tried again until the busy timeout has passed.
  void set_journal();
  /// Checks the schema, gives a new database its schema, brings a version-1 history opened
  /// for writing to version 2; sets empty_, version_ and check_column_.
  void prepare_schema(Access access);
  void run_sql(const std::string& statements, const char* what);
  /// Runs body in one transaction (BEGIN IMMEDIATE ... COMMIT), rolled back when it throws.
  void transaction(const char* what, const std::function<void()>& body);
  [[noreturn]] void fail(int rc, std::string_view what) const;
  /// The columns of a runs row as run records are read from them.
  std::string run_select() const;

  sqlite3* db_;
  std::string path_;
  Journal journal_;
  int busy_timeout_;
  bool empty_ = false;  ///< a read-only open of a file that holds no history yet
  int version_ = schema_version;
  bool check_column_ = true;  ///< the runs table says which runs were check runs
  bool unfolded_ = false;     ///< this connection committed something that no fold has moved yet
  PreparedStatements statements_{*this};
  std::unique_ptr<detail::TrustedFiles> trusted_;
};

/// Whether the program may use the file at path as its history: nothing when it may (or
/// when there is no such file yet), else the one-line reason it is refused, naming the
/// file. Reads the file only.
std::optional<std::string> refusal(const std::string& path);

}  // namespace renewals::history
