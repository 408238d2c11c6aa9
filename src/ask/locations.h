// The fixed location number of every operation that can fail. The operator sees it in the
// error line, "FILE IN USE ( 70  14 )", and can tell the office which operation failed.
#pragma once

#include <string_view>

namespace renewals::ask {

enum class Location : int {
  // Start-up: the building table.
  open_building_table = 1,
  read_building_table = 2,

  // The scan.
  open_tenant_file = 10,
  read_building_header = 11,
  read_second_header = 12,
  open_second_file = 13,
  read_tenant_record = 14,
  read_second_record = 15,
  write_tenant_record = 16,
  close_tenant_file = 17,
  encode_tenant_record = 18,

  // Letter text files.
  open_letter_text = 20,
  read_letter_text = 21,
  open_letter_editor = 22,
  read_letter_editor = 23,
  write_letter_editor = 24,
  close_letter_editor = 25,

  // The printer.
  print_alignment = 30,
  print_new_york = 31,
  print_regular_letter = 32,
  print_lease_form = 33,
  print_state_form = 34,
  print_laser_new_york = 35,
  print_test_page = 36,
  print_laser_setup = 37,
  write_tenant_pdf = 38,
  end_print_job = 39,

  // The renewal history.
  open_history = 40,
  write_run_start = 41,
  write_tenants_handled = 42,
  write_record_images = 43,
  write_run_end = 44,
};

constexpr int number(Location location) { return static_cast<int>(location); }

/// What the operation is, for the README's table and for messages on standard error.
std::string_view describe(Location location);

}  // namespace renewals::ask
