/*
 * Turns settings text into a Settings value and readies it for the session. The file reader checks
 * the opened file and passes its whole text to the parser, which goes line by line, cuts out key
 * and value, and stores the value in the member that belongs to the key. Failures come back as
 * message text, and an empty optional means success. The first failure ends the work, but members
 * set by earlier lines stay set. Stationery files are merely named while parsing; they are loaded
 * in a separate step, which has to follow once the names are settled.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "format/text.h"
#include "history/database.h"
#include "platform/printable.h"
#include "platform/retrying_io.h"
#include "preview/failure.h"

namespace renewals::app {

namespace {

/// A settings line or part of one without its surrounding blanks, tabs and carriage return.
std::string trim(std::string_view text) { return std::string(format::trim(text, " \t\r")); }

/// A value of the file as a message quotes it.
std::string quoted(std::string_view value) { return "\"" + platform::escape_controls(value) + "\""; }

/// Reads the phone number's parts from the front of a text.
class PhoneText {
 public:
  // Keeps a view and no copy, so the text passed in has to outlive the reader.
  explicit PhoneText(std::string_view text) : text_(text) {}

  bool take(char c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  // Takes one separator at most. A second one stays in front and fails the next digits call, so
  // "212--555-0100" is refused.
  bool take_separator() { return take(' ') || take('-') || take('.'); }
  // Takes exactly n digits from the front. All are checked before any is removed, so a failure
  // leaves the text unchanged.
  std::optional<std::string> digits(std::size_t n) {
    if (text_.size() < n) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
      // The cast matters because isdigit is undefined for a negative char, which a non-ASCII byte
      // can be.
      if (std::isdigit(static_cast<unsigned char>(text_[i])) == 0) return std::nullopt;
    }
    std::string out(text_.substr(0, n));
    text_.remove_prefix(n);
    return out;
  }
  bool at(char c) const { return !text_.empty() && text_.front() == c; }
  bool done() const { return text_.empty(); }

 private:
  std::string_view text_;
};

/// The value of a settings line after its "=": a quoted value, or the text up to a comment.
/// Sets problem when the line cannot be read.
std::string value_of(std::string_view rest, std::string& problem) {
  const std::string text = trim(rest);
  // Without quotes the value ends at the first "#", wherever it stands: |lp -d office#2 gives |lp
  // -d office. Such a value has to be quoted.
  if (text.empty() || text.front() != '"') return trim(text.substr(0, text.find('#')));
  std::string value;
  std::size_t i = 1;
  for (; i < text.size() && text[i] != '"'; ++i) {
    // Steps over a backslash that precedes a quote or another backslash, so the escaped character
    // is added and does not end the value. Before any other character the backslash is kept as
    // typed.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    value += text[i];
  }
  // The loop stops on the closing quote or runs off the end; at the end no closing quote was
  // found.
  if (i >= text.size()) {
    problem = "the quote of the value is not closed";
    return {};
  }
  const std::string after = trim(text.substr(i + 1));
  if (!after.empty() && after.front() != '#')
    problem = "only a comment may follow the quoted value, found " + quoted(after);
  return value;
}

/// The window keys, each followed by "-N" for mode N.
constexpr std::string_view offer_window_key = "offer-window-";
constexpr std::string_view answer_days_key = "answer-days-";
constexpr std::string_view signed_back_days_key = "signed-back-days-";

/// The mode N of a key "PREFIX" + "N", N 1 to window_modes; nothing for another key.
std::optional<int> window_mode(std::string_view key, std::string_view prefix) {
  // Exactly one character may follow the prefix, so "offer-window-10" is no window key and ends up
  // reported as unknown.
  if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) return std::nullopt;
  const char digit = key.back();
  if (digit < '1' || digit > '0' + window_modes) return std::nullopt;
  return digit - '0';
}

/// Sets a window key of mode N to value; returns what is wrong with the value, "" when all is
/// well, nothing when key is no window key.
std::optional<std::string> set_window(const std::string& key, const std::string& value, Settings& settings) {
  // "none" clears the window, which also removes a default that modes 1 and 6 start with.
  const auto none = [&] { return value == "none"; };
  if (const auto n = window_mode(key, offer_window_key)) {
    // Modes count from 1 and the array from 0: offer-window-6 sets windows[5].
    auto& offer = settings.windows[static_cast<std::size_t>(*n - 1)].offer;
    if (none()) {
      offer.reset();
      return "";
    }
    offer = history::parse_offer_window(value);
    if (!offer) {
      return key + " takes MIN-MAX, the days before the lease ends (" + std::to_string(history::most_window_days) +
             " at most, MIN not above MAX: 90-150), or none, found " + quoted(value);
    }
    return "";
  }
  // Both keys take a single day count and differ just in the member they set, so one loop serves
  // them.
  for (const auto prefix : {answer_days_key, signed_back_days_key}) {
    const auto n = window_mode(key, prefix);
    if (!n) continue;
    history::NoticeWindows& windows = settings.windows[static_cast<std::size_t>(*n - 1)];
    auto& days = prefix == answer_days_key ? windows.answer_days : windows.signed_back_days;
    if (none()) {
      days.reset();
      return "";
    }
    days = history::parse_window_days(value);
    if (!days) {
      return key + " takes a number of days from 1 to " + std::to_string(history::most_window_days) +
             ", or none, found " + quoted(value);
    }
    return "";
  }
  // Differs from the "" returned above: an empty optional lets the caller go on to its unknown key
  // message.
  return std::nullopt;
}

}  // namespace

// With "history = off" the setting is empty too and the default path comes back, so keep_history
// has to be consulted to know whether a history is wanted.
std::string history_path(const Settings& settings) {
  return settings.history.empty() ? history::default_path(settings.data_prefix) : settings.history;
}

// A variable that is set but empty counts as unset. With none of them usable, the name is relative
// to the current folder.
std::string default_settings_path() {
  if (const char* path = std::getenv("RENEWALS_CONFIG"); path && *path) return path;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/renewals/renewals.conf";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.config/renewals/renewals.conf";
  }
  return "renewals.conf";
}

// Reads from left to right: "+1 212 555 0100" loses "+1" and a separator, then yields 212, 555 and
// 0100, giving "(212) 555-0100". Separators may be mixed, as in "212-555.0100".
std::optional<std::string> office_phone(std::string_view typed) {
  PhoneText text(format::trim(typed, " \t"));
  if (text.take('+')) {
    if (!text.take('1') || !text.take_separator()) return std::nullopt;
  } else if (text.at('1')) {
    // A leading 1 is taken as the country code, so "123-456-7890" is refused for want of a
    // separator after the 1.
    text.take('1');
    if (!text.take_separator()) return std::nullopt;
  }
  std::optional<std::string> area;
  if (text.take('(')) {
    area = text.digits(3);
    if (!area || !text.take(')')) return std::nullopt;
    // The blank after the closing parenthesis is optional, so the result is not checked.
    text.take(' ');
  } else {
    area = text.digits(3);
    if (!area || !text.take_separator()) return std::nullopt;
  }
  const auto exchange = text.digits(3);
  if (!exchange || !text.take_separator()) return std::nullopt;
  const auto line = text.digits(4);
  if (!line || !text.done()) return std::nullopt;
  return "(" + *area + ") " + *exchange + "-" + *line;
}

std::optional<std::string> parse_settings(std::string_view text, const std::string& name, Settings& settings) {
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // file. When a key is repeated, the later line wins.
  for (int number = 1; !text.empty(); ++number) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // The last line may lack a newline; then the rest is taken whole and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::string where = platform::escape_controls(name) + ":" + std::to_string(number) + ": ";
    if (raw.find('\0') != std::string_view::npos) return where + "a NUL byte in the line";
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) return where + "expected \"key = value\", found " + quoted(line);
    const std::string key = trim(line.substr(0, equals));
    std::string problem;
    const std::string value = value_of(line.substr(equals + 1), problem);
    if (!problem.empty()) return where + platform::escape_controls(key) + ": " + problem;
    if (key == "printer") {
      if (value.empty() || value == "|") return where + "printer needs a path or |COMMAND";
      settings.printer = value;
    } else if (key == "phone") {
      const auto phone = office_phone(value);
      if (!phone) return where + "phone takes " + phone_forms + ", found " + quoted(value);
      settings.phone = *phone;
    } else if (key == "menu-program") {
      settings.menu_program = value;
    } else if (key == "preview") {
      settings.preview = value;
    } else if (key == "pdf-dir") {
      if (value.empty()) return where + "pdf-dir needs a folder";
      settings.pdf_dir = value;
    } else if (key == "history") {
      if (value.empty()) return where + "history needs a file, or off";
      settings.keep_history = value != "off";
      // Storing an empty path for "off" keeps the word from being used as a file name. A later
      // history line with a file turns the history on again.
      settings.history = value == "off" ? std::string() : value;
    } else if (const auto at = std::find(stationery_keys.begin() + 1, stationery_keys.end(), key);
               at != stationery_keys.end()) {
      if (value.empty()) return where + key + " needs a file";
      settings.stationery_files[static_cast<std::size_t>(at - stationery_keys.begin())] = value;
    } else if (const auto window = set_window(key, value, settings)) {
      if (!window->empty()) return where + platform::escape_controls(*window);
    } else {
      return where + "unknown key " + quoted(key) +
             " (known: printer, phone, menu-program, preview, pdf-dir, history, stationery-new-york, "
             "stationery-new-york-laser, stationery-new-york-state, offer-window-N, answer-days-N, "
             "signed-back-days-N)";
    }
  }
  return std::nullopt;
}

std::optional<std::string> read_settings_file(const std::string& path, bool required, Settings& settings) {
  const std::string file = "the settings file " + platform::escape_controls(path);
  // Answered before opening, since the regular file check below would refuse the device.
  if (path == "/dev/null") return std::nullopt;
  // Without waiting: a FIFO (or a device) opens at once and is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, because building the message may change errno.
    const int error = errno;
    if (error == ENOENT && !required) return std::nullopt;
    return "cannot read " + file + ": " + std::strerror(error);
  }
  // Closes the descriptor on each return below, including the refusals.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Examines the descriptor, so the checks concern the very file that is read, even if the path is
  // renamed meanwhile.
  if (::fstat(fd, &st) != 0) return "cannot read " + file + ": " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "cannot read " + file + ": it is a folder";
  if (!S_ISREG(st.st_mode)) return "cannot read " + file + ": it is not a regular file (a FIFO or a device)";
  // The file names the print command and the menu program, which run as the operator.
  if (st.st_uid != ::geteuid() && st.st_uid != 0) {
    return file + " belongs to another user (uid " + std::to_string(st.st_uid) +
           "), and it names the commands this program runs: use a settings file of your own";
  }
  // Either write bit is enough to refuse: mode 0664 fails, 0644 passes.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return file + " may be written by others than its owner, and it names the commands this program runs: chmod go-w " +
           platform::escape_controls(path);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = platform::retrying_interrupted([&] { return ::read(fd, buffer, sizeof buffer); });
    if (n < 0) return "cannot read " + file + ": " + std::strerror(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // Counts the bytes read, so a file growing meanwhile is stopped too. Exactly 65536 bytes still
    // pass.
    if (text.size() > most_settings_bytes) {
      return "cannot read " + file + ": it is larger than " + std::to_string(most_settings_bytes / 1024) +
             " KiB, too large for a settings file";
    }
  }
  return parse_settings(text, path, settings);
}

}  // namespace renewals::app

namespace renewals::app {

std::optional<std::string> load_stationery(Settings& settings) {
  // Makes one blank entry per kind, so an index means the same here as in stationery_files, and
  // kinds without a file stay blank.
  settings.stationery.assign(printer::stationery_kinds, preview::Stationery{});
  for (std::size_t i = 1; i < printer::stationery_kinds; ++i) {
    const std::string& file = settings.stationery_files[i];
    if (file.empty()) continue;
    try {
      settings.stationery[i] = preview::load_stationery(file);
    } catch (const preview::PreviewError& failure) {
      return std::string(stationery_keys[i]) + ": " + platform::escape_controls(failure.what());
    }
  }
  return std::nullopt;
}

}  // namespace renewals::app
