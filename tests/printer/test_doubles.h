// Test doubles for the printer and laser tests: a terminal that plays typed answers and keeps
// a transcript of the screen, a printer device that keeps the bytes it receives and can fail
// on request, and a second per-building file held in memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "data/layouts.h"
#include "platform/error.h"
#include "platform/printer_device.h"
#include "platform/record_file.h"
#include "platform/terminal.h"

namespace renewals::testing {

/// The screen as a transcript: shown text as it is, "\n" for each new line, "{clear}" for a
/// cleared screen, "{fg/bg}" when the colours change, and every answer typed followed by "\n"
/// (or by nothing when it is read in place). Answers run out: read_line gives end of input.
class ScriptTerminal : public platform::Terminal {
 public:
  explicit ScriptTerminal(std::vector<std::string> answers = {}) : answers_(answers.begin(), answers.end()) {}

  void type(const std::string& answer) { answers_.push_back(answer); }
  const std::string& transcript() const { return transcript_; }
  void forget() { transcript_.clear(); }
  std::size_t answers_left() const { return answers_.size(); }

  void clear() override {
    transcript_ += "{clear}";
    cursor_ = {1, 1};
  }
  void set_colours(platform::Colours colours) override {
    if (colours == colours_) return;
    colours_ = colours;
    transcript_ += "{" + std::to_string(colours.fg) + "/" + std::to_string(colours.bg) + "}";
  }
  platform::Colours colours() const override { return colours_; }
  void move_to(platform::Position position) override { cursor_ = position; }
  platform::Position cursor() const override { return cursor_; }
  void put(std::string_view cp437) override {
    transcript_ += cp437;
    cursor_.col += static_cast<int>(cp437.size());
  }
  void new_line() override {
    transcript_ += "\n";
    cursor_.col = 1;
    if (cursor_.row < platform::screen_rows - 1) ++cursor_.row;
  }
  void beep() override { transcript_ += "{beep}"; }
  std::optional<std::string> read_line(bool in_place) override {
    if (answers_.empty()) return std::nullopt;
    std::string answer = answers_.front();
    answers_.pop_front();
    transcript_ += answer;
    if (in_place) {
      cursor_.col += static_cast<int>(answer.size());
    } else {
      new_line();
    }
    return answer;
  }

 private:
  std::deque<std::string> answers_;
  std::string transcript_;
  platform::Colours colours_{};
  platform::Position cursor_{};
};

/// Keeps every byte written. fail_writes(n) makes the next n writes fail with a printer
/// time-out before any byte arrives.
class CapturingDevice : public platform::PrinterDevice {
 public:
  void write(std::string_view bytes) override {
    ++writes_;
    if (failures_ > 0) {
      --failures_;
      throw OperationError(ErrorCode::printer_timeout, "printer not ready");
    }
    bytes_ += bytes;
  }
  void end_job() override { ++jobs_; }

  void fail_writes(int n) { failures_ = n; }
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  int writes() const { return writes_; }

 private:
  std::string bytes_;
  int failures_ = 0;
  int writes_ = 0;
  int jobs_ = 0;
};

/// A record file in memory: records numbered from 1, a record never written reads as zeros.
/// Counts the reads of each record.
class MemoryRecordFile : public platform::RecordFile {
 public:
  explicit MemoryRecordFile(std::size_t record_length = data::tenant_record_length) : length_(record_length) {}

  void put(int recno, const std::vector<std::uint8_t>& record) { records_[recno] = record; }
  int reads(int recno) const {
    const auto it = reads_.find(recno);
    return it == reads_.end() ? 0 : it->second;
  }

  void read(int recno, std::span<std::uint8_t> buffer) override {
    ++reads_[recno];
    std::memset(buffer.data(), 0, buffer.size());
    const auto it = records_.find(recno);
    if (it != records_.end()) std::memcpy(buffer.data(), it->second.data(), std::min(buffer.size(), it->second.size()));
  }
  void write(int recno, std::span<const std::uint8_t> record) override {
    records_[recno].assign(record.begin(), record.end());
  }
  void sync() override {}
  void close() override {}
  std::size_t record_length() const override { return length_; }

 private:
  std::size_t length_;
  std::map<int, std::vector<std::uint8_t>> records_;
  std::map<int, int> reads_;
};

/// A file system with no files: every open fails with file not found.
class NoFiles : public platform::FileSystem {
 public:
  std::unique_ptr<platform::RecordFile> open(const std::string&, std::size_t, platform::OpenMode) override {
    throw OperationError(ErrorCode::file_not_found, "no such file");
  }
};

/// ESC followed by body: the bytes of one PCL sequence.
inline std::string esc(std::string_view body) { return "\x1b" + std::string(body); }

/// n blanks.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace renewals::testing
