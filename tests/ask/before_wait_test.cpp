// The seam before every wait: the hook handed down runs before each answer's prompt and before
// the error line, never inside itself nor while held back, and only while it is handed down.
#include "ask/before_wait.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ask/answers.h"
#include "ask/recovery.h"
#include "platform/error.h"
#include "support/memory_terminal.h"

namespace renewals::ask {
namespace {

/// The session's screen, waits, answers and recovery over the in-memory terminal.
struct WaitsFixture : ::testing::Test {
  testing::MemoryTerminal terminal;
  Screen screen{terminal};
  Waits waits;
  Answers answers{screen, waits};
  Recovery recovery{screen, waits};
  std::vector<std::string> journal;  // the hook's runs and the waits, in order

  void SetUp() override {
    terminal.before_read(
        [this](const testing::LineRead& read) { journal.push_back(read.in_place ? "error line" : "prompt"); });
  }
};

/// A hook that notes each run; its first runs may fail through the recovery.
struct NotingHook final : BeforeWait {
  NotingHook(std::vector<std::string>& journal, Recovery& recovery, std::string name, int failures = 0)
      : journal(journal), recovery(recovery), name(std::move(name)), failures(failures) {}
  void settle() override {
    journal.push_back(name);
    recovery.run(Location::write_tenant_record, [&] {
      if (failures > 0) {
        --failures;
        throw OperationError(ErrorCode::disk_full, "disk full");
      }
    });
  }
  std::vector<std::string>& journal;
  Recovery& recovery;
  std::string name;
  int failures;
};

TEST_F(WaitsFixture, TheHookRunsBeforeEveryPromptAndErrorLineOnlyWhileHandedDown) {
  terminal.push_answers({"A", "R", "B", "C"});
  NotingHook hook(journal, recovery, "settle");
  EXPECT_EQ(answers.line("FIRST:"), "A");  // none handed down yet
  {
    const Waits::Handed handed(waits, hook);
    int calls = 0;
    recovery.run(Location::read_tenant_record, [&] {
      if (++calls == 1) throw OperationError(ErrorCode::file_not_found, "gone");
    });
    EXPECT_EQ(answers.item("SECOND:"), "B");
  }
  EXPECT_EQ(answers.line("THIRD:"), "C");
  EXPECT_EQ(journal, (std::vector<std::string>{"prompt", "settle", "error line", "settle", "prompt", "prompt"}));
}

// The hook's own failure shows the error line, which settles nothing more; "R" goes on with the
// hook, then the prompt that waited for it.
TEST_F(WaitsFixture, AFailureInsideTheHookShowsTheErrorLineWithoutRunningTheHookAgain) {
  terminal.push_answers({"R", "R", "ANSWER"});
  NotingHook hook(journal, recovery, "settle", 2);
  const Waits::Handed handed(waits, hook);
  EXPECT_EQ(answers.line("PROMPT:"), "ANSWER");
  EXPECT_EQ(journal, (std::vector<std::string>{"settle", "error line", "error line", "prompt"}));
  EXPECT_EQ(recovery.reports(), 2);
  // The hook runs again before the next wait: it was held back only while it ran.
  terminal.push_answers({"NEXT"});
  answers.line("PROMPT:");
  EXPECT_EQ(journal.at(journal.size() - 2), "settle");
}

TEST_F(WaitsFixture, NothingIsSettledWhileHeldBackAndGuardsNest) {
  terminal.push_answers({"1", "2", "3"});
  NotingHook hook(journal, recovery, "settle");
  const Waits::Handed handed(waits, hook);
  {
    const auto outer = waits.hold();
    answers.line("HELD:");
    { const auto inner = waits.hold(); }
    answers.line("STILL HELD:");
  }
  answers.line("FREE:");
  EXPECT_EQ(journal, (std::vector<std::string>{"prompt", "prompt", "settle", "prompt"}));
}

TEST_F(WaitsFixture, AHookHandedInsideAnotherGivesTheOuterOneBackWhenItGoesAnExceptionIncluded) {
  NotingHook outer(journal, recovery, "outer");
  NotingHook inner(journal, recovery, "inner");
  const Waits::Handed outer_handed(waits, outer);
  EXPECT_THROW(
      {
        const Waits::Handed inner_handed(waits, inner);
        waits.before_waiting();
        throw std::runtime_error("unwound");
      },
      std::runtime_error);
  waits.before_waiting();
  EXPECT_EQ(journal, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
}  // namespace renewals::ask
