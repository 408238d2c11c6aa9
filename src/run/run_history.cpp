#include "run/run_history.h"

#include <utility>

#include "history/session.h"
#include "platform/printable.h"

namespace renewals::run {

namespace {

// The fixed words take 38 characters, so a path of up to 41 fits the 79-character line; a longer
// one is replaced as a whole rather than cut.
std::string not_kept_line(const std::string& where) {
  std::string line = "NO HISTORY IS KEPT: " + where + " CANNOT BE WRITTEN";
  if (line.size() > 79) line = "NO HISTORY IS KEPT: THE HISTORY CANNOT BE WRITTEN";
  return line;
}

}  // namespace

void LogFold::start(history::History& history) {
  wait();
  folding_ = worker_.post([&history] { history.fold(); });
}

void LogFold::wait() { worker_.wait(folding_); }  // a fold throws nothing

RunHistory::~RunHistory() { worker_.drop(); }

void RunHistory::begin(ask::Recovery& recovery, ask::Screen& screen, history::RunStart start) {
  started_ = start.started;
  if (!session_.open) return;
  start.session = session_.session;
  session_.fold.wait();  // the fold after the last run, if it is still going on
  bool not_writable = false;
  std::string untrusted;  // which file of the history is not trusted, and why
  const auto unless_not_writable = [&](auto&& operation) {
    try {
      operation();
    } catch (const history::NotWritable& error) {
      if (start.updates) throw;
      not_writable = true;
      if (dynamic_cast<const history::Untrusted*>(&error) != nullptr) untrusted = error.what();
    }
  };
  recovery.run(ask::Location::open_history, [&] {
    unless_not_writable([&] {
      if (!session_.opened) session_.opened = session_.open();
      // A run that will write the tenant files needs a history whole to the last page: a
      // damaged one is refused before anything is printed.
      if (start.updates && !start.check) session_.opened->check_pages();
    });
  });
  if (!not_writable) {
    recovery.run(ask::Location::write_run_start,
                 [&] { unless_not_writable([&] { run_ = session_.opened->begin_run(start); }); });
  }
  if (not_writable) {
    if (!session_.said_not_kept) {
      if (!untrusted.empty()) {
        std::string line = platform::escape_controls(untrusted);
        if (line.size() > 79) line.resize(79);
        screen.show(line);
        screen.end_line();
      }
      screen.show(untrusted.empty() ? not_kept_line(session_.where)
                                    : std::string("NO HISTORY IS KEPT: A FILE OF THE HISTORY IS NOT TRUSTED"));
      screen.end_line();
      session_.said_not_kept = true;
      told_not_kept_ = true;
    }
    return;
  }
  history_ = session_.opened.get();
  in_background_ = history_->commits_in_background();
}

std::string RunHistory::label() const { return kept() ? "run " + std::to_string(run_) : "run started " + started_; }

void RunHistory::add(TenantSeen tenant) {
  // The copy is made before the kept() test, since a check run's review wants the tenants even
  // without a history, and before the move below empties the tenant.
  if (copies_ != nullptr) copies_->push_back(tenant);
  if (!kept()) return;
  // submit() leaves new, empty vectors behind, so the space is reserved again for the next batch.
  if (gathering_.tenants.empty()) gathering_.tenants.reserve(128);
  gathering_.tenants.push_back(std::move(tenant));
}

void RunHistory::add(history::SkippedBuilding skipped) {
  if (kept()) gathering_.skipped.push_back(skipped);
}

void RunHistory::add(history::TenantPdf pdf) {
  if (!kept()) return;
  // The row is still gathered (the usual case: the file is written right after its row is
  // handed over), else it went in an earlier batch, which is committed before this one.
  for (auto tenant = gathering_.tenants.rbegin(); tenant != gathering_.tenants.rend(); ++tenant) {
    // The search runs from the newest row back, which finds a tenant just added at the first step.
    if (tenant->seq == pdf.seq) {
      tenant->pdf_file = std::move(pdf.file);
      return;
    }
  }
  gathering_.pdfs.push_back(std::move(pdf));
}

void RunHistory::add(const history::RecordImages& images) {
  if (!kept()) return;
  if (gathering_.images.empty()) gathering_.images.reserve(128);
  gathering_.images.push_back(images);
}

ask::Location RunHistory::location_of(const history::Batch& batch) {
  return batch.images.empty() ? ask::Location::write_tenants_handled : ask::Location::write_record_images;
}

// handled() is called here and not in add(), so with background commits that work falls to the
// second thread.
void RunHistory::add_to(history::Batch& batch, Gathered&& gathered) {
  for (const TenantSeen& tenant : gathered.tenants) batch.tenants.push_back(handled(tenant));
  batch.skipped.insert(batch.skipped.end(), gathered.skipped.begin(), gathered.skipped.end());
  if (batch.images.empty()) {
    batch.images = std::move(gathered.images);
  } else {
    batch.images.insert(batch.images.end(), gathered.images.begin(), gathered.images.end());
  }
  batch.pdfs.insert(batch.pdfs.end(), std::make_move_iterator(gathered.pdfs.begin()),
                    std::make_move_iterator(gathered.pdfs.end()));
}

void RunHistory::given_up(const history::Batch& batch) {
  for (const history::TenantHandled& tenant : batch.tenants) {
    if (tenant.outcome != history::Outcome::passed) ++printed_not_kept_;
  }
}

void RunHistory::given_up(const Gathered& gathered) {
  for (const TenantSeen& tenant : gathered.tenants) {
    if (tenant.outcome != history::Outcome::passed) ++printed_not_kept_;
  }
}

std::uint64_t RunHistory::submit(ask::Recovery& recovery) {
  if (!kept() || given_up_) return 0;
  if (const auto failed = worker_.failed()) committed(*failed, recovery, true);
  if (gathering_.empty()) return 0;
  Gathered gathered = std::exchange(gathering_, Gathered());
  if (!in_background_) {
    const auto reporting = recovery.waits().hold();  // what it would settle is the history's own
    history::Batch batch;
    add_to(batch, std::move(gathered));
    try {
      recovery.run(location_of(batch), [&] { history_->commit(run_, batch); });
    } catch (const ask::RunAbandoned&) {
      given_up_ = true;
      given_up(batch);
      throw;
    }
    return ++submitted_;
  }
  submitted_ = worker_.gather([&] { waiting_.push_back(std::move(gathered)); },
                              [this, taken = false]() mutable { commit_waiting(taken); });
  return submitted_;
}

bool RunHistory::committed(std::uint64_t ticket, ask::Recovery& recovery, bool wait) {
  if (!kept() || given_up_ || ticket == 0 || !in_background_) return true;
  for (;;) {
    try {
      if (!wait) return worker_.done(ticket);
      worker_.wait(ticket);
      return true;
    } catch (const OperationError&) {
      retry_failed(recovery, std::current_exception());
    }
  }
}

void RunHistory::retry_failed(ask::Recovery& recovery, std::exception_ptr error) {
  const auto reporting = recovery.waits().hold();  // what it would settle is the history's own
  const auto failed = worker_.failed();
  if (!failed) std::rethrow_exception(error);  // not a commit's: nothing else throws there
  try {
    recovery.run(location_of(committing_), [&] {
      if (error) std::rethrow_exception(std::exchange(error, nullptr));
      worker_.wait(*failed);  // asked again: the same batch is committed again
    });
  } catch (const ask::RunAbandoned&) {
    given_up_ = true;
    worker_.drop();
    given_up(committing_);
    for (const Gathered& gathered : waiting_) given_up(gathered);
    waiting_.clear();
    throw;
  }
}

// On the second thread. The first time the task runs it takes every batch waiting into one
// transaction, after waiting a little for more where they hold images: each commit of images
// waits for the disk.
void RunHistory::commit_waiting(bool& taken) {
  if (!taken) {
    taken = true;
    std::deque<Gathered> batches;
    const auto more = [&] {
      if (waiting_.size() >= images_merged) return false;
      for (const Gathered& gathered : waiting_) {
        if (!gathered.images.empty()) return true;
      }
      return false;
    };
    if (!worker_.take(std::chrono::steady_clock::now() + images_linger, more,
                      [&] { batches = std::exchange(waiting_, {}); })) {
      return;  // given up
    }
    committing_ = history::Batch();
    std::size_t tenants = 0;
    for (const Gathered& gathered : batches) tenants += gathered.tenants.size();
    committing_.tenants.reserve(tenants);
    for (Gathered& gathered : batches) add_to(committing_, std::move(gathered));
  }
  history_->commit(run_, committing_);
}

void RunHistory::end(ask::Recovery& recovery, history::RunOutcome outcome, const history::RunCounts& counts) {
  if (!kept()) return;
  std::exception_ptr abandoned;  // "E" at a failure of the last commits: the end is recorded first
  if (!given_up_) {
    try {
      const std::uint64_t last = submit(recovery);
      committed(std::max(last, submitted_), recovery, true);
    } catch (const ask::RunAbandoned&) {
      abandoned = std::current_exception();
      if (outcome == history::RunOutcome::completed) outcome = history::RunOutcome::ended;
    }
  }
  // Nothing is left for the second thread: the end and the fold are this thread's.
  const history::RunEnd end{history::now(), outcome, counts};
  const auto reporting = recovery.waits().hold();  // what it would settle is the history's own
  if (given_up_) {
    given_up(std::exchange(gathering_, Gathered()));
    // The operator ended the run at a failure of the history: its end is recorded if the
    // history takes it now, without asking again.
    try {
      history_->end_run(run_, end);
    } catch (const OperationError&) {
    }
  } else {
    recovery.run(ask::Location::write_run_end, [&] { history_->end_run(run_, end); });
  }
  if (in_background_) {
    session_.fold.start(*history_);
  } else {
    history_->fold();
  }
  history_ = nullptr;
  if (abandoned) std::rethrow_exception(abandoned);
}

}  // namespace renewals::run
