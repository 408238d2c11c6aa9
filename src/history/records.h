// What the renewal history keeps: the runs, the tenants each run handled with what their
// letters offered, the buildings it skipped, and the before and after images of the tenant
// records a mode-3 update rewrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace renewals::history {

/// The amounts a letter or form can offer, each a column of the history. Which printed
/// amount fills which column is the letter's own (a mode-1 form's rent is its term's new
/// monthly total, a mode-2 letter's the new apartment rent of its option).
enum class Offered : std::size_t {
  rent_1yr,          ///< the new rent of the one-year term (mode 3: NEW-APT)
  rent_2yr,          ///< the new rent of the two-year term
  garage_rent_1yr,   ///< the garage or parking rent of the one-year term (mode 3: NEW-PARK)
  garage_rent_2yr,   ///< the garage or parking rent of the two-year term
  garage_tax,        ///< the parking tax on the garage rent (mode 5)
  security_1yr,      ///< the additional security of the one-year term (mode 3: ADD-SEC-DUE)
  security_2yr,      ///< the additional security of the two-year term
  recurring_charge,  ///< the new amount of the recurring monthly charge (mode 3: NEW-RECUR)
};
inline constexpr std::size_t offered_count = 8;

/// The column name of an offered amount: "rent_1yr", "security_2yr".
std::string_view column_name(Offered item);
/// The offered amounts in column order.
std::array<Offered, offered_count> all_offered();

/// One offered amount as the letter printed it: its value as the picture showed it (rounded
/// to the picture's cents), and whether the printed field was wider than its picture (an
/// amount too large for it, printed with its "%" mark). No value: not printed.
struct OfferedAmount {
  std::optional<double> amount;
  bool wider = false;
  bool operator==(const OfferedAmount&) const = default;
};
using OfferedAmounts = std::array<OfferedAmount, offered_count>;

/// Which of the tenant's leases made the run select it.
enum class Lease { apartment, garage };
std::string_view lease_name(Lease lease);

/// What happened to a tenant handled by a run.
enum class Outcome {
  printed,    ///< its letter or form reached the printer
  passed,     ///< passed: nothing printed
  rewritten,  ///< printed, and its tenant record rewritten by the update
};
std::string_view outcome_name(Outcome outcome);

/// Why a tenant was passed.
enum class PassedBy {
  none,
  action_letter,     ///< its action code letter is among the letters to pass
  typed_99,          ///< "99" answered at the tenant's own new rent
  nothing_to_offer,  ///< its renewal amounts came to nothing new: no rent, garage rent, charge or security
};
std::string_view passed_by_name(PassedBy passed_by);  ///< "" for none

/// One tenant handled by a run. Texts are UTF-8 (from code page 437), trailing blanks
/// removed.
struct TenantHandled {
  int seq = 0;  ///< its place among the tenants of the run, from 1
  std::int16_t building = 0;
  std::int16_t account = 0;
  std::string apt_no;
  std::string tenant_name;
  std::string status_code;
  std::string action_code;
  Lease lease = Lease::apartment;
  std::int16_t apt_lease_exp = 0;   ///< APT-LEASE-EXP as read
  std::int16_t park_lease_exp = 0;  ///< PARK-LEASE-EXP as read
  // The current amounts the letter used; none where the run does not load them.
  std::optional<double> current_rent;         ///< CUR-APT-RENT
  std::optional<double> current_garage_rent;  ///< CUR-PARK-RENT
  std::optional<double> current_security;     ///< CUR-SEC-AMT
  std::optional<double> park_rent1;           ///< PARK-RENT1
  std::optional<double> park_rent2;           ///< PARK-RENT2
  std::optional<double> current_recurring;    ///< CUR-RECUR of a run that raises a recurring charge
  OfferedAmounts offered{};
  std::string recurring_name;  ///< RECUR-NAME where the recurring charge was offered
  Outcome outcome = Outcome::printed;
  PassedBy passed_by = PassedBy::none;
  std::string pdf_file;  ///< the file name of its own PDF (--pdf-dir), empty when none
  bool operator==(const TenantHandled&) const = default;
};

/// Why the scan skipped a building.
enum class SkipReason {
  missing,  ///< no tenant file
  empty,    ///< a tenant file without a building header record
  foreign,  ///< the header record holds another building's number
};
std::string_view skip_reason_name(SkipReason reason);

struct SkippedBuilding {
  std::int16_t building = 0;
  SkipReason reason = SkipReason::missing;
  bool operator==(const SkippedBuilding&) const = default;
};

inline constexpr std::size_t record_image_length = 256;
using RecordImage = std::array<std::uint8_t, record_image_length>;

/// A tenant record about to be rewritten: its whole bytes before and after.
struct RecordImages {
  std::int16_t building = 0;
  std::int16_t account = 0;
  RecordImage before{};
  RecordImage after{};
  bool operator==(const RecordImages&) const = default;
};

/// Who ran the program and where it printed: the same for every run of a session.
struct Session {
  std::string user;
  std::string host;
  std::string data_prefix;
  std::string printer;  ///< the printer destination: a path, or "|COMMAND"
};

/// When a run's offers went out against the notice window of its mode: the days before the
/// leases end within which an offer must go out.
enum class WindowVerdict {
  in_window,  ///< within the window
  late,       ///< fewer days before the leases end than the window's least
  early,      ///< more days than its most
  no_window,  ///< the mode has no window
};
/// "in window", "late", "early", "no window": the history's own words.
std::string_view window_verdict_name(WindowVerdict verdict);
std::optional<WindowVerdict> window_verdict_of(std::string_view name);

/// The start of a run, recorded when it reaches its scan.
struct RunStart {
  Session session;
  std::string started;    ///< local time, ISO 8601 with the offset: "2026-11-15T09:30:12-05:00"
  int mode = 0;           ///< the mode's number
  std::string mode_name;  ///< the mode's menu line without its number: "NON-AUTOMATIC"
  bool updates = false;   ///< the run rewrites tenant records
  bool check = false;     ///< a check run: nothing printed, no tenant record written
  std::int16_t first_building = 0;
  std::int16_t thru_building = 0;
  std::int16_t start_account = 0;
  std::string expire_date;  ///< EXPIRE-DATE as typed
  std::int16_t exp_code = 0;
  std::vector<std::string> answers;     ///< every answer of the run's dialogue as typed, UTF-8
  std::optional<WindowVerdict> window;  ///< none: not judged (every run of a version-1 history)
};

/// How a run ended. A run without an end was interrupted too: the program was killed, or the
/// machine stopped (or it is running still).
enum class RunOutcome {
  completed,     ///< its last building was done
  ended,         ///< "E" at the error line
  end_of_input,  ///< standard input ended in the middle of it
  interrupted,   ///< SIGINT, SIGTERM or SIGHUP ended the program: its time and counts are
                 ///< kept, its outcome column left empty (NULL), which every history takes
};
std::string_view run_outcome_name(RunOutcome outcome);

/// The counts of the "LAST RUN" line.
struct RunCounts {
  int tenants_printed = 0;
  std::size_t pages = 0;
  int records_rewritten = 0;
  bool operator==(const RunCounts&) const = default;
};

struct RunEnd {
  std::string ended;  ///< local time, as RunStart::started
  RunOutcome outcome = RunOutcome::completed;
  RunCounts counts;
};

/// The file name of a tenant's own PDF (--pdf-dir), written after its row was handed over:
/// it goes into the row of the run's tenant seq.
struct TenantPdf {
  int seq = 0;
  std::string file;
  bool operator==(const TenantPdf&) const = default;
};

/// Rows committed together, in one transaction.
struct Batch {
  std::vector<TenantHandled> tenants;
  std::vector<SkippedBuilding> skipped;
  std::vector<RecordImages> images;
  std::vector<TenantPdf> pdfs;  ///< applied after the tenants: a row of this batch or of an earlier one

  bool empty() const { return tenants.empty() && skipped.empty() && images.empty() && pdfs.empty(); }
  /// Appends the rows of other, in order.
  void append(Batch&& other);
};

/// A tenant's answer to an offer on record: the tenant row (run and seq) of the run whose letter
/// made the offer, and the lease it offered. A later answer to the same offer replaces the
/// earlier one; both stay in the history, the newest (the highest id) counting.
enum class Response { accepted, declined, withdrawn };
std::string_view response_name(Response response);  ///< "accepted", "declined", "withdrawn"

struct OfferAnswer {
  std::int64_t id = 0;  ///< given by the history when recorded; the newest has the highest
  std::int64_t run = 0;
  int seq = 0;
  Lease lease = Lease::apartment;
  Response response = Response::accepted;
  std::optional<int> term;                 ///< accepted: the years of the term chosen (1 or 2)
  std::string answered;                    ///< the day of the answer, "2026-12-01"
  std::optional<std::string> signed_back;  ///< accepted: the day the signed lease went back
  std::string user;                        ///< who recorded it, on which machine, and when
  std::string host;
  std::string recorded;  ///< local time, as RunStart::started
  bool operator==(const OfferAnswer&) const = default;
};

}  // namespace renewals::history
