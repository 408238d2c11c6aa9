// What a name in the file system is, asked without opening it (so never waiting on a FIFO).
#pragma once

#include <string>

namespace renewals::platform {

/// Whether something of that name exists (a link counts, wherever it points).
bool path_exists(const std::string& path);

/// Whether the name is a folder, or a link to one.
bool is_folder(const std::string& path);

/// Makes the folder and any missing folder above it (mode 0777 less the umask). Returns an
/// empty text, or the reason it could not be made.
std::string make_folders(const std::string& path);

}  // namespace renewals::platform
