// The office a run ran on, as the history records it.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "history/database.h"

namespace renewals::history {

// Makes the folder part of the prefix absolute and puts the name back unchanged, so only the
// folder has to exist for realpath. Run from /srv/app, "data/ren" becomes "/srv/app/data/ren".
std::string office_of(std::string_view data_prefix) {
  const std::string prefix(data_prefix);
  const auto slash = prefix.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : prefix.substr(0, slash);
  const std::string name = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  std::string resolved;
  if (const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free); real) {
    resolved = real.get();
  } else if (folder.front() == '/') {
    resolved = folder;
  } else {
    // For a relative folder that realpath could not resolve, the path is joined as text, with
    // links and ".." left in it.
    std::string here(PATH_MAX, '\0');
    resolved = ::getcwd(here.data(), here.size()) != nullptr ? here.c_str() : ".";
    if (folder != ".") resolved += "/" + folder;
  }
  // The root folder already ends in a slash: "/ren" stays "/ren" and does not become "//ren".
  if (resolved.empty() || resolved.back() != '/') resolved += '/';
  return resolved + name;
}

}  // namespace renewals::history
