// The laser set-up routines and the position commands, byte for byte.
#include "printer/pcl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ask/recovery.h"
#include "ask/screen.h"
#include "printer/printer.h"
#include "printer/printer_rig.h"
#include "support/captured_printer.h"
#include "support/memory_terminal.h"

namespace renewals::printer {
namespace {

/// n blanks.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

/// ESC followed by body: the bytes of one PCL sequence.
std::string esc(std::string_view body) { return "\x1b" + std::string(body); }

// Printer tests whose output stays in the rig's buffer until sent() passes it to the captured
// device. The laser state belongs to the fixture, so a test starts with a fresh one and its
// position calls then update that same object.
struct PrinterFixture : ::testing::Test, PrinterRig {
  LaserState laser;

  std::string sent() {
    // The device keeps adding up what it receives, so the result is everything sent since the last
    // device.clear(), not just this send.
    out.send(ask::Location::print_laser_setup);
    return device.bytes();
  }
};

struct SetupCase {
  const char* name;
  std::function<void(Printer&)> routine;
  // In the table below, ESC and a following E are separate literals because a C++ hex escape takes
  // as many hex digits as it finds: "\x1bE" would be read as one escape.
  std::string bytes;
};

using SetupTest = PrinterFixture;

TEST_F(SetupTest, EachSetupRoutineSendsItsSequencesInOrder) {
  const SetupCase cases[] = {
      {"laser reset", [](Printer& p) { laser_reset(p); },
       "\x1b"
       "E"},
      {"laser letter set-up", [](Printer& p) { laser_letter_setup(p); },
       "\x1b"
       "E"
       "\x1b"
       "&a10L"
       "\x1b"
       "&l66F"
       "\x1b"
       "&l0L"},
      {"laser form set-up", [](Printer& p) { laser_form_setup(p); },
       "\x1b"
       "E"
       "\x1b"
       "&l6D"
       "\x1b"
       "&l66P"
       "\x1b"
       "&l66F"
       "\x1b"
       "&l0L"
       "\x1b"
       "&a90M"
       "\x1b"
       "(10U"
       "\x1b"
       "(s0p10.00h9.00v03b3T"
       "\r\n"},
      {"laser page set-up, one copy", [](Printer& p) { laser_page_setup(p, "&l1X"); },
       "\x1b"
       "E"
       "\x1b"
       "&l1X"
       "\x1b"
       "&l6D"
       "\x1b"
       "&l66P"
       "\x1b"
       "&l66F"
       "\x1b"
       "&l0L"
       "\x1b"
       "&l1E"
       "\r\n"},
      {"laser page set-up, three copies", [](Printer& p) { laser_page_setup(p, "&l3X"); },
       "\x1b"
       "E"
       "\x1b"
       "&l3X"
       "\x1b"
       "&l6D"
       "\x1b"
       "&l66P"
       "\x1b"
       "&l66F"
       "\x1b"
       "&l0L"
       "\x1b"
       "&l1E"
       "\r\n"},
      {"pitch-10 font", [](Printer& p) { pitch10_font(p); },
       "\x1b"
       "(11U"
       "\x1b"
       "(s0p10h12v0s3b3T"},
  };
  for (const SetupCase& c : cases) {
    // Without this the bytes of the earlier routines would stand in front of this routine's.
    device.clear();
    c.routine(out);
    EXPECT_EQ(sent(), c.bytes) << c.name;
  }
}

struct PositionCase {
  bool vertical;
  std::int16_t pos;
  const char* bytes;
};

using PositionTest = PrinterFixture;

TEST_F(PositionTest, PositionsAreSentInTheirFourDigitForm) {
  // Short values are padded with zeros to four digits, so 42 goes out as 0042 while 9999 fills the
  // field. The closing letter gives the axis: Y for vertical, X for horizontal.
  const PositionCase cases[] = {
      {true, 470, "\x1b*p0470Y"},  {false, 1, "\x1b*p0001X"},   {false, 1700, "\x1b*p1700X"},
      {true, 0, "\x1b*p0000Y"},    {true, 1350, "\x1b*p1350Y"}, {false, 1980, "\x1b*p1980X"},
      {true, 9999, "\x1b*p9999Y"}, {false, 42, "\x1b*p0042X"},
  };
  for (const PositionCase& c : cases) {
    device.clear();
    if (c.vertical) {
      vertical_position(out, laser, c.pos);
      // The call must also record the position in the laser state, on the axis it moved.
      EXPECT_EQ(laser.pos_y, c.pos);
    } else {
      horizontal_position(out, laser, c.pos);
      EXPECT_EQ(laser.pos_x, c.pos);
    }
    EXPECT_EQ(sent(), c.bytes) << c.pos;
  }
}

TEST_F(PositionTest, APositionCommandCountsSevenColumnsOfItsLine) {
  vertical_position(out, laser, 470);
  // ESC takes no column but the seven characters after it do, although they print nothing: 1 + 7 =
  // 8. Two more commands bring the counter to 8 + 14 = 22.
  EXPECT_EQ(out.column(), 8);
  horizontal_position(out, laser, 1700);
  vertical_position(out, laser, 420);
  EXPECT_EQ(out.column(), 22);
  // Tab 10 on a line already at column 22 ends the line first and then sends 9 blanks.
  out.tab(10);
  out.text("N");
  EXPECT_EQ(sent(), "\x1b*p0470Y\x1b*p1700X\x1b*p0420Y\r\n         N");
}

TEST_F(PositionTest, AfterSixtyCharactersAndOneCommandTheTabsFollowTheCounter) {
  struct Case {
    int column;
    std::string bytes;
  };
  // Sixty blanks lead to column 61 and the command to 68. Column 61 is then already passed, so the
  // tab ends the line and sends 60 blanks; 68 needs nothing; 70 needs two blanks.
  const Case cases[] = {
      {61, "\r\n" + blanks(60)},
      {68, ""},
      {70, "  "},
  };
  for (const Case& c : cases) {
    device.clear();
    out.text(blanks(60));
    vertical_position(out, laser, 470);
    out.tab(c.column);
    EXPECT_EQ(sent(), blanks(60) + esc("*p0470Y") + c.bytes) << c.column;
    // Ending the line puts the counter back to column 1 for the next case; the discard then drops
    // that unsent line end, which would otherwise lead the next case's bytes.
    out.end_line();
    out.discard();
  }
}

TEST_F(SetupTest, TheFormSetupLeavesTheNextLineAtColumnOne) {
  laser_form_setup(out);
  // The form set-up closes with a line end, so its own sequences leave nothing on the counter.
  EXPECT_EQ(out.column(), 1);
  laser_letter_setup(out);
  // The letter set-up has no line end: its printable characters count on the line.
  EXPECT_EQ(out.column(), 1 + 1 + 5 + 5 + 4);
}

}  // namespace
}  // namespace renewals::printer
