// Lists are read whole before any picture is, so that a list that cannot be read stops the run
// before it prints anything; a folder's pictures are told by their first bytes, as the loader
// tells their formats, so that a folder of scans with notes beside them reads only the scans.
#include "cli/input_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kelvaro::cli {

namespace {

namespace fs = std::filesystem;

// A list larger than this is not a list of names (`--files-from /dev/zero`); millions fit.
constexpr std::size_t kMaxListBytes = std::size_t{256} << 20;

constexpr const char* kStdinTwice = "standard input ('-') can be read only once";
constexpr const char* kFolderHint = "is a folder; use --recursive to read the pictures in it";

// The descriptor closes on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd > STDIN_FILENO) close(fd);
  }
};

// The list's bytes, or in `failure` why it cannot be read.
std::string ReadList(const std::string& list, std::string& failure) {
  Descriptor file;
  file.fd = list == kStandardInput ? STDIN_FILENO : open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) {
    failure = std::strerror(errno);
    return {};
  }
  std::string contents;
  std::array<char, 65536> chunk;
  for (;;) {
    const ssize_t got = read(file.fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      failure = std::strerror(errno);
      return {};
    }
    if (got == 0) return contents;
    contents.append(chunk.data(), static_cast<std::size_t>(got));
    if (contents.size() > kMaxListBytes) {
      failure = "larger than 256 MiB, too large for a list of names";
      return {};
    }
  }
}

// Whether the file starts as a JPEG, PNG, GIF or Windows bitmap does; one that cannot be opened
// is kept, for its reading to say why.
bool LooksLikePicture(const fs::path& path) {
  Descriptor file;
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) return true;
  std::array<char, 8> start{};
  std::size_t filled = 0;
  while (filled < start.size()) {
    const ssize_t got = read(file.fd, start.data() + filled, start.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  const std::string_view head(start.data(), filled);
  for (const std::string_view magic :
       {std::string_view("\xFF\xD8"), std::string_view("\x89PNG\r\n\x1A\n", 8),
        std::string_view("GIF87a"), std::string_view("GIF89a"), std::string_view("BM")}) {
    if (head.starts_with(magic)) return true;
  }
  return false;
}

// The pictures below `folder`, and a refusal for each folder below it that cannot be listed,
// sorted by path.
std::vector<Input> WalkFolder(const std::string& folder) {
  std::vector<Input> found;
  std::vector<fs::path> pending = {fs::path(folder)};
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator entries(current, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const fs::directory_entry& entry = *entries;
      std::error_code ignored;
      if (entry.is_symlink(ignored) && entry.is_directory(ignored)) continue;  // could loop
      if (entry.is_directory(ignored)) {
        pending.push_back(entry.path());
      } else if (entry.is_regular_file(ignored) && LooksLikePicture(entry.path())) {
        found.push_back({entry.path().string(), {}});
      }
    }
    if (error) found.push_back({current.string(), "cannot read the folder: " + error.message()});
  }
  std::sort(found.begin(), found.end(),
            [](const Input& a, const Input& b) { return a.name < b.name; });
  return found;
}

void AddName(const std::string& name, bool recursive, std::vector<Input>& inputs) {
  std::error_code error;
  if (name == kStandardInput || !fs::is_directory(name, error)) {
    inputs.push_back({name, {}});
  } else if (!recursive) {
    inputs.push_back({name, kFolderHint});
  } else {
    std::vector<Input> below = WalkFolder(name);
    inputs.insert(inputs.end(), std::make_move_iterator(below.begin()),
                  std::make_move_iterator(below.end()));
  }
}

}  // namespace

InputList ListInputs(const InputRequest& request) {
  InputList list;
  std::vector<std::string> names = request.arguments;
  const auto readers = [&] {
    return std::count(names.begin(), names.end(), kStandardInput) +
           std::count(request.lists.begin(), request.lists.end(), kStandardInput);
  };
  if (readers() > 1) {
    list.usageError = kStdinTwice;
    return list;
  }
  for (const std::string& file : request.lists) {
    std::string failure;
    const std::string contents = ReadList(file, failure);
    if (!failure.empty()) {
      list.usageError = "--files-from " + file + ": " + failure;
      return list;
    }
    // A name cannot hold a NUL: it would name another file than the list does.
    if (!request.nulSeparated && contents.find('\0') != std::string::npos) {
      list.usageError =
          "--files-from " + file + ": holds a NUL byte (names that end in one need -0)";
      return list;
    }
    const char separator = request.nulSeparated ? '\0' : '\n';
    std::size_t start = 0;
    while (start < contents.size()) {
      const std::size_t end = std::min(contents.find(separator, start), contents.size());
      if (end > start) names.push_back(contents.substr(start, end - start));
      start = end + 1;
    }
  }
  if (readers() > 1) {
    list.usageError = kStdinTwice;
    return list;
  }
  for (const std::string& name : names) AddName(name, request.recursive, list.inputs);
  return list;
}

}  // namespace kelvaro::cli
