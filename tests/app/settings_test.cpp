// The settings file: its lines (comments, quotes, refusals), the telephone number's forms,
// and the file itself (whose it is, who may write it, what it is).
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace renewals::app {
namespace {

// Feeds settings text to parse_settings and checks one of two outcomes: no message and the right
// value in Settings, or a one-line message that starts with the file's name. Most cases sit in
// tables, where a row's data picks the expected outcome, and most use a fresh Settings so that one
// row's values cannot reach the next. Stationery takes a second step: parsing stores the paths,
// then load_stationery opens the files. The last tests write real files in a folder of their own
// and go through read_settings_file, which also judges the owner, mode, kind and size of the file.
struct LineCase {
  const char* text;
  const char* printer;  ///< the printer setting read, or nullptr when the text is refused
  const char* problem;  ///< a part of the message of a refusal
};

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

// A null printer marks a row as a refusal, so such a row must set problem: the search below would
// otherwise be given a null pointer. An accepted row leaves problem null.
TEST_P(SettingsLines, ReadAsTheOfficeWritesThem) {
  const LineCase& c = GetParam();
  Settings settings;
  const auto problem = parse_settings(c.text, "office.conf", settings);
  if (c.printer != nullptr) {
    // The message after << is evaluated only when the check fails, which is when problem holds a
    // value, so the dereference is sound.
    EXPECT_FALSE(problem.has_value()) << *problem;
    EXPECT_EQ(settings.printer, c.printer);
  } else {
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
    // rfind with position 0 tests for a prefix. The line number follows the colon, as in the row
    // that expects ":2:" for a mistake on the second line.
    EXPECT_EQ(problem->rfind("office.conf:", 0), 0u) << *problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsLines,
    ::testing::Values(LineCase{"printer = out/x.prn  # office printer\n", "out/x.prn", nullptr},
                      LineCase{"printer = out/x.prn#office printer\n", "out/x.prn", nullptr},
                      LineCase{"# printer = no\n  # indented comment\n\nprinter = |lp -s -d office -o raw\n",
                               "|lp -s -d office -o raw", nullptr},
                      LineCase{"printer = \"|lp -d office#2\"  # the second queue\n", "|lp -d office#2", nullptr},
                      LineCase{"printer = \"  blanks kept  \"\n", "  blanks kept  ", nullptr},
                      LineCase{"printer = \"a \\\"quoted\\\" \\\\ name\"\n", "a \"quoted\" \\ name", nullptr},
                      LineCase{"printer=x.prn\r\n", "x.prn", nullptr},
                      LineCase{"printer = \"out/x.prn\n", nullptr, "not closed"},
                      LineCase{"printer = \"out/x.prn\" more\n", nullptr, "only a comment may follow"},
                      LineCase{"printer = # nothing before the comment\n", nullptr, "printer needs a path"},
                      LineCase{"printer = out/x.prn\nno equals sign\n", nullptr, ":2: expected \"key = value\""},
                      LineCase{"colour = blue\n", nullptr, "unknown key \"colour\""},
                      LineCase{"printer = out/\x1b]0;title\x07x.prn\nfoo \x1b[31m\n", nullptr,
                               "found \"foo \\x1b[31m\""},
                      LineCase{"printer = out/x.prn", "out/x.prn", nullptr}));

TEST(SettingsLines, ANulByteIsRefusedWhereverItIs) {
  // The lengths are given because a plain C string would end at the first NUL. In the first text
  // 15 characters precede the NUL and 5 follow it, 21 in all. The three texts put it inside a
  // value, inside a comment and after the last line.
  for (const std::string& text : {std::string("printer = out/x\0.prn\n", 21), std::string("printer = x # a\0b\n", 18),
                                  std::string("phone = (212) 555-0100\n\0", 24)}) {
    Settings settings;
    const auto problem = parse_settings(text, "office.conf", settings);
    ASSERT_TRUE(problem.has_value()) << text.size();
    EXPECT_NE(problem->find("a NUL byte"), std::string::npos) << *problem;
  }
}

// Bare or quoted, an empty value is accepted for this key, unlike printer, which is refused with
// "needs a path".
TEST(SettingsLines, AnEmptyMenuProgramMeansNone) {
  Settings settings;
  EXPECT_FALSE(parse_settings("menu-program =\n", "office.conf", settings).has_value());
  EXPECT_EQ(settings.menu_program, "");
  EXPECT_FALSE(parse_settings("menu-program = \"\"  # none\n", "office.conf", settings).has_value());
  EXPECT_EQ(settings.menu_program, "");
}

TEST(SettingsLines, EachFormsStationeryIsReadAtStartUp) {
  // The process id keeps test programs that run at the same time out of each other's folder.
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("stationery-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  // The unnamed stream is closed at the end of the statement, so the text is on disk before
  // load_stationery opens the file.
  std::ofstream(folder + "/ny.form") << "text 1 1 CURRENT RENT\n";
  std::ofstream(folder + "/bad.form") << "text 1 1 CURRENT RENT\nline 1 1 2\n";
  Settings settings;
  ASSERT_FALSE(parse_settings(
                   "stationery-new-york = " + folder + "/ny.form\nstationery-new-york-state = " + folder + "/ny.form\n",
                   "office.conf", settings)
                   .has_value());
  EXPECT_EQ(settings.stationery_files[static_cast<std::size_t>(printer::Stationery::mode1_regular)],
            folder + "/ny.form");
  EXPECT_EQ(settings.stationery_files[static_cast<std::size_t>(printer::Stationery::mode1_laser)], "");
  EXPECT_FALSE(load_stationery(settings).has_value());
  // This stops the test on a wrong size, since the checks below index by kind. A kind with no file
  // still has its slot, which is empty.
  ASSERT_EQ(settings.stationery.size(), printer::stationery_kinds);
  EXPECT_TRUE(settings.stationery[static_cast<std::size_t>(printer::Stationery::plain)].empty());
  // The one text line of ny.form becomes one item.
  EXPECT_EQ(settings.stationery[static_cast<std::size_t>(printer::Stationery::mode1_regular)].form.items.size(), 1u);
  EXPECT_TRUE(settings.stationery[static_cast<std::size_t>(printer::Stationery::mode1_laser)].empty());
  EXPECT_EQ(settings.stationery[static_cast<std::size_t>(printer::Stationery::mode6)].form.items.size(), 1u);

  // An empty path is refused at parsing, with the line number in the settings file.
  const auto empty = parse_settings("stationery-new-york-laser =\n", "office.conf", settings);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "office.conf:1: stationery-new-york-laser needs a file");
  // Parsing accepts the path of a faulty form because it does not look inside it; the fault comes
  // out in load_stationery, whose message names the key, the form file and its line.
  ASSERT_FALSE(parse_settings("stationery-new-york-laser = " + folder + "/bad.form\n", "office.conf", settings));
  const auto bad = load_stationery(settings);
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(*bad, "stationery-new-york-laser: " + folder + "/bad.form:2: the end's y missing");
  std::filesystem::remove_all(folder);
}

// The notice windows: New York's for modes 1 and 6 unless the office sets its own, none for
// the other modes; each key of each mode set on its own, "none" taking a window away.
TEST(SettingsWindows, TheDefaultsAndTheOfficesOwn) {
  // The order is the offer window, the days to answer, then the days to sign back.
  const history::NoticeWindows ny{history::OfferWindow{90, 150}, 60, 30};
  const Settings defaults;
  // Modes count from 1 and the array from 0, so mode 6 is at index 5.
  for (int n = 1; n <= window_modes; ++n) {
    EXPECT_EQ(defaults.windows[static_cast<std::size_t>(n - 1)], (n == 1 || n == 6) ? ny : history::NoticeWindows{})
        << "mode " << n;
  }
  struct Case {
    const char* text;
    int mode;
    history::NoticeWindows windows;
  };
  // Each row gives the complete windows expected for its mode, including what its text leaves
  // alone: signed-back-days-6 = 14 changes 30 to 14 and keeps 90-150 and 60.
  const Case cases[] = {
      {"offer-window-2 = 60-120\n", 2, {history::OfferWindow{60, 120}, {}, {}}},
      {"offer-window-1 = 100-140  # our own\nanswer-days-1 = 45\n", 1, {history::OfferWindow{100, 140}, 45, 30}},
      {"signed-back-days-6 = 14\n", 6, {history::OfferWindow{90, 150}, 60, 14}},
      {"offer-window-1 = none\nanswer-days-1 = none\nsigned-back-days-1 = none\n", 1, {}},
      {"answer-days-5 = 30\nsigned-back-days-5 = 10\n", 5, {{}, 30, 10}},
      {"offer-window-3 = \"0-999\"\n", 3, {history::OfferWindow{0, 999}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings settings;
    const auto problem = parse_settings(c.text, "office.conf", settings);
    ASSERT_FALSE(problem.has_value()) << *problem;
    // All modes are compared, not just the row's own, so a key that also changed another mode
    // would fail here.
    for (int n = 1; n <= window_modes; ++n) {
      const auto& read = settings.windows[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(read, n == c.mode ? c.windows : defaults.windows[static_cast<std::size_t>(n - 1)]) << "mode " << n;
    }
  }
}

TEST(SettingsWindows, WhatIsNoWindowIsRefusedInOneLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // Zero days is refused here, though a window may start at 0, as "0-999" shows above. The mode
  // number is read whole: answer-days-10 is an unknown key, not mode 1 with something after it.
  const Case cases[] = {
      {"offer-window-1 = 150-90\n", "offer-window-1 takes MIN-MAX"},
      {"offer-window-1 = -5\n", "found \"-5\""},
      {"offer-window-6 = abc\n", "offer-window-6 takes MIN-MAX"},
      {"offer-window-2 = 90\n", "found \"90\""},
      {"offer-window-2 = 90-1000\n", "999 at most"},
      {"offer-window-2 =\n", "found \"\""},
      {"answer-days-1 = 0\n", "answer-days-1 takes a number of days from 1 to 999"},
      {"answer-days-1 = -5\n", "found \"-5\""},
      {"signed-back-days-6 = abc\n", "signed-back-days-6 takes a number of days"},
      {"signed-back-days-6 = 30-60\n", "found \"30-60\""},
      {"offer-window-7 = 90-150\n", "unknown key \"offer-window-7\""},
      {"offer-window-0 = 90-150\n", "unknown key \"offer-window-0\""},
      {"offer-window = 90-150\n", "unknown key \"offer-window\""},
      {"answer-days-10 = 60\n", "unknown key \"answer-days-10\""},
      {"offer-window-1 = 9\x1b[31m0-150\n", "found \"9\\x1b[31m0-150\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings settings;
    const auto problem = parse_settings(c.text, "office.conf", settings);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    EXPECT_EQ(problem->rfind("office.conf:1: ", 0), 0u) << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
    // A raw escape byte could change the operator's screen when the message is printed, so it must
    // appear as text.
    EXPECT_EQ(problem->find('\x1b'), std::string::npos);
  }
}

TEST(OfficePhone, TakesTheFormsPeopleWriteAndRefusesTheRest) {
  for (const char* typed :
       {"(212) 555-0100", "212-555-0100", "212.555.0100", "212 555 0100", "+1 212 555 0100", "+1-212-555-0100",
        "1 212 555 0100", "1-212-555-0100", "+1 (212) 555-0100", "(212)555-0100", "  212-555-0100 "}) {
    EXPECT_EQ(office_phone(typed), "(212) 555-0100") << typed;
  }
  // Bare digits are refused, since the groups need separators, also after +1. Parentheses must
  // come in pairs, 1 is the country code taken, and an extension is not accepted.
  for (const char* typed :
       {"", "2125550100", "212-555-010", "212-555-01000", "(212 555-0100", "212) 555-0100", "+2 212 555 0100",
        "+12125550100", "212-5550-100", "abc-def-ghij", "212--555-0100", "(212) 555-0100 x12", "+1"}) {
    EXPECT_FALSE(office_phone(typed).has_value()) << typed;
  }
  Settings settings;
  EXPECT_FALSE(parse_settings("phone = +1 212 555 0100\n", "office.conf", settings).has_value());
  // The setting holds the normal form, not the text as typed.
  EXPECT_EQ(settings.phone, "(212) 555-0100");
  const auto problem = parse_settings("phone = 555-0100\n", "office.conf", settings);
  ASSERT_TRUE(problem.has_value());
  // The refusal quotes phone_forms, so the operator sees what may be written.
  EXPECT_NE(problem->find(phone_forms), std::string::npos) << *problem;
}

/// A folder of its own for the files of one test.
struct SettingsFileFixture : ::testing::Test {
  std::filesystem::path dir;

  // The process id and test name make the folder unique; clearing it first removes what an
  // interrupted run with the same id may have left.
  void SetUp() override {
    dir =
        std::filesystem::path(::testing::TempDir()) / ("renewals_settings_" + std::to_string(getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string file(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    // The mode is set after writing, so 0400 does not block the write and the umask does not alter
    // the bits under test.
    chmod(path.c_str(), mode);
    return path;
  }
};

TEST_F(SettingsFileFixture, AFileOthersMayWriteIsRefusedWithTheFix) {
  // Each of these modes lets the group, others or both write.
  for (const mode_t mode : {0664, 0646, 0666, 0620}) {
    const std::string path = file("renewals.conf", "printer = |lp\n", mode);
    Settings settings;
    const auto problem = read_settings_file(path, true, settings);
    ASSERT_TRUE(problem.has_value()) << mode;
    EXPECT_NE(problem->find("chmod go-w " + path), std::string::npos) << *problem;
    EXPECT_NE(problem->find(path), std::string::npos);
    // The printer is still the default, so nothing of the refused file reached the settings.
    EXPECT_EQ(settings.printer, "LPT1.PRN");
  }
  // Read and execute bits for others do not matter, as 0755 shows; write bits do.
  for (const mode_t mode : {0600, 0644, 0400, 0755}) {
    Settings settings;
    EXPECT_FALSE(read_settings_file(file("renewals.conf", "printer = |lp\n", mode), true, settings).has_value())
        << mode;
    EXPECT_EQ(settings.printer, "|lp");
  }
}

TEST_F(SettingsFileFixture, AFileOfAnotherUserIsRefused) {
  const std::string path = file("renewals.conf", "printer = |lp\n");
  // Root hands the file to uid 65534. Any other user tries uid 0, which the system normally
  // forbids, and the test is skipped.
  const uid_t other = geteuid() == 0 ? 65534 : 0;
  if (chown(path.c_str(), other, static_cast<gid_t>(-1)) != 0) {
    GTEST_SKIP() << "cannot give a file to another user here (not root)";
  }
  Settings settings;
  const auto problem = read_settings_file(path, true, settings);
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("belongs to another user (uid 65534)"), std::string::npos) << *problem;
  EXPECT_EQ(settings.printer, "LPT1.PRN");
}

TEST_F(SettingsFileFixture, WhatCannotBeReadAsAFileIsRefused) {
  const std::string folder = (dir / "folder.conf").string();
  std::filesystem::create_directory(folder);
  const std::string fifo = (dir / "fifo.conf").string();
  // Opening a named pipe for reading normally waits for a writer, and none comes here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // One byte over the limit; the last check below reads a file of exactly the limit. Being all #,
  // the text is one long comment, so size alone decides.
  const std::string large = file("large.conf", std::string(most_settings_bytes + 1, '#'));
  const std::string missing = (dir / "missing.conf").string();
  struct Case {
    std::string path;
    bool required;
    const char* problem;
  };
  // The folder and the pipe are refused although they are not required: that flag excuses a
  // missing file, not a wrong kind of file.
  for (const Case& c : {Case{folder, false, "it is a folder"}, Case{fifo, false, "not a regular file"},
                        Case{"/dev/zero", true, "not a regular file"}, Case{large, true, "too large"},
                        Case{missing, true, "No such file or directory"}}) {
    Settings settings;
    const auto problem = read_settings_file(c.path, c.required, settings);
    ASSERT_TRUE(problem.has_value()) << c.path;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    EXPECT_NE(problem->find("cannot read the settings file " + c.path), std::string::npos) << *problem;
  }
  Settings settings;
  EXPECT_FALSE(read_settings_file(missing, false, settings).has_value()) << "the default place may be empty";
  // /dev/null is accepted as empty settings even though it is no regular file, while /dev/zero
  // above is refused.
  EXPECT_FALSE(read_settings_file("/dev/null", true, settings).has_value());
  EXPECT_FALSE(read_settings_file(file("full.conf", std::string(most_settings_bytes, '#')), true, settings));
}

}  // namespace
}  // namespace renewals::app
