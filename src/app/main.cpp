// renewals: lease renewal letters and forms for the tenants whose leases expire in a month.
#include "app/program.h"

int main(int argc, char** argv) { return renewals::app::run_program(argc, argv, renewals::app::system_platform()); }
