/*
 * Gathers bytes in a string until the next write would pass kept_in_memory, then moves them to a
 * temporary file that takes everything after.
 */
#include "preview/pdf_scratch.h"

namespace renewals::preview::pdf {

Scratch::~Scratch() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Scratch::ok() const { return !failed_ && (file_ == nullptr || std::ferror(file_) == 0); }

void Scratch::write(std::string_view bytes) {
  if (failed_) return;
  if (file_ == nullptr) {
    if (memory_.size() + bytes.size() <= kept_in_memory) {
      memory_.append(bytes);
      return;
    }
    file_ = std::tmpfile();
    if (file_ == nullptr) {
      failed_ = true;
      return;
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    std::fwrite(memory_.data(), 1, memory_.size(), file_);
    memory_ = std::string();
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

bool Scratch::rewind_file() {
  // Flushed first because std::rewind clears the stream's error flag, which would hide a failed
  // last write.
  if (std::fflush(file_) != 0) return false;
  std::rewind(file_);
  return true;
}

}  // namespace renewals::preview::pdf
