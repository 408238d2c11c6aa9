/*
 * Maps each failure location to a short phrase that begins with a verb. The views returned point
 * at string literals, so they stay valid for the whole run and nobody owns them. Recovery::report
 * puts the number of a location on the error line and takes its words from the error itself, not
 * from here.
 */
#include "ask/locations.h"

namespace renewals::ask {

std::string_view describe(Location location) {
  // There is no default label, so a compiler that warns about unhandled enumerators points out a
  // location added without a phrase. A new location needs its enumerator in the header and its
  // case here.
  switch (location) {
    case Location::open_building_table: return "open the building table";
    case Location::read_building_table: return "read the building table";
    case Location::open_tenant_file: return "open a tenant file";
    case Location::read_building_header: return "read a building header record";
    case Location::read_second_header: return "read a second header record";
    case Location::open_second_file: return "open a second per-building file";
    case Location::read_tenant_record: return "read a tenant record";
    case Location::read_second_record: return "read a second per-building record";
    case Location::write_tenant_record: return "write a tenant record";
    case Location::close_tenant_file: return "flush and close a tenant file";
    case Location::encode_tenant_record: return "store a new amount in a tenant record";
    // Letter text has two sets of locations, 20 and 21 for a run and 22 to 25 for editing, so the
    // number tells which of the two failed.
    case Location::open_letter_text: return "open a letter text file for a run";
    case Location::read_letter_text: return "read a letter text file for a run";
    case Location::open_letter_editor: return "open a letter text file for editing";
    case Location::read_letter_editor: return "read a letter text file for editing";
    case Location::write_letter_editor: return "write a letter text file";
    case Location::close_letter_editor: return "flush and close a letter text file";
    case Location::print_alignment: return "print the alignment pattern";
    case Location::print_new_york: return "print a New York form";
    case Location::print_regular_letter: return "print a renewal letter";
    case Location::print_lease_form: return "print a renewal lease form";
    case Location::print_state_form: return "print a New York State form";
    case Location::print_laser_new_york: return "print a New York form on the laser printer";
    case Location::print_test_page: return "print the laser test page";
    case Location::print_laser_setup: return "send the laser set-up";
    case Location::write_tenant_pdf: return "write a tenant's PDF";
    case Location::end_print_job: return "end the print job";
    case Location::open_history: return "open or create the renewal history";
    case Location::write_run_start: return "record the start of a run in the history";
    case Location::write_tenants_handled: return "record the tenants handled in the history";
    case Location::write_record_images: return "record the images of tenant records before they are rewritten";
    case Location::write_run_end: return "record the end of a run in the history";
  }
  // Reached only by a value that is no enumerator, such as 19 cast to Location, which the fixed
  // underlying type int allows. Without this return such a value would run off the end of the
  // function, which is undefined.
  return "unknown operation";
}

}  // namespace renewals::ask
