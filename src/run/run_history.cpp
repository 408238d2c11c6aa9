#include "run/run_history.h"

#include <utility>

#include "history/session.h"
#include "platform/printable.h"
#include "platform/signals.h"

namespace renewals::run {

namespace {

std::string not_kept_line(const std::string& where) {
  std::string line = "NO HISTORY IS KEPT: " + where + " CANNOT BE WRITTEN";
  if (line.size() > 79) line = "NO HISTORY IS KEPT: THE HISTORY CANNOT BE WRITTEN";
  return line;
}

}  // namespace

void LogFold::start(history::History& history) {
  wait();
  thread_ = std::thread([&history] {
    platform::block_ending_signals_in_this_thread();
    history.fold();
  });
}

void LogFold::wait() {
  if (thread_.joinable()) thread_.join();
}

RunHistory::~RunHistory() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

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
  if (in_background_) start_worker();
}

std::string RunHistory::label() const { return kept() ? "run " + std::to_string(run_) : "run started " + started_; }

void RunHistory::add(TenantSeen tenant) {
  if (copies_ != nullptr) copies_->push_back(tenant);
  if (!kept()) return;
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

ask::Location RunHistory::location_of(const Gathered& gathered) {
  return gathered.images.empty() ? ask::Location::write_tenants_handled : ask::Location::write_record_images;
}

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
  {
    std::unique_lock lock(mutex_);
    if (failure_) {
      lock.unlock();
      settle_failure(recovery);
    }
  }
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
    done_ = ++submitted_;
    return submitted_;
  }
  std::uint64_t ticket = 0;
  {
    const std::lock_guard lock(mutex_);
    ticket = ++submitted_;
    queued_.emplace_back(ticket, std::move(gathered));
  }
  changed_.notify_all();
  return ticket;
}

bool RunHistory::committed(std::uint64_t ticket, ask::Recovery& recovery, bool wait) {
  if (!kept() || given_up_ || ticket == 0) return true;
  for (;;) {
    std::unique_lock lock(mutex_);
    if (done_ >= ticket) return true;
    if (failure_) {
      lock.unlock();
      settle_failure(recovery);
      continue;
    }
    if (!wait) return false;
    ++waiters_;
    changed_.notify_all();  // a second thread that lingers over images commits them now
    changed_.wait(lock, [&] { return done_ >= ticket || failure_.has_value(); });
    --waiters_;
  }
}

void RunHistory::settle_failure(ask::Recovery& recovery) {
  const auto reporting = recovery.waits().hold();  // what it would settle is the history's own
  Failure failure;
  {
    const std::lock_guard lock(mutex_);
    if (!failure_) return;
    failure = std::move(*failure_);  // the second thread waits while failure_ is set
  }
  try {
    recovery.run(location_of(failure.batch), [&] {
      if (failure.error) std::rethrow_exception(std::exchange(failure.error, nullptr));
      history_->commit(run_, failure.batch);
    });
  } catch (const ask::RunAbandoned&) {
    given_up_ = true;
    given_up(failure.batch);
    {
      const std::lock_guard lock(mutex_);
      for (const auto& [ticket, gathered] : queued_) given_up(gathered);
      failure_.reset();
      queued_.clear();
    }
    changed_.notify_all();
    throw;
  }
  {
    const std::lock_guard lock(mutex_);
    done_ = failure.last;
    failure_.reset();
  }
  changed_.notify_all();
}

void RunHistory::start_worker() {
  worker_ = std::thread([this] { work(); });
}

// The second thread: the batches queued, those waiting at one time
// committed in one transaction, oldest first; after a failure it waits until the program's
// thread has committed the failed batch again.
void RunHistory::work() {
  platform::block_ending_signals_in_this_thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (!queued_.empty() && !failure_); });
    if (stopping_) return;
    const auto holds_images = [&] {
      for (const auto& [ticket, gathered] : queued_) {
        if (!gathered.images.empty()) return true;
      }
      return false;
    };
    if (holds_images()) {
      changed_.wait_for(lock, images_linger,
                        [&] { return stopping_ || waiters_ > 0 || queued_.size() >= images_merged; });
      if (stopping_) return;
    }
    std::deque<std::pair<std::uint64_t, Gathered>> taken = std::exchange(queued_, {});
    const std::uint64_t last = taken.back().first;
    lock.unlock();
    history::Batch batch;
    std::size_t tenants = 0;
    for (const auto& [ticket, gathered] : taken) tenants += gathered.tenants.size();
    batch.tenants.reserve(tenants);
    for (auto& [ticket, gathered] : taken) add_to(batch, std::move(gathered));
    std::exception_ptr error;
    try {
      history_->commit(run_, batch);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error) {
      failure_ = Failure{last, std::move(batch), error};
    } else {
      done_ = last;
    }
    changed_.notify_all();
  }
}

void RunHistory::end(ask::Recovery& recovery, history::RunOutcome outcome, const history::RunCounts& counts) {
  if (!kept()) return;
  if (!given_up_) {
    const std::uint64_t last = submit(recovery);
    committed(std::max(last, submitted_), recovery, true);
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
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
}

}  // namespace renewals::run
