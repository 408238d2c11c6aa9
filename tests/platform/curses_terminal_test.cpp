// The curses terminal driven through a pseudo terminal: a child process runs the terminal,
// the test reads what it draws and types the keys.
#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/signals.h"

namespace renewals::platform {
namespace {

using namespace std::chrono_literals;

// A child on a pseudo terminal of the given size. The child's result text goes back through
// a pipe.
class PtyChild {
 public:
  PtyChild(int rows, int cols, const std::function<std::string()>& body) {
    int result[2];
    if (pipe(result) != 0) std::abort();
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(result[0]);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      std::string text;
      try {
        text = body();
      } catch (const std::exception& e) {
        text = std::string("exception: ") + e.what();
      }
      if (::write(result[1], text.data(), text.size()) < 0) _exit(2);
      _exit(0);
    }
    ::close(result[1]);
    result_ = result[0];
  }
  ~PtyChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait_status();
    }
    if (master_ >= 0) ::close(master_);
    ::close(result_);
  }

  // Reads what the child draws until text appears in it; false after the timeout.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (drawn_.find(text, from_) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      drawn_.append(buffer, static_cast<std::size_t>(n));
    }
    from_ = drawn_.find(text, from_) + text.size();
    return true;
  }

  void type(const std::string& keys) {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      ADD_FAILURE() << "cannot type";
    }
  }

  void resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void hang_up() {
    ::close(master_);
    master_ = -1;
  }

  pid_t pid() const { return pid_; }

  // The child's result text, once it has ended.
  std::string result() {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(result_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  int wait_status() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  // Drains what the child drew until it ends.
  void drain() {
    char buffer[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return;
      drawn_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  const std::string& drawn() const { return drawn_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int result_ = -1;
  std::string drawn_;
  std::size_t from_ = 0;
};

std::string position(Position p) { return std::to_string(p.row) + "," + std::to_string(p.col); }

TEST(CursesTerminal, ReadsATypedLineWithBackspace) {
  PtyChild child(30, 100, [] {
    CursesTerminal terminal;
    terminal.set_colours({14, 1});
    terminal.clear();
    terminal.move_to({3, 1});
    terminal.put("NAME:");
    const auto answer = terminal.read_line(false);
    const Position after = terminal.cursor();
    const std::string row = terminal.screen().row_text(3).substr(0, 10);
    terminal.put("DONE");
    terminal.flush();
    return answer.value_or("<none>") + "|" + position(after) + "|" + row;
  });
  ASSERT_TRUE(child.wait_for("NAME:"));
  child.type(
      "AB\x7f"
      "C\u00E9\u20AC\r");
  ASSERT_TRUE(child.wait_for("DONE"));
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "AC\x82?|4,1|NAME:AC\x82? ");
}

TEST(CursesTerminal, ReadsInPlaceAndRefusesPastColumn80) {
  PtyChild child(25, 80, [] {
    CursesTerminal terminal;
    terminal.move_to({25, 78});
    terminal.put(">");
    const auto answer = terminal.read_line(true);
    return answer.value_or("<none>") + "|" + position(terminal.cursor());
  });
  ASSERT_TRUE(child.wait_for(">"));
  child.type("XYZ\r");
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "XY|25,81");
}

TEST(CursesTerminal, WaitsUntilTheTerminalIsLargeEnough) {
  PtyChild child(24, 80, [] {
    CursesTerminal terminal;
    terminal.put("HELLO");
    const auto answer = terminal.read_line(false);
    return answer.value_or("<none>");
  });
  ASSERT_TRUE(child.wait_for("TERMINAL TOO SMALL: 80 X 25 NEEDED"));
  child.type("X");  // not taken while the message is shown
  usleep(100000);
  child.resize(25, 80);
  ASSERT_TRUE(child.wait_for("HELLO"));
  child.type("Y\r");
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "Y");
}

TEST(CursesTerminal, ATerminalThatGoesAwayEndsTheInput) {
  PtyChild child(25, 80, [] {
    signal(SIGHUP, SIG_IGN);
    CursesTerminal terminal;
    terminal.put("READY");
    const auto answer = terminal.read_line(false);
    return answer ? "line " + *answer : std::string("end of input");
  });
  ASSERT_TRUE(child.wait_for("READY"));
  child.hang_up();
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "end of input");
}

// The signal wakes the read up; the program unwinds (the terminal restored on the way) and
// ends by the signal.
TEST(CursesTerminal, ASignalEndsTheReadAndTheTerminalIsRestoredOnTheWayOut) {
  PtyChild child(25, 80, [] {
    handle_ending_signals();
    try {
      CursesTerminal terminal;
      terminal.put("READY");
      terminal.read_line(false);
    } catch (const EndingSignal& signal) {
      end_by_signal(signal.number());
    }
    return std::string("not ended");
  });
  ASSERT_TRUE(child.wait_for("READY"));
  kill(child.pid(), SIGTERM);
  child.drain();
  const int status = child.wait_status();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  // endwin leaves the alternate screen of xterm.
  EXPECT_NE(child.drawn().find("\x1b[?1049l"), std::string::npos);
}

// A terminal that the program cannot drive is refused at the start with a message that says
// what to do, and nothing is drawn on it.
TEST(CursesTerminal, ATerminalItCannotDriveIsRefusedWithWhatToDo) {
  struct Case {
    const char* term;  // nullptr: TERM not set
    const char* reason;
  };
  for (const Case& c : {Case{"nosuchterm", "TERM=nosuchterm is not a terminal type known here"},
                        Case{"dumb", "TERM=dumb cannot place the cursor"}, Case{nullptr, "TERM is not set"}}) {
    PtyChild child(25, 80, [&c] {
      if (c.term == nullptr) {
        unsetenv("TERM");
      } else {
        setenv("TERM", c.term, 1);
      }
      CursesTerminal terminal;
      return std::string("started");
    });
    EXPECT_EQ(child.wait_status(), 0);
    const std::string result = child.result();
    EXPECT_NE(result.find(std::string("exception: cannot use the terminal: ") + c.reason), std::string::npos) << result;
    EXPECT_NE(result.find("set TERM to the type of this terminal"), std::string::npos) << result;
    child.drain();
    EXPECT_EQ(child.drawn().find('\x1b'), std::string::npos) << c.reason;
  }
}

// An xterm too small at the start is asked for 25 rows; when it grows the program goes on
// without ever showing the message.
TEST(CursesTerminal, AnXtermTooSmallIsAskedForTwentyFiveRows) {
  PtyChild child(24, 100, [] {
    CursesTerminal terminal;
    terminal.put("HELLO");
    return terminal.read_line(false).value_or("<none>");
  });
  ASSERT_TRUE(child.wait_for("\x1b[8;25;100t"));
  child.resize(25, 100);
  ASSERT_TRUE(child.wait_for("HELLO"));
  child.type("Y\r");
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "Y");
  EXPECT_EQ(child.drawn().find("TERMINAL TOO SMALL"), std::string::npos);
}

// A byte that is not part of a UTF-8 character is refused with the beep, like any key the
// answer cannot take; the keys after it are read as usual.
TEST(CursesTerminal, AByteThatIsNotUtf8IsRefusedWithTheBeep) {
  struct Case {
    const char* keys;
    const char* answer;
  };
  for (const Case& c : {Case{"\xff"
                             "A\r",
                             "A"},
                        Case{"\xe9"
                             "B\r",
                             "B"},
                        Case{"\x80\xbf"
                             "C\r",
                             "C"},
                        Case{"D\xc3\r", "D"},
                        Case{"\xed\xa0\x80"
                             "E\r",
                             "E"},
                        Case{"\xc3\xa9\r", "\x82"}}) {
    PtyChild child(25, 80, [] {
      CursesTerminal terminal;
      terminal.put("READY");
      return terminal.read_line(false).value_or("<none>");
    });
    ASSERT_TRUE(child.wait_for("READY"));
    child.type(c.keys);
    child.drain();
    EXPECT_EQ(child.wait_status(), 0);
    EXPECT_EQ(child.result(), c.answer) << c.answer;
    const bool refused = std::string(c.answer) != "\x82";
    EXPECT_EQ(child.drawn().find('\a') != std::string::npos, refused) << c.answer;
  }
}

// A lone Esc ends the read where the limits let it, and is ignored elsewhere; an escape
// sequence that names no key is never taken for Esc.
TEST(CursesTerminal, ALoneEscLeavesWhereAllowed) {
  struct Case {
    bool allowed;
    const char* keys;
    const char* result;
  };
  for (const Case& c : {Case{true, "AB\x1b", "escape"}, Case{false, "AB\x1b", "AB"}, Case{true, "A\x1b[99~B", "AB"},
                        Case{true, "A\x1bOzB", "AB"}, Case{true, "A\x1bxB", "AB"}}) {
    PtyChild child(25, 80, [&c] {
      CursesTerminal terminal;
      terminal.put("READY");
      LineLimits limits;
      limits.escape_leaves = c.allowed;
      try {
        return terminal.read_line(false, limits).value_or("<none>");
      } catch (const EscapeTyped&) {
        return std::string("escape");
      }
    });
    ASSERT_TRUE(child.wait_for("READY"));
    child.type(c.keys);
    usleep(400000);
    child.type("\r");
    EXPECT_EQ(child.wait_status(), 0);
    EXPECT_EQ(child.result(), c.result) << c.keys;
  }
}

// Typing stops at the last column allowed, with the beep.
TEST(CursesTerminal, TypingStopsAtTheLastColumnAllowed) {
  PtyChild child(25, 80, [] {
    CursesTerminal terminal;
    terminal.move_to({3, 5});
    terminal.put(">");
    LineLimits limits;
    limits.last_column = 8;
    const std::string answer = terminal.read_line(true, limits).value_or("<none>");
    return answer + "|" + position(terminal.cursor());
  });
  ASSERT_TRUE(child.wait_for(">"));
  child.type("ABCDE\r");
  child.drain();
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "ABC|3,9");
  EXPECT_NE(child.drawn().find('\a'), std::string::npos);
}

// A lone Esc typed on the "too small" screen, and the terminal enlarged while the Esc is
// still being waited for: the screen comes back at once, not only at a second resize.
TEST(CursesTerminal, EnlargedAfterALoneEscTheScreenComesBackAtOnce) {
  PtyChild child(24, 80, [] {
    setenv("TERM", "screen", 1);  // not asked for a larger window
    CursesTerminal terminal;
    terminal.put("HELLO");
    return terminal.read_line(false).value_or("<none>");
  });
  ASSERT_TRUE(child.wait_for("TERMINAL TOO SMALL: 80 X 25 NEEDED"));
  child.type("\x1b");
  usleep(20000);
  child.resize(25, 80);
  ASSERT_TRUE(child.wait_for("HELLO", 2000ms));
  child.type("Y\r");
  EXPECT_EQ(child.wait_status(), 0);
  EXPECT_EQ(child.result(), "Y");
}

}  // namespace
}  // namespace renewals::platform
