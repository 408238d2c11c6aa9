// Whole sessions with one PDF per tenant into a real folder, over the in-memory demo office and
// a history: each printed tenant's row names its file, also when the file was written again
// after a failure, in a mode-3 update whose rows wait for their records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "preview/tenant_pdf.h"
#include "scenarios.h"
#include "support/captured_printer.h"
#include "support/memory_files.h"
#include "support/memory_history.h"
#include "support/memory_terminal.h"
#include "support/session_rig.h"

namespace renewals::app {
namespace {

namespace fs = std::filesystem;

class TenantPdfsSession : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("renewals-tenant-pdfs-" + std::to_string(::getpid()));
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

TEST_P(TenantPdfsSession, EveryPrintedTenantsRowNamesItsFileAlsoAfterAFailedWrite) {
  const test::Scenario* update = nullptr;
  for (const test::Scenario& s : test::scenarios()) {
    if (std::string(s.name) == "mode3_update") update = &s;
  }
  ASSERT_NE(update, nullptr);
  testing::MemoryFileSystem files;
  testing::load_demo_office(files);
  testing::MemoryTerminal terminal;
  for (const auto& answer : update->answers) terminal.push_answer(answer);
  // The folder is missing at the first tenant's file: the operator makes it and answers "R".
  terminal.answer_error_line([&](const std::string& shown) {
    EXPECT_EQ(shown, "FILE IN USE ( 53  38 ) TYPE (R)ETRY OR (E)ND");
    fs::create_directory(folder);
    return "R";
  });
  testing::CapturedPrinter printer;
  testing::MemoryHistory history(GetParam());
  Settings settings = testing::demo_settings();
  settings.pdf_dir = folder.string();
  run_session(settings, terminal, printer, files,
              [&history] { return std::make_unique<testing::HistoryHandle>(history); });

  EXPECT_EQ(terminal.error_lines().size(), 1u);
  ASSERT_EQ(history.runs().size(), 1u);
  const auto tenants = history.runs()[0].tenants();
  ASSERT_FALSE(tenants.empty());
  std::vector<std::string> named;
  for (const history::TenantHandled& tenant : tenants) {
    EXPECT_EQ(tenant.outcome, history::Outcome::rewritten) << tenant.account;
    EXPECT_FALSE(tenant.pdf_file.empty()) << tenant.account;
    // The demo office's names are ASCII: the same in the history's UTF-8 as in code page 437.
    EXPECT_EQ(tenant.pdf_file, preview::tenant_pdf_name(tenant.building, tenant.account, tenant.tenant_name, "M3"));
    EXPECT_TRUE(fs::is_regular_file(folder / tenant.pdf_file)) << tenant.pdf_file;
    named.push_back(tenant.pdf_file);
  }
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path().filename().string());
  std::sort(named.begin(), named.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, named);
}

INSTANTIATE_TEST_SUITE_P(OnEitherThread, TenantPdfsSession, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "second_thread" : "one_thread"; });

}  // namespace
}  // namespace renewals::app
