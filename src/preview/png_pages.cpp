/*
 * Draws each sheet of a finished PDF to its own PNG by running pdftoppm once per sheet.
 * write_png_pages opens the PDF once and, for each sheet, prepares a replacement file, lets
 * draw_sheet fill it through its descriptor and publishes it only after the result was checked.
 * The first failure ends the loop and leaves as a PreviewError.
 */
#include "preview/png_pages.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/descriptor.h"
#include "platform/file_open.h"
#include "platform/retrying_io.h"
#include "preview/failure.h"

// Passed to posix_spawnp so that pdftoppm runs with this process's environment.
extern char** environ;

namespace renewals::preview {

namespace {

// The descriptor pdftoppm reads the PDF from.
constexpr int pdf_in_child = 3;

using platform::Descriptor;

// Whether the file open at fd ends as a PNG picture does: its IEND chunk.
bool ends_as_png(int fd) {
  static constexpr std::array<unsigned char, 12> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  struct stat st {};
  // At least a signature of 8 bytes and a closing chunk of 12; this also keeps the offset below
  // from going negative.
  if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(8 + iend.size())) return false;
  std::array<unsigned char, 12> tail{};
  // Reads at a given offset and so leaves the position of the descriptor alone.
  if (::pread(fd, tail.data(), tail.size(), st.st_size - static_cast<off_t>(tail.size())) !=
      static_cast<ssize_t>(tail.size())) {
    return false;
  }
  return tail == iend;
}

// Runs pdftoppm on the sheet, its standard output the picture's file. Throws PreviewError.
void draw_sheet(int pdf, int picture, std::size_t sheet, int dpi) {
  // argv wants writable char pointers, so every argument lives in a string of its own until the
  // spawn has returned.
  std::string program = "pdftoppm";
  std::string png = "-png";
  std::string r = "-r";
  std::string resolution = std::to_string(dpi);
  std::string f = "-f";
  std::string l = "-l";
  std::string number = std::to_string(sheet);
  std::string single = "-singlefile";
  // Opening this path gives the child its own read position, so each run starts at the beginning
  // of the PDF although all share one descriptor here.
  std::string input = "/proc/self/fd/" + std::to_string(pdf_in_child);
  // Without an output name pdftoppm writes the one picture to its standard output.
  std::vector<char*> argv = {program.data(), png.data(),    r.data(),      resolution.data(), f.data(), number.data(),
                             l.data(),       number.data(), single.data(), input.data(),      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate lacks the close-on-exec flag that the PDF was opened with, so it stays open in
  // pdftoppm.
  posix_spawn_file_actions_adddup2(&actions, pdf, pdf_in_child);
  posix_spawn_file_actions_adddup2(&actions, picture, STDOUT_FILENO);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, hence strerror(spawned) below.
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw PreviewError("cannot run pdftoppm (Debian package poppler-utils): " + std::string(std::strerror(spawned)),
                       spawned);
  }
  int status = 0;
  if (platform::retrying_interrupted([&] { return waitpid(pid, &status, 0); }) < 0) {
    const int failed = errno;
    throw PreviewError("cannot wait for pdftoppm: " + std::string(std::strerror(failed)), failed);
  }
  // An exit status of 0 is not enough: a picture cut short lacks its closing chunk and is refused
  // too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ends_as_png(picture)) {
    throw PreviewError("pdftoppm failed on sheet " + number);
  }
}

}  // namespace

std::string png_sheet_name(std::size_t sheet, std::size_t sheets) {
  std::string number = std::to_string(sheet);
  const std::size_t width = std::to_string(sheets).size();
  // Padded to the width of the sheet count so that names sort in sheet order: 7 of 120 gives
  // sheet-007.png.
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return "sheet-" + number + ".png";
}

void write_png_pages(platform::OutputFolder& pdf_folder, const std::string& pdf_name, const std::string& dir, int dpi,
                     std::size_t sheets) {
  // Tested before the folder is created, so a bad resolution leaves nothing behind.
  if (dpi < min_dpi || dpi > max_dpi) {
    throw PreviewError("the resolution must lie between " + std::to_string(min_dpi) + " and " +
                       std::to_string(max_dpi) + " dpi");
  }
  std::error_code ec;
  // A folder that already exists is no error.
  std::filesystem::create_directories(dir, ec);
  if (ec) throw PreviewError("cannot create the folder " + dir + ": " + ec.message(), ec.value());
  try {
    // Opened relative to the folder's handle; O_NOFOLLOW refuses a symbolic link in place of the
    // PDF.
    const Descriptor pdf(::openat(pdf_folder.handle(), pdf_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (pdf.get() < 0) {
      const int failed = errno;
      throw PreviewError("cannot read " + pdf_folder.path_of(pdf_name) + " back: " + platform::reason_in_words(failed),
                         failed);
    }
    platform::OutputFolder folder(dir);
    for (std::size_t sheet = 1; sheet <= sheets; ++sheet) {
      platform::ReplacementFile picture(folder, png_sheet_name(sheet, sheets));
      try {
        draw_sheet(pdf.get(), picture.fd(), sheet, dpi);
      } catch (const PreviewError& failure) {
        folder.failed();
        throw PreviewError(std::string(failure.what()) + " (" + picture.shown() + " not written)",
                           failure.error_number());
      }
      // Reached only when draw_sheet returned normally, so a failed picture is never published.
      picture.publish();
    }
  } catch (const PreviewError&) {
    // Passed on as it is, so that messages worded above do not get the "cannot write" prefix as
    // well.
    throw;
  } catch (const OperationError& failure) {
    // The folders' and the pictures' own failures, worded "FOLDER/NAME: REASON".
    throw PreviewError(std::string("cannot write ") + failure.what(), failure);
  }
}

}  // namespace renewals::preview
