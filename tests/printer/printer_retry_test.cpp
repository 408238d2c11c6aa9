// A page sent again after a printer failure: whole, and in a new print job (a printer command)
// after the laser set-up of the run, which the printer lost with the old job.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "printer/printer.h"
#include "support/memory_files.h"
#include "support/run_harness.h"

namespace renewals::printer {
namespace {

using run::Location;

struct PrinterRetryTest : ::testing::Test {
  testing::MemoryFileSystem files;
  testing::RunHarness harness{"office/", files};
  Printer& out = harness.printer;
  testing::CapturedPrinter& device = harness.device;

  const std::string setup = "\x1b" "E\x1b&l66F";
  void send_setup() {
    out.escape("E");
    out.escape("&l66F");
    out.send(Location::print_laser_setup);
  }
  std::string page(int n) {
    const std::string text = "PAGE " + std::to_string(n);
    out.text(text);
    out.end_line();
    out.form_feed();
    out.send(Location::print_lease_form);
    return text + "\r\n\f";
  }
  /// The next send fails once and the operator answers "R".
  void fail_once() {
    device.fail_next(1, ErrorCode::printer_fault);
    harness.terminal.push_answers({"R"});
  }
};

TEST_F(PrinterRetryTest, ANewJobAfterAFailureBeginsWithTheLaserSetUp) {
  device.set_failure_ends_job(true);
  send_setup();
  const std::string page1 = page(1);
  fail_once();
  const std::string page2 = page(2);
  const std::string page3 = page(3);
  ASSERT_EQ(device.jobs().size(), 2u);
  EXPECT_EQ(device.jobs()[0], setup + page1);
  EXPECT_EQ(device.jobs()[1], setup + page2 + page3);
}

TEST_F(PrinterRetryTest, TheSetUpItselfFailingIsSentOnceInTheNewJob) {
  device.set_failure_ends_job(true);
  fail_once();
  send_setup();
  const std::string page1 = page(1);
  ASSERT_EQ(device.jobs().size(), 1u);
  EXPECT_EQ(device.jobs()[0], setup + page1);
}

TEST_F(PrinterRetryTest, AFileGoesOnWithTheSameStreamAndNothingIsRepeated) {
  send_setup();
  const std::string page1 = page(1);
  fail_once();
  const std::string page2 = page(2);
  EXPECT_EQ(device.bytes(), setup + page1 + page2);
}

TEST_F(PrinterRetryTest, TheSetUpOfAnEndedJobIsNotSentInTheNext) {
  device.set_failure_ends_job(true);
  send_setup();
  page(1);
  out.end_job();
  fail_once();
  const std::string page2 = page(2);  // a regular-printer run: it has no set-up
  ASSERT_EQ(device.jobs().size(), 2u);
  EXPECT_EQ(device.jobs()[1], page2);
}

}  // namespace
}  // namespace renewals::printer
