// Who may have written the history: the rule itself, then each way a colleague sharing the
// office folder could slip a file of his own into the operator's history, played by two user
// accounts (root switches to them; elsewhere the cases are skipped).
#include "history/trust.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "history/database.h"
#include "support/temp_folder.h"

namespace renewals::history {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// These ids go to chown and setresuid as plain numbers, so the machine needs no accounts for them.
// Where a test needs an account it brings a passwd file of its own.
constexpr uid_t operator_uid = 1001;
constexpr uid_t colleague_uid = 1002;
constexpr uid_t second_operator_uid = 1003;
constexpr gid_t office_gid = 1500;  ///< the office's group; the colleague is in it too

// ---------------------------------------------------------------------------------------
// The rule, on the status of a file.

struct stat file(uid_t uid, gid_t gid, mode_t mode) {
  // The braces set every field to zero, so what a case does not set is the same on each run. The
  // link count of 1 lets a case be refused only for the property it changes.
  struct stat st {};
  st.st_mode = S_IFREG | mode;
  st.st_uid = uid;
  st.st_gid = gid;
  st.st_nlink = 1;
  return st;
}

// The second field says whether the office has a table at all; the cases without one build a
// Reference with false there and zeros after it. The mode is permission bits alone, with no file
// type, unlike the one file() builds.
Reference table(uid_t owner, gid_t group, mode_t mode, uid_t operator_id = operator_uid) {
  return {operator_id, true, owner, group, mode};
}

TEST(TrustRule, AFileIsTrustedOnlyWhenNobodyElseCouldHaveWrittenIt) {
  // getpwuid points into storage that a later lookup may overwrite, so the answer is kept as a
  // bool before distrust is called. Where uid 1 does not have primary group 1, the membership
  // checks at the end are left out.
  struct passwd* daemon = ::getpwuid(1);
  const bool daemon_in_its_group = daemon != nullptr && daemon->pw_gid == 1;
  struct Case {
    const char* what;
    struct stat st;
    Reference reference;
    const char* refused;  ///< a part of why, or nullptr: trusted
  };
  // The type replaces the whole mode, since the type bits are one value and not flags: S_IFREG
  // (0100000) with S_IFIFO (0010000) would give 0110000, which is neither. Owner and permissions
  // stay acceptable, so only the type can be the reason.
  struct stat fifo = file(operator_uid, office_gid, 0644);
  fifo.st_mode = S_IFIFO | 0644;
  struct stat folder = file(operator_uid, office_gid, 0755);
  folder.st_mode = S_IFDIR | 0755;
  struct stat linked = file(operator_uid, office_gid, 0644);
  linked.st_nlink = 2;
  // Neighbouring cases differ in one property where they can. A file 0664 of group 1500 is refused
  // beside a table 0644 and accepted beside a table 0664; with group 1600 it is refused even
  // there.
  const std::vector<Case> cases = {
      {"the operator's own", file(operator_uid, office_gid, 0644), table(operator_uid, office_gid, 0644), nullptr},
      {"root's", file(0, 0, 0644), table(operator_uid, office_gid, 0644), nullptr},
      {"the table's owner's", file(2000, office_gid, 0644), table(2000, office_gid, 0644), nullptr},
      {"a colleague's", file(colleague_uid, office_gid, 0644), table(operator_uid, office_gid, 0644),
       "owned by uid 1002, not by the office's owner"},
      {"a colleague's, the table group-writable but he no member", file(colleague_uid, office_gid, 0644),
       table(operator_uid, office_gid, 0664), "owned by uid 1002"},
      {"group-writable, the table not", file(operator_uid, office_gid, 0664), table(operator_uid, office_gid, 0644),
       "writable by group 1500, which may not write A-APT.TAB"},
      {"group-writable by another group", file(operator_uid, 1600, 0664), table(operator_uid, office_gid, 0664),
       "writable by group 1600"},
      {"group-writable by the table's group", file(operator_uid, office_gid, 0664),
       table(operator_uid, office_gid, 0664), nullptr},
      {"writable by every user, the table not", file(operator_uid, office_gid, 0666),
       table(operator_uid, office_gid, 0664), "writable by every user, which A-APT.TAB is not"},
      {"writable by every user as the table is", file(operator_uid, office_gid, 0666),
       table(operator_uid, office_gid, 0666), nullptr},
      {"a named pipe", fifo, table(operator_uid, office_gid, 0644), "not a regular file (a named pipe)"},
      {"a folder", folder, table(operator_uid, office_gid, 0644), "not a regular file (a folder)"},
      {"a second name of another file", linked, table(operator_uid, office_gid, 0644), "2 names (hard links)"},
      {"no table: the operator's own", file(operator_uid, office_gid, 0644), Reference{operator_uid, false, 0, 0, 0},
       nullptr},
      {"no table: a colleague's", file(colleague_uid, office_gid, 0644), Reference{operator_uid, false, 0, 0, 0},
       "owned by uid 1002"},
      {"no table: group-writable", file(operator_uid, office_gid, 0664), Reference{operator_uid, false, 0, 0, 0},
       "writable by group"},
  };
  for (const Case& c : cases) {
    const auto why = distrust(c.st, c.reference);
    if (c.refused == nullptr) {
      EXPECT_FALSE(why) << c.what << ": " << why.value_or("");
    } else {
      // The ASSERT must come before why is dereferenced; it ends the test when a file that should
      // be refused is accepted.
      ASSERT_TRUE(why) << c.what;
      EXPECT_NE(why->find(c.refused), std::string::npos) << c.what << ": " << *why;
    }
  }
  // A member of the table's group, by its account's primary group, when the table is
  // group-writable; not when it is not.
  if (daemon_in_its_group) {
    // Uid 1 is neither root, the operator nor the table's owner, so only its membership of group 1
    // can speak for the file. The same owner is refused once the table is 0644, because membership
    // counts only where the group may write the table.
    EXPECT_FALSE(distrust(file(1, 1, 0664), table(operator_uid, 1, 0664)));
    EXPECT_TRUE(distrust(file(1, 1, 0644), table(operator_uid, 1, 0644)));
  }
  EXPECT_FALSE(member_of(54321, office_gid)) << "an id without an account is in no group";
}

TEST(TrustRule, NewFilesTakeTheTablesBitsForGroupAndOthers) {
  // The second argument is the group the new file will have. With the table's group 1500 the
  // group's write bit is kept and 0664 stays; with group 1600 it is dropped and 0664 becomes 0644,
  // so that a group with no right to the table gains none to the history.
  EXPECT_EQ(creation_mode(table(operator_uid, office_gid, 0664), office_gid), 0664u);
  EXPECT_EQ(creation_mode(table(operator_uid, office_gid, 0664), 1600), 0644u) << "not the table's group";
  EXPECT_EQ(creation_mode(table(operator_uid, office_gid, 0640), office_gid), 0640u);
  EXPECT_EQ(creation_mode(table(operator_uid, office_gid, 0600), office_gid), 0600u);
  // 04775 loses the set-id bit and becomes 0775, then loses the execute bits and becomes 0664.
  EXPECT_EQ(creation_mode(table(operator_uid, office_gid, 04775), office_gid), 0664u) << "no set-id, no execute";
  // Without a table there are no bits to follow, and the result is 0644: the owner alone writes.
  EXPECT_EQ(creation_mode(Reference{operator_uid, false, 0, 0, 0}, office_gid), 0644u);
  EXPECT_EQ(office_of_history("/srv/office/RENEWALS.DB"), "/srv/office/");
  // What stands before RENEWALS.DB belongs to the office's prefix, so "X-" is kept. A history with
  // another name, as in the next line, gives its folder alone.
  EXPECT_EQ(office_of_history("/srv/office/X-RENEWALS.DB"), "/srv/office/X-");
  EXPECT_EQ(office_of_history("/srv/keep/history.db"), "/srv/keep/");
}

// ---------------------------------------------------------------------------------------
// A shared office folder and two accounts.

std::string slurp(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, not as an error, so callers that need
  // the bytes check the size.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs body in a child process as uid with the office's group, and gives what it returns
/// (through a pipe). A body that has not returned after 20 seconds is killed: "hung".
/// A passwd file with an account given, or "" for the machine's own: seen by the child alone
/// (a mount namespace of its own).
std::string as_user(uid_t uid, const std::function<std::string()>& body, gid_t gid = office_gid,
                    const std::string& passwd = "") {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // This needs root, so it comes before the ids are changed. Making the mounts private first
    // keeps the bind over /etc/passwd from spreading to the machine's own mount namespace; the
    // child's namespace ends with it.
    if (!passwd.empty() &&
        (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         ::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)) {
      ::_exit(123);
    }
    // The user id goes last, since without root the process could no longer change its groups.
    // Clearing the supplementary groups leaves gid as the only group, and setting the real,
    // effective and saved ids together leaves no way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
      ::_exit(124);
    }
    ::alarm(20);
    std::string result;
    // The exception becomes text so that the child still reaches _exit. If it unwound further, a
    // second copy of the test program would go on running the tests.
    try {
      result = body();
    } catch (const std::exception& error) {
      result = std::string("exception: ") + error.what();
    }
    // A write to a pipe may take fewer bytes than asked, so the loop goes on from where the last
    // one stopped.
    for (std::size_t at = 0; at < result.size();) {
      const ssize_t n = ::write(out[1], result.data() + at, result.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  char block[4096];
  // The parent reads to the end before it waits: a child with more text than the pipe holds would
  // block in write while the parent blocked in waitpid. The end is seen only because the parent
  // has closed its own writing end.
  for (ssize_t n; (n = ::read(out[0], block, sizeof block)) > 0;) result.append(block, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The default action of the child's alarm is death by SIGALRM, which tells a body that hung from
  // one that failed in another way.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "hung";
  // 123 gets a text of its own because a test may skip on it. Other codes come back in the raw
  // wait status: exit code 124 reads as "child failed 31744", which is 124 * 256.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 123) return "no mount namespace";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed " + std::to_string(status);
  return result;
}

// Every recorded run has these same values, so the tests tell histories apart by the number of
// runs and not by their content.
RunStart a_start() {
  RunStart start;
  start.session = {"clerk", "office-pc", "/srv/office/", "|lp"};
  start.started = "2026-11-15T09:30:12-05:00";
  start.mode = 3;
  start.mode_name = "NON-AUTOMATIC";
  start.updates = true;
  return start;
}

/// What an open of the history and one operation on it came to: "runs N" (a report), "run N"
/// (a run recorded), or "untrusted: ..." / "refused: ..." / "error: ...".
std::string outcome_of(const std::function<std::string()>& body) {
  // Handlers are tried from the top, so the most general stands last and takes only what the two
  // named types did not.
  try {
    return body();
  } catch (const Untrusted& error) {
    return std::string("untrusted: ") + error.what();
  } catch (const Refused& error) {
    return std::string("refused: ") + error.what();
  } catch (const std::exception& error) {
    return std::string("error: ") + error.what();
  }
}

std::string report(const std::string& path, Journal journal, const std::string& office) {
  return outcome_of([&] {
    // The count is read through the same read-only open, so "runs N" shows both that the history
    // was accepted and that its content could be read.
    return "runs " + std::to_string(Database::open(path, Access::read_only, journal, 500, office)->runs().size());
  });
}

std::string record_run(const std::string& path, Journal journal, const std::string& office) {
  return outcome_of([&] {
    auto database = Database::open(path, Access::read_write, journal, 500, office);
    // The run is begun and not ended, and it still counts: the first call on a new history gives
    // "run 1", the next "run 2".
    database->begin_run(a_start());
    return "run " + std::to_string(database->runs().size());
  });
}

/// A journal that is hot for the history at path, as a colleague forges it: a copy of the
/// history changed in a transaction that never ends, its journal taken while it is open.
std::string forged_journal(const std::string& path, const std::string& scratch) {
  // The change is made to a copy, so the history itself is untouched. copy_file throws when the
  // target exists, so scratch must not hold a forge.db from an earlier call.
  fs::copy_file(path, scratch + "/forge.db");
  // In WAL mode the latest runs may be only in the log; without it the copy could lack the rows
  // that are to be changed.
  if (fs::exists(path + "-wal")) fs::copy_file(path + "-wal", scratch + "/forge.db-wal");
  sqlite3* db = nullptr;
  if (sqlite3_open((scratch + "/forge.db").c_str(), &db) != SQLITE_OK) return "";
  // Leaving WAL mode makes the change go through a -journal file, and the missing COMMIT keeps
  // that file on disk. With synchronous off SQLite writes a complete journal header at once;
  // otherwise it fills the header in only when it syncs.
  sqlite3_exec(db,
               "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF; BEGIN; UPDATE runs SET host = 'forged'; DELETE "
               "FROM runs;",
               nullptr, nullptr, nullptr);
  // The journal must be read before the close, which rolls the open transaction back and deletes
  // the file.
  const std::string journal = slurp(scratch + "/forge.db-journal");
  sqlite3_close(db);
  return journal;
}

/// The office's folder, shared by its group, as the colleague and the operator see it.
class SharedOffice : public ::testing::Test {
 public:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "two accounts need root to play them";
    // The bits come to 0775. Write permission on the folder lets any member of the group create,
    // remove and replace files in it, whoever owns them, and the cases below depend on that.
    fs::permissions(folder.path(),
                    fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_EQ(::chown(folder.path().c_str(), operator_uid, office_gid), 0);
    scratch = folder.path().string() + "/scratch";
    fs::create_directory(scratch);
    // Root makes this folder, so it is opened to everybody for both accounts to write their
    // working files in it.
    fs::permissions(scratch, fs::perms::all);
  }

  /// The operator's A-APT.TAB with these permission bits.
  void make_table(mode_t mode) {
    const std::string table = prefix() + "A-APT.TAB";
    // The unnamed stream is closed at the end of this statement, so the table is complete before
    // its owner and bits are set.
    std::ofstream(table) << std::string(640, '\0');
    ASSERT_EQ(::chown(table.c_str(), operator_uid, office_gid), 0);
    // chmod is not cut by the umask, so the table has exactly these bits. A second call in the
    // same test rewrites the table and changes its mode.
    ASSERT_EQ(::chmod(table.c_str(), mode), 0);
  }
  std::string prefix() const { return folder.prefix(); }
  std::string path() const { return prefix() + "RENEWALS.DB"; }

  /// Every file of the history's, by name, with its size and a hash of its bytes.
  std::vector<std::string> history_files() const {
    std::vector<std::string> files;
    // The -shm index is not listed: readers in WAL mode may write their marks there, so its bytes
    // can change while the history does not. A missing file gives no entry, so one that appears or
    // vanishes also makes two lists differ.
    for (const char* suffix : {"", "-wal", "-journal"}) {
      if (!fs::exists(path() + suffix)) continue;
      const std::string bytes = slurp(path() + suffix);
      files.push_back(std::string("RENEWALS.DB") + suffix + " " + std::to_string(bytes.size()) + " bytes, hash " +
                      std::to_string(std::hash<std::string>{}(bytes)));
    }
    return files;
  }

  TempFolder folder;
  std::string scratch;
};

// Each case runs in a fixed order: clear the folder, make the table, perhaps record one run as the
// operator, put the foreign file in place, list the files, then open the history as the operator.
// The outcome must name the file and the reason, and the list must be the same afterwards.
TEST_F(SharedOffice, EachFileAColleagueSlipsInIsNeitherReadNorWritten) {
  struct Case {
    const char* what;
    Journal journal;
    bool history_first;                          ///< the operator's history exists, one run in it
    std::function<void(SharedOffice&)> slip_in;  ///< the colleague's doing, as the colleague
    bool report;                                 ///< a report (read only), else a run
    const char* expected;                        ///< the outcome begins with this
  };
  const auto colleague_file = [](const std::string& name, const std::string& bytes, mode_t mode) {
    // The copies in [=] are needed because the returned function runs in the loop below, long
    // after colleague_file has returned and its arguments are gone.
    return [=](SharedOffice& office) {
      const std::string file = office.prefix() + name;
      const std::string done = as_user(colleague_uid, [&] {
        // O_EXCL makes sure that the file is new and so owned by the colleague; opening an
        // existing one would keep its owner. The final mode is set by fchmod, because the umask
        // would cut a mode given here, 0666 to 0644 with the usual 022.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return std::string("cannot create");
        const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::fchmod(fd, mode);
        ::close(fd);
        return std::string(written ? "done" : "short");
      });
      ASSERT_EQ(done, "done") << file;
    };
  };
  const auto colleague_journal = [](mode_t mode) {
    return [=](SharedOffice& office) {
      // The journal is forged when the case runs and not when the list is built, since it has to
      // start from the history the operator has just recorded.
      const std::string forged = as_user(colleague_uid, [&] { return forged_journal(office.path(), office.scratch); });
      // forged_journal gives an empty string when it cannot open its copy or finds no journal, so
      // a case without a real journal stops here.
      ASSERT_GT(forged.size(), 512u) << "a hot journal forged";
      const std::string journal = office.path() + "-journal";
      if (fs::exists(journal)) fs::remove(journal);  // the folder is the group's: he may remove it
      const std::string done = as_user(colleague_uid, [&] {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return std::string("cannot create");
        const bool written = ::write(fd, forged.data(), forged.size()) == static_cast<ssize_t>(forged.size());
        ::fchmod(fd, mode);
        ::close(fd);
        return std::string(written ? "done" : "short");
      });
      ASSERT_EQ(done, "done");
    };
  };
  const std::vector<Case> cases = {
      {"a colleague's empty RENEWALS.DB made before the first run, then a run", Journal::wal, false,
       colleague_file("RENEWALS.DB", "", 0666), false,
       "untrusted: RENEWALS.DB: owned by uid 1002, not by the office's owner"},
      {"a colleague's empty RENEWALS.DB made before the first run, then a report", Journal::wal, false,
       colleague_file("RENEWALS.DB", "", 0644), true, "untrusted: RENEWALS.DB: owned by uid 1002"},
      {"a colleague's hot journal 0666, a report", Journal::wal, true, colleague_journal(0666), true,
       "untrusted: RENEWALS.DB-journal: owned by uid 1002, not by the office's owner"},
      {"a colleague's hot journal 0666, a run", Journal::wal, true, colleague_journal(0666), false,
       "untrusted: RENEWALS.DB-journal: owned by uid 1002"},
      {"a colleague's hot journal 0644, a report", Journal::wal, true, colleague_journal(0644), true,
       "untrusted: RENEWALS.DB-journal: owned by uid 1002"},
      {"a colleague's hot journal 0644, a run", Journal::wal, true, colleague_journal(0644), false,
       "untrusted: RENEWALS.DB-journal: owned by uid 1002"},
      {"rollback mode as on a network folder: his hot journal in place of the operator's, a run", Journal::rollback,
       true, colleague_journal(0644), false, "untrusted: RENEWALS.DB-journal: owned by uid 1002"},
      {"rollback mode: his hot journal, a report", Journal::rollback, true, colleague_journal(0666), true,
       "untrusted: RENEWALS.DB-journal: owned by uid 1002"},
      {"a colleague's log beside the operator's history", Journal::wal, true,
       [&](SharedOffice& office) {
         const std::string log = office.path() + "-wal";
         // The operator's own log bytes are put back under the colleague's ownership, so the
         // content gives no reason to refuse the file; only its owner does.
         const std::string bytes = fs::exists(log) ? slurp(log) : std::string();
         if (fs::exists(log)) fs::remove(log);
         colleague_file("RENEWALS.DB-wal", bytes, 0644)(office);
       },
       false, "untrusted: RENEWALS.DB-wal: owned by uid 1002"},
      {"a colleague's shared index beside the operator's history", Journal::wal, true,
       [&](SharedOffice& office) {
         const std::string index = office.path() + "-shm";
         if (fs::exists(index)) fs::remove(index);
         colleague_file("RENEWALS.DB-shm", std::string(32768, '\0'), 0666)(office);
       },
       true, "untrusted: RENEWALS.DB-shm: owned by uid 1002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename().string().starts_with("RENEWALS.DB")) fs::remove(entry.path());
    }
    // A forge.db left by the case before would make copy_file throw in forged_journal.
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove(entry.path());
    make_table(0644);
    if (c.history_first) {
      ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), c.journal, prefix()); }), "run 1");
    }
    c.slip_in(*this);
    // The list is taken after the foreign file is in place, so it also shows whether the open
    // removed, emptied or played back that file.
    const auto before = history_files();
    const std::string outcome = as_user(operator_uid, [&] {
      return c.report ? report(path(), c.journal, prefix()) : record_run(path(), c.journal, prefix());
    });
    EXPECT_TRUE(outcome.starts_with(c.expected)) << outcome;
    EXPECT_EQ(history_files(), before) << "a file of the history changed";
  }
}

TEST_F(SharedOffice, AHotJournalOfTheOperatorsIsPlayedBackByARunNeverByAReport) {
  make_table(0644);
  ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::rollback, prefix()); }), "run 1");
  // What a run killed in its transaction leaves: a journal of the operator's own.
  const std::string journal = as_user(
      operator_uid, [&] { return forged_journal(path(), scratch); }, office_gid);
  ASSERT_GT(journal.size(), 512u);
  // The journal is written as the operator, so that it passes the rule of ownership and the test
  // reaches what happens to a hot journal that is accepted.
  ASSERT_EQ(as_user(operator_uid,
                    [&] {
                      std::ofstream(path() + "-journal", std::ios::binary | std::ios::trunc) << journal;
                      return std::string("done");
                    }),
            "done");
  const auto before = history_files();
  const std::string reported = as_user(operator_uid, [&] { return report(path(), Journal::rollback, prefix()); });
  EXPECT_NE(reported.find("RENEWALS.DB-journal holds a change that a program did not finish"), std::string::npos)
      << reported;
  EXPECT_EQ(history_files(), before) << "a report played the journal back";
  // The journal holds the pages as they were before the forged change, and the history itself was
  // never changed, so playing it back leaves the one recorded run. The new run makes two; had the
  // journal been ignored or the rows lost, the count or the outcome would tell.
  EXPECT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::rollback, prefix()); }), "run 2")
      << "a run plays it back and goes on";
  EXPECT_EQ(as_user(operator_uid, [&] { return report(path(), Journal::rollback, prefix()); }), "runs 2");
}

TEST_F(SharedOffice, ANamedPipeAtTheJournalNeverHoldsAnOpen) {
  make_table(0644);
  ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::wal, prefix()); }), "run 1");
  const std::string journal = path() + "-journal";
  // The colleague puts a named pipe at the journal's name and takes it away again, over and
  // over, while the operator's reports and runs open the history.
  const pid_t swapper = ::fork();
  // This child is forked directly because as_user waits for its body to end, while the swapping
  // has to go on during the opens.
  if (swapper == 0) {
    if (::setresgid(office_gid, office_gid, office_gid) != 0 ||
        ::setresuid(colleague_uid, colleague_uid, colleague_uid) != 0) {
      ::_exit(124);
    }
    // The pipe is there for about 200 of every 300 microseconds, so opens meet it both present and
    // absent. The rounds last at least 6 seconds, and the parent kills the child as soon as its
    // own work is done.
    for (int round = 0; round < 20000; ++round) {
      ::mkfifo(journal.c_str(), 0666);
      ::usleep(200);
      ::unlink(journal.c_str());
      ::usleep(100);
    }
    ::_exit(0);
  }
  // Opening a named pipe can block until another process opens its other end. An open that did so
  // would end this body by its alarm, and the outcome would be "hung".
  const std::string outcomes = as_user(operator_uid, [&] {
    int works = 0;
    int refused = 0;
    std::string other;
    for (int round = 0; round < 150; ++round) {
      // Rounds 2, 5, 8 and so on to 149 are runs, so there are 50 runs and 100 reports.
      const std::string outcome =
          round % 3 == 2 ? record_run(path(), Journal::wal, prefix()) : report(path(), Journal::wal, prefix());
      if (outcome.starts_with("runs ") || outcome.starts_with("run ")) {
        ++works;
      } else if (outcome.find("RENEWALS.DB-journal") != std::string::npos) {
        ++refused;
      } else if (other.empty()) {
        // Only the first unexpected outcome is kept, enough to show in the failure message what
        // went wrong.
        other = outcome;
      }
    }
    // With 37 refusals and nothing unexpected this is "150 |37". An unexpected outcome lowers the
    // first number and stands between the space and the bar.
    return std::to_string(works + refused) + " " + other + "|" + std::to_string(refused);
  });
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  const auto bar = outcomes.find('|');
  // A text without a bar, such as "hung", is compared and shown whole here; the ASSERT after it
  // then stops the test before the number is parsed.
  EXPECT_EQ(outcomes.substr(0, bar), "150 ") << "every open came back, working or refusing the journal by name";
  ASSERT_NE(bar, std::string::npos) << outcomes;
  // Without one refusal the opens would have missed the pipe each time, and the check above would
  // prove nothing.
  EXPECT_GT(std::stoi(outcomes.substr(bar + 1)), 0) << "no open met the pipe";
}

TEST_F(SharedOffice, AnOfficeSharedThroughItsGroupHasOneHistoryForItsOperators) {
  make_table(0664);
  // 02775 & ~02000 is 0775. Without the set-group-id bit a new file takes the group of the process
  // that makes it, which as_user sets to 1500.
  ASSERT_EQ(::chmod(folder.path().c_str(), 02775 & ~02000), 0);
  ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::wal, prefix()); }), "run 1");
  struct stat st {};
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // The log and the index must still be there after the run's process has ended, or this fails.
    ASSERT_EQ(::stat((path() + suffix).c_str(), &st), 0) << suffix;
    EXPECT_EQ(st.st_gid, office_gid) << suffix << ": the office's group";
    // The mask drops the file type but keeps the set-id bits, so a stray one would fail the
    // comparison. A plain create under umask 022 would give 0644 here.
    EXPECT_EQ(st.st_mode & 07777, 0664u) << suffix << ": A-APT.TAB's bits for group and others";
  }
  // The second operator uses the history the first one made, and the first the second's runs.
  EXPECT_EQ(as_user(second_operator_uid, [&] { return record_run(path(), Journal::wal, prefix()); }), "run 2");
  // The history keeps the first operator, who is also the table's owner, as its owner, so the
  // second one's run gives no reason to refuse it.
  EXPECT_EQ(as_user(operator_uid, [&] { return report(path(), Journal::wal, prefix()); }), "runs 2");
  // A reader that must make the shared index makes it as the office's own.
  fs::remove(path() + "-shm");
  EXPECT_EQ(as_user(second_operator_uid, [&] { return report(path(), Journal::wal, prefix()); }), "runs 2");
  ASSERT_EQ(::stat((path() + "-shm").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, office_gid);
  EXPECT_EQ(st.st_mode & 07777, 0664u);

  // Another office's history (--history elsewhere) is measured against its own office's table.
  const std::string elsewhere = scratch + "/kept.db";
  // The file lies in scratch, but prefix() is still passed as the office, so its bits come from
  // this office's table: 0664.
  EXPECT_EQ(as_user(operator_uid, [&] { return record_run(elsewhere, Journal::wal, prefix()); }), "run 1");
  ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, office_gid);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(SharedOffice, AFileOfAMemberOfTheOfficesGroupIsTrustedWhereTheGroupWritesTheTable) {
  // The second operator has an account whose group is the office's; the colleague has none.
  const std::string passwd = scratch + "/passwd";
  {
    std::ofstream out(passwd);
    // The added line gives uid 1003 the primary group 1500. The block closes the stream, so the
    // whole file is on disk before a child mounts it.
    out << slurp("/etc/passwd") << "second:x:" << second_operator_uid << ":" << office_gid
        << "::/nonexistent:/usr/sbin/nologin\n";
  }
  make_table(0664);
  const std::string made = as_user(
      second_operator_uid, [&] { return record_run(path(), Journal::rollback, prefix()); }, office_gid, passwd);
  if (made == "no mount namespace") GTEST_SKIP() << "no mount namespace for an account of the test's own";
  ASSERT_EQ(made, "run 1");
  struct stat st {};
  ASSERT_EQ(::stat(path().c_str(), &st), 0);
  // The rest of the test depends on this owner: uid 1003 is neither the operator nor the table's
  // owner, so only membership of the office's group can make the file acceptable.
  ASSERT_EQ(st.st_uid, second_operator_uid);
  EXPECT_EQ(as_user(
                operator_uid, [&] { return record_run(path(), Journal::rollback, prefix()); }, office_gid, passwd),
            "run 2")
      << "the first operator uses the history a member of the office's group made";
  // The file and the table are the same as before; only the passwd file is left out, so the lookup
  // of 1003 finds no account and the answer turns round.
  EXPECT_TRUE(as_user(operator_uid, [&] { return report(path(), Journal::rollback, prefix()); })
                  .starts_with("untrusted: RENEWALS.DB: owned by uid 1003"))
      << "an id without an account is in no group";
  make_table(0644);  // the group may not write the table: nor the history
  EXPECT_TRUE(as_user(
                  operator_uid, [&] { return report(path(), Journal::rollback, prefix()); }, office_gid, passwd)
                  .starts_with("untrusted: RENEWALS.DB: owned by uid 1003"));
}

TEST_F(SharedOffice, AReaderOfTheFolderReadsTheHistoryAndChangesNothing) {
  make_table(0644);
  ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::wal, prefix()); }), "run 1");
  ASSERT_EQ(as_user(operator_uid, [&] { return record_run(path(), Journal::wal, prefix()); }), "run 2");
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);  // the colleague may only read the folder
  const auto before = history_files();
  // With runs still in the log, the colleague's count of 2 has to be read through the log and not
  // from the main file alone.
  ASSERT_TRUE(fs::exists(path() + "-wal")) << "the runs are in the log";
  EXPECT_EQ(as_user(colleague_uid, [&] { return report(path(), Journal::wal, prefix()); }), "runs 2");
  // Five letters are enough to tell "error: ..." from "run 3", and from "untrusted" and "refused":
  // the history passes the rule, and it is the writing that fails.
  EXPECT_EQ(as_user(colleague_uid, [&] { return record_run(path(), Journal::wal, prefix()).substr(0, 5); }), "error")
      << "a run of his may not write it";
  EXPECT_EQ(history_files(), before);
  // The operator's own report changes nothing either.
  EXPECT_EQ(as_user(operator_uid, [&] { return report(path(), Journal::wal, prefix()); }), "runs 2");
  EXPECT_EQ(history_files(), before);
}

}  // namespace
}  // namespace renewals::history
