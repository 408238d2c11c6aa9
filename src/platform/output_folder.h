// The folders the program writes its output files into (the tenants' PDFs, the printer file,
// the preview, the PNG sheets), and the one writer of a file written whole into such a folder.
//
// A folder is opened once, when its first file is written, and every file in it is opened
// relative to that descriptor: a folder renamed or replaced by a link while the program runs
// redirects nothing. It is opened again only after a write into it failed, so that the
// operator's "R" finds a folder made meanwhile. A symbolic link at the folder's name is
// followed only when it is the operator's or root's, by the rule of the files written
// (platform/file_open.h).
#pragma once

#include <sys/types.h>

#include <string>

namespace renewals::platform {

class OutputFolder {
 public:
  /// path: the folder ("." for the working directory); trailing slashes are dropped.
  explicit OutputFolder(std::string path);
  ~OutputFolder();
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  const std::string& path() const { return path_; }
  /// "FOLDER/NAME", as the operator is shown a file of the folder.
  std::string path_of(const std::string& name) const;

  /// The folder's descriptor (O_RDONLY | O_DIRECTORY): opened at the first call and after
  /// failed(), else the one already open. Throws OperationError naming the file `name` of the
  /// folder that was to be written (the folder itself when name is empty): "no such folder"
  /// (file_not_found), "a link of another user", "a link to a link", "no permission"
  /// (permission_denied), "not a folder" (device_io).
  int handle(const std::string& name = {});
  /// Whether the folder is open now.
  bool is_open() const { return fd_ >= 0; }
  /// A write into the folder failed: the next handle() opens the folder again.
  void failed() noexcept { reopen_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool reopen_ = false;
};

/// The folder part of a path ("." for a bare name, "/" for a name in the root) and its last part.
std::string folder_part(const std::string& path);
std::string name_part(const std::string& path);

/// The mode a file written whole at name in folder dir takes: the mode of the regular file
/// there when it is the operator's (the effective user's), without setuid, setgid and sticky
/// bits; else 0666 less the umask, as a new file of the operator gets.
mode_t replacement_mode(int dir, const std::string& name);

/// A file written whole into a folder and put at its name only when complete (publish()):
/// until then the file at the name is as it was. The new file is unnamed (O_TMPFILE) where
/// the file system allows, else written under a temporary name beside its target
/// (".NAME.XXXXXX"); it is given a temporary name only just before the rename over the target,
/// with the signals that end the program held back meanwhile. Whatever is at the name (a file,
/// another user's link) is replaced, never written through. A temporary name left by a
/// failure, or by unwinding on the way out of the program, is removed by the destructor. The
/// mode is replacement_mode's, given at publish(). Every failure throws OperationError worded
/// "FOLDER/NAME: REASON" and marks the folder failed().
class ReplacementFile {
 public:
  /// Makes the new file for name in folder. name is one component (no '/').
  ReplacementFile(OutputFolder& folder, std::string name);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// The new file's descriptor, to write it.
  int fd() const { return fd_; }
  /// The name the operator is shown: "FOLDER/NAME".
  const std::string& shown() const { return shown_; }
  /// Whether the new file is unnamed until publish().
  bool unnamed() const { return temporary_.empty(); }

  /// A failure of the caller's own write, worded and coded as the writer's are (marks the
  /// folder failed()).
  [[noreturn]] void fail(int error_number);
  /// Flushes the file, gives it its mode and renames it over the target, then flushes the
  /// folder. The descriptor is closed.
  void publish();

 private:
  void make();

  OutputFolder& folder_;
  int dir_ = -1;
  std::string name_;
  std::string shown_;
  std::string temporary_;  // the temporary name in the folder while it has one
  int fd_ = -1;
};

}  // namespace renewals::platform
