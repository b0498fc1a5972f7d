// The pictures a run of the terminal tool reads, in order: its arguments, then the names of its
// lists, with folders walked; "-" stands for the picture on standard input.
#pragma once

#include <string>
#include <vector>

namespace kelvaro::cli {

inline constexpr const char* kStandardInput = "-";

struct InputRequest {
  std::vector<std::string> arguments;
  std::vector<std::string> lists;  // --files-from, "-" for standard input
  bool nulSeparated = false;       // the lists' names end in NUL, not in a line feed
  bool recursive = false;          // folders stand for the pictures below them
};

struct Input {
  std::string name;     // as given, or the path below a walked folder
  std::string refusal;  // known before loading (a folder not walked or not readable), or empty
};

struct InputList {
  std::vector<Input> inputs;
  std::string usageError;  // a list that cannot be read, standard input wanted twice
};

// A list's names are taken as arguments are. A walked folder gives the regular files below it
// whose content starts as a picture does, hidden ones too, sorted by path; symbolic links to
// files count, those to folders are not followed, so a loop cannot hold the walk.
InputList ListInputs(const InputRequest& request);

}  // namespace kelvaro::cli
