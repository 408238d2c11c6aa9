/*
 * Runs the poppler-utils programs and qpdf through the shell and turns their printed output into
 * words, page sizes and images that tests can compare. The PDF readers build a command, pass it to
 * run() and match the output line by line with regular expressions. A reader whose program fails
 * returns an empty result, so a test should check the counts before it looks at elements. The PNG
 * size is read straight from the file's header.
 */
#include "poppler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace renewals::preview::testing {

namespace {

// &amp; has to come last: done first, it would turn &amp;lt; into &lt; and then into <, instead of
// leaving the &lt; that the text really holds.
std::string unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
      s.replace(at, std::string_view(from).size(), to);
    }
  }
  return s;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

// Matches a whole word on a page counted from 1 and returns the first one. The pointer leads into
// words, so it is good only as long as this PdfText lives.
const Word* PdfText::find(int page, const std::string& text) const {
  for (const Word& w : words) {
    if (w.page == page && w.text == text) return &w;
  }
  return nullptr;
}

// Returns the program's exit status, or -1 if the pipe could not be opened or the command did not
// exit normally. Only standard output is collected, unless the command redirects more into it.
int run(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Empty means that qpdf found nothing to report; a failure without output still gets a text, so it
// cannot pass for success.
std::string qpdf_check(const std::string& pdf) {
  std::string report;
  const int status = run("qpdf --check " + quoted(pdf) + " 2>&1", report);
  return status == 0 ? std::string() : report.empty() ? "qpdf did not run" : report;
}

PdfText read_pdf_text(const std::string& pdf) {
  PdfText out;
  // Every PDF the tests read back is checked whole first.
  if (const std::string problem = qpdf_check(pdf); !problem.empty()) ADD_FAILURE() << pdf << ": " << problem;
  std::string html;
  if (run("pdftotext -bbox " + quoted(pdf) + " -", html) != 0) return out;
  const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::istringstream lines(html);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, m, page)) {
      out.pages.push_back(PageBox{std::stod(m[1]), std::stod(m[2])});
    } else if (std::regex_search(line, m, word)) {
      // A word belongs to the page whose line was read last, so the number of pages so far is its
      // page number, from 1.
      out.words.push_back(Word{static_cast<int>(out.pages.size()), std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                               std::stod(m[4]), unescape(m[5])});
    }
  }
  return out;
}

std::vector<Image> read_pdf_images(const std::string& pdf) {
  std::vector<Image> out;
  std::string table;
  if (run("pdfimages -list " + quoted(pdf), table) != 0) return out;
  std::istringstream lines(table);
  std::string line;
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio,
  // after two heading lines.
  const std::regex row(
      R"(^\s*(\d+)\s+\d+\s+\w+\s+(\d+)\s+(\d+)\s+\w+\s+\d+\s+\d+\s+\w+\s+\w+\s+\d+\s+\d+\s+(\d+)\s+(\d+)\s)");
  std::smatch m;
  while (std::getline(lines, line)) {
    // The heading lines do not start with a number and so never match.
    if (std::regex_search(line, m, row)) {
      out.push_back(Image{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
    }
  }
  return out;
}

// Gives {0, 0} for a file that is too short or not a PNG. Width and height are the big-endian
// numbers at bytes 16 and 20: 0, 0, 1, 169 is 256 + 169 = 425.
std::pair<int, int> png_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return {0, 0};
  if (head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  const auto be32 = [&](std::size_t at) {
    return static_cast<int>((head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]);
  };
  return {be32(16), be32(20)};
}

std::string temporary_folder(const std::string& name) {
  // The process id keeps test runs at the same time apart; whatever an earlier run left under the
  // same name is removed first.
  const auto folder =
      std::filesystem::temp_directory_path() / ("renewals-preview-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

}  // namespace renewals::preview::testing
