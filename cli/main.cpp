// kelvaro-cli: the Recognize command on the terminal. Reads the PDF417 symbol in each picture
// through the library and prints what it holds; standard output carries only results.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/input_list.h"
#include "cli/joined_text.h"
#include "cli/json_writer.h"
#include "cli/macro_join.h"
#include "cli/ordered_batch.h"
#include "cli/picture_memory.h"
#include "cli/picture_read.h"
#include "cli/standard_input.h"
#include "documents/document_text.h"

namespace {

using kelvaro::ReadResult;
using kelvaro::ReadStatus;
using kelvaro::cli::PictureRead;

// RenderPicture and JoinAndPrint return these, and Worse merges them into the one status of the
// process. The usage text lists the same numbers by hand, so a change here needs one there.
constexpr int kExitRecognized = 0;
constexpr int kExitNotRecognized = 1;
constexpr int kExitPictureError = 2;
constexpr int kExitJoinFailed = 3;
constexpr int kExitTimedOut = 4;
constexpr int kExitUsage = 64;
// Used for --join as well as --all. The usage text repeats the 64 as plain words.
constexpr std::int32_t kMaxSymbolsWithAll = 64;
// ParseJobs takes at most four digits, so a limit above 9999 would need its length test changed
// too. The number also stands in the --jobs error message.
constexpr long kMaxJobs = 1024;
// A day: far beyond any read, and well inside the milliseconds' range.
constexpr double kMaxTimeoutSeconds = 86400.0;
// Repeated by hand in the usage text and in the --effort error message.
constexpr double kMaxEffort = 1000.0;

// Goes to standard output for --help, and to standard error after the message of a usage error, so
// that wrong usage puts nothing among the results.
constexpr const char* kUsage =
    "Usage: kelvaro-cli [OPTIONS] PICTURE...\n"
    "Reads the PDF417 symbol in each picture (JPEG, Windows bitmap, GIF or PNG) and prints\n"
    "its decoded content. A PICTURE of '-' is read from standard input (once).\n"
    "\n"
    "Options:\n"
    "  --payload   print only the decoded bytes (text, byte and numeric content), no markers\n"
    "  --text      print the content as UTF-8 text, in its character set (ECI or the default)\n"
    "  --json      print one JSON object a picture: its status and every symbol as data,\n"
    "              with how it was read (turn, mirrored) and whether it is compact\n"
    "  --all       every symbol of a picture (up to 64), each as its own result\n"
    "  --join      put the Macro PDF417 segments of all pictures together and print the\n"
    "              payload of each file (file ids as digits, segments counted from 1);\n"
    "              with --json one JSON object a file: its id, the pictures and segments\n"
    "              it came from, payload, text, whether complete and its problems\n"
    "  --jobs N    read on N threads (default: the number of processors): N pictures at\n"
    "              once, and a picture's search on the threads the others leave free;\n"
    "              the output is the same for every N\n"
    "  --verbose   report every recognition attempt on standard error:\n"
    "              attempt I threshold T pass P [decode D]  (P is -1 for a failed pass)\n"
    "              and, when all twenty fail, every attempt of the extended search:\n"
    "              extended I turned T scale S threshold T binarizer B pass P [decode D]\n"
    "              (T the turn in degrees, clockwise as seen: 0, 90, 180, 270, or any\n"
    "              whole angle for a copy turned upright from a tilt; 'm' appended when\n"
    "              also mirrored top to bottom;\n"
    "              S the enlargement, 'r' appended when the outline was resampled upright;\n"
    "              B global, sharp1 or sharp2 (global on a copy sharpened over 3x3 or\n"
    "              5x5), or local with T its offset below the mean; D -3: more\n"
    "              corrections than an extended read may trust)\n"
    "  --exact     the twenty threshold attempts alone, without the extended search\n"
    "  --effort X  scale the extended search's budget of work by X (a decimal number from\n"
    "              0 to 1000, default 1): the search may pass over the picture about as\n"
    "              often as the start and stop patterns found in it earn, times X; a\n"
    "              picture whose budget is spent counts as not recognized\n"
    "  --files-from FILE\n"
    "              read the pictures named in FILE ('-': standard input), one a line,\n"
    "              after those of the arguments; empty lines are skipped\n"
    "  -0, --null  the names in --files-from end in a NUL byte, not a line feed\n"
    "  -r, --recursive\n"
    "              a folder stands for the pictures below it (files told by content, hidden\n"
    "              ones too; links to folders not followed), sorted by path; without it a\n"
    "              folder is refused\n"
    "  --max-memory SIZE  the memory all pictures read at once may hold (default 2G;\n"
    "              SIZE in bytes, or with K, M or G for KiB, MiB, GiB): a picture waits\n"
    "              for its share, and one that alone needs more is not loaded (status 2)\n"
    "  --timeout SECONDS\n"
    "              give up a picture whose reading takes longer (a decimal number above\n"
    "              0, at most 86400): it counts as timed out; with it what is read may\n"
    "              depend on the machine and its load\n"
    "  --fields    print the document the symbol holds (a driver's licence, ID card or\n"
    "              boarding pass) as a 'Name: value' line a field, then its problems\n"
    "  --mask      show names, numbers, addresses and dates of birth as '*' in --fields\n"
    "              and --json\n"
    "  --date YYYY-MM-DD  the day a card's expiry and its holder's age are told for\n"
    "              (default: today)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 every picture recognized; 1 a picture held no recognizable symbol (or,\n"
    "with --text, no text); 2 a picture could not be loaded; 3 --join could not put the\n"
    "segments together; 4 a picture timed out (2 goes before it); 64 wrong usage.\n";

// One value is in force for a run. kResultText has no option of its own and falls to the default
// case in RenderPicture; kJson and kJoin leave that function before its switch.
enum class Output { kResultText, kPayload, kText, kJson, kJoin, kFields };

// Filled by main from the arguments, then passed to RenderPicture as read-only.
struct Options {
  Output output = Output::kResultText;
  bool verbose = false;
  bool exact = false;
  bool all = false;
  bool mask = false;
  // None unless --date is given; main then takes the current day.
  std::optional<kelvaro::CalendarDate> date;
  // Main replaces this with the number of processors before it looks at the arguments.
  std::size_t jobs = 1;
  std::int64_t maxMemory = kelvaro::kDefaultMemoryBudget;
  std::chrono::milliseconds timeout{0};  // zero: none
  double effort = 1.0;
  bool joinJson = false;  // --join with --json
  kelvaro::cli::InputRequest inputs;
  // Same order and length as the list ListInputs returns, since one index is used for both while
  // reading. Its size also decides whether headers are printed.
  std::vector<std::string> pictures;  // what the inputs came to
};

// The text of one picture, gathered first and written in one go by main, so that rendering itself
// touches neither stream.
struct Streams {
  std::string out;
  std::string err;
};

void Complain(std::string& err, const std::string& picture, const std::string& reason) {
  err += "kelvaro-cli: " + picture + ": " + reason + "\n";
}

// Writes by length and not as a C string, because a payload may hold NUL bytes.
void Write(const std::string& bytes, std::FILE* stream) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// A load failure goes before a timeout, which goes before the rest.
int Worse(int status, int pictureStatus) {
  // The order of this list is the precedence. A plain maximum would let 4 win over 2; here
  // Worse(4, 2) gives 2 and Worse(1, 4) gives 4. Of the others the larger number wins, so 3 goes
  // before 1.
  for (const int first : {kExitPictureError, kExitTimedOut}) {
    if (status == first || pictureStatus == first) return first;
  }
  if (pictureStatus == kExitRecognized) return status;
  return std::max(status, pictureStatus);
}

// What one picture puts on the two streams, and its exit status.
int RenderPicture(const PictureRead& read, const Options& options, Streams& streams) {
  streams.err += read.attemptLines;
  // Comes before the failure tests, so that a picture that failed still gets its JSON object. The
  // message on standard error and the exit status follow below as for other outputs.
  if (options.output == Output::kJson) {
    streams.out += kelvaro::cli::PictureJson(read, options.mask, options.all);
  }
  if (!read.loaded) {
    Complain(streams.err, read.file, read.failure);
    return kExitPictureError;
  }
  // The first result speaks for the whole picture. A loaded read must hold at least one result, or
  // at() throws; that is why the load test has to come first.
  if (read.results.at(0).status == ReadStatus::kTimedOut) {
    Complain(streams.err, read.file, "timed out");
    return kExitTimedOut;
  }
  if (read.results.at(0).status != ReadStatus::kRead) {
    Complain(streams.err, read.file, "no PDF417 symbol recognized");
    return kExitNotRecognized;
  }
  // JSON is already written. For --join the main function collects the segments after this call,
  // so nothing may be printed here yet.
  if (options.output == Output::kJson || options.output == Output::kJoin) return kExitRecognized;

  int status = kExitRecognized;
  // Counts the pictures asked for, not those read: of two pictures where one fails, the other
  // still gets its header.
  if (options.pictures.size() > 1) streams.out += "==> " + read.file + " <==\n";
  for (std::size_t i = 0; i < read.results.size(); ++i) {
    const ReadResult& result = read.results[i];
    switch (options.output) {
      case Output::kPayload:
        // No line feed or separator is added, so the output is the exact bytes; with --all the
        // payloads of several symbols follow each other directly.
        streams.out.append(result.payload.begin(), result.payload.end());
        break;
      case Output::kFields:
        // A symbol without a document is still a read symbol: the status stays.
        if (result.document) {
          streams.out += kelvaro::DocumentFieldLines(
              options.mask ? kelvaro::MaskPersonalData(*result.document) : *result.document);
        } else {
          Complain(streams.err, read.file, "no document");
        }
        break;
      case Output::kText:
        // A symbol without text sets the status but does not stop the loop: with --all, if the
        // second of three has none, the first and third are still printed and the status is 1.
        if (result.text) {
          streams.out += *result.text + "\n";
        } else {
          Complain(streams.err, read.file, "the content is not text in a known character set");
          status = kExitNotRecognized;
        }
        break;
      default:
        // The first symbol goes without a separator, so a picture with a single symbol looks the
        // same with and without --all. The second of three gets "--- symbol 2 of 3 ---".
        if (i > 0) {
          streams.out += "--- symbol " + std::to_string(i + 1) + " of " +
                         std::to_string(read.results.size()) + " ---\n";
        }
        streams.out += result.resultText + "\n";
        break;
    }
  }
  return status;
}

// Runs once, after the pictures are read. A file that fails sets the status, and the files after
// it are still printed.
int JoinAndPrint(const std::vector<kelvaro::cli::Segment>& segments, bool json) {
  // An empty list is a failure even with --json, and then no object is written.
  if (segments.empty()) {
    std::fputs("kelvaro-cli: join: no Macro PDF417 segment found\n", stderr);
    return kExitJoinFailed;
  }
  const std::vector<kelvaro::cli::JoinedFile> files = kelvaro::cli::JoinSegments(segments);
  int status = kExitRecognized;
  for (const kelvaro::cli::JoinedFile& file : files) {
    // Written before the failure test, so an incomplete file has its object too; its message still
    // goes to standard error.
    if (json) Write(kelvaro::cli::JoinedFileJson(file, kelvaro::cli::JoinedText(file)), stdout);
    if (!file.failure.empty()) {
      std::fprintf(stderr, "kelvaro-cli: join: %s\n", file.failure.c_str());
      status = kExitJoinFailed;
      continue;
    }
    if (json) continue;
    // This header depends on the number of joined files, not pictures: ten pictures of one file
    // give a bare payload that can be redirected straight to disk.
    if (files.size() > 1) {
      std::printf("==> file id %s <==\n", kelvaro::cli::ShownFileId(file.fileIdText).c_str());
    }
    std::fwrite(file.payload.data(), 1, file.payload.size(), stdout);
  }
  return status;
}

// Leaves the jobs argument untouched when it returns false, as the other option parsers here do
// with theirs, except ParseDecimal's callers, which check a local value first.
bool ParseJobs(const std::string& text, std::size_t& jobs) {
  // Digits alone are let through, which keeps out the sign and leading spaces strtol would take.
  // Four digits cannot overflow a long; "0" and "1025" pass here and fail the range test below.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 4) {
    return false;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1 || value > kMaxJobs) return false;
  jobs = static_cast<std::size_t>(value);
  return true;
}

// Bytes, or KiB, MiB, GiB with K, M or G; from 1 MiB to 1 PiB.
bool ParseMemory(const std::string& text, std::int64_t& bytes) {
  // With digits alone the search returns npos, which the minimum turns into the text's length. So
  // this is the number of leading digits in both cases.
  const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  // Sixteen digits fit in 64 bits, so strtoll cannot overflow. At most one character may follow,
  // which refuses "2GB".
  if (digits == 0 || digits > 16 || text.size() > digits + 1) return false;
  std::int64_t unit = 1;
  if (digits < text.size()) {
    // Lower case works too: "512m" is 536870912 bytes. The cast is needed because toupper is
    // undefined for negative char values.
    const char suffix = static_cast<char>(std::toupper(static_cast<unsigned char>(text[digits])));
    if (suffix == 'K') {
      unit = 1LL << 10;
    } else if (suffix == 'M') {
      unit = 1LL << 20;
    } else if (suffix == 'G') {
      unit = 1LL << 30;
    } else {
      return false;
    }
  }
  const std::int64_t value = std::strtoll(text.substr(0, digits).c_str(), nullptr, 10);
  // The limit is divided by the unit so that the product is formed only when it cannot overflow.
  // For G the quotient is 1048576, so "1048576G" passes and "1048577G" does not. At the low end
  // "1024K" passes and "1023K" does not.
  if (value > (1LL << 50) / unit || value * unit < (1LL << 20)) return false;
  bytes = value * unit;
  return true;
}

// Digits with at most one decimal point, no sign and no exponent.
bool ParseDecimal(const std::string& text, double& value) {
  // Two different positions for the first and last point mean more than one, as in "1.2.3";
  // without a point both are npos and equal. "5." and ".5" are accepted, a lone "." is not.
  if (text.empty() || text.size() > 16 || text == "." ||
      text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.')) {
    return false;
  }
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// Seconds as a decimal number, above 0 and at most a day, in whole milliseconds (at least one).
bool ParseTimeout(const std::string& text, std::chrono::milliseconds& timeout) {
  double seconds = 0.0;
  // Zero is refused because a timeout of zero in Options means no limit.
  if (!ParseDecimal(text, seconds) || !(seconds > 0.0) || seconds > kMaxTimeoutSeconds)
    return false;
  // The lower bound matters for tiny values: "0.0001" rounds to 0 ms, which would switch the limit
  // off, and becomes 1 ms instead. "1.5" gives 1500 ms.
  timeout = std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000.0)));
  return true;
}

// A decimal number from 0 to kMaxEffort.
bool ParseEffort(const std::string& text, double& effort) {
  double value = 0.0;
  // No lower test is needed, as ParseDecimal accepts no sign; 0 itself is allowed.
  if (!ParseDecimal(text, value) || value > kMaxEffort) return false;
  effort = value;
  return true;
}

// The day in the machine's local time zone, which near midnight can differ from the UTC day.
kelvaro::CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so 124, 0 and 5 become 2024, 1 and 5.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Returns the status so that main can report and leave in one statement.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "kelvaro-cli: %s\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace

// Runs in four stages: parse the arguments, check them together and list the inputs, read and
// print picture by picture, then join if asked. Usage errors are found in the first two, before a
// picture is read.
int main(int argc, char** argv) {
  Options options;
  // hardware_concurrency may return 0 when the number is not known, and at least one job is
  // needed.
  options.jobs = std::max(1u, std::thread::hardware_concurrency());
  bool optionsEnded = false;
  int outputOptions = 0;
  bool join = false;
  bool json = false;
  // Counts each use, so that two output options can be refused after the loop, whatever their
  // order. The same one given twice counts as two.
  const auto setOutput = [&](Output output) {
    options.output = output;
    ++outputOptions;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-" is shorter than two characters and so counts as a picture, not an option. After
    // "--" names that begin with a dash are pictures too.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.inputs.arguments.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("kelvaro-cli %s\n", KELVARO_VERSION);
      return 0;
    } else if (arg == "--payload") {
      setOutput(Output::kPayload);
    } else if (arg == "--text") {
      setOutput(Output::kText);
    } else if (arg == "--json") {
      setOutput(Output::kJson);
      json = true;
    } else if (arg == "--join") {
      setOutput(Output::kJoin);
      join = true;
    } else if (arg == "--fields") {
      setOutput(Output::kFields);
    } else if (arg == "--mask") {
      options.mask = true;
    } else if (arg == "--date" || arg.starts_with("--date=")) {
      // Both forms are handled here: "--date=2024-01-05" has its value from position 7 on, just
      // past the equals sign, while a bare "--date" takes the next argument. The other options
      // with a value use the same pattern with their own lengths.
      std::string value = arg.size() > 6 ? arg.substr(7) : "";
      if (arg == "--date") value = i + 1 < argc ? argv[++i] : "";
      options.date = kelvaro::ParseIsoDate(value);
      if (!options.date) return UsageError("--date needs a day as YYYY-MM-DD");
    } else if (arg == "--all") {
      options.all = true;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--exact") {
      options.exact = true;
    } else if (arg == "--files-from" || arg.starts_with("--files-from=")) {
      if (arg == "--files-from" && i + 1 >= argc) return UsageError("--files-from needs a FILE");
      // Each use adds a list, so the option can be repeated. The 13 is the length of the name with
      // its equals sign.
      options.inputs.lists.push_back(arg == "--files-from" ? argv[++i] : arg.substr(13));
    } else if (arg == "-0" || arg == "--null") {
      options.inputs.nulSeparated = true;
    } else if (arg == "-r" || arg == "--recursive") {
      options.inputs.recursive = true;
    } else if (arg == "--jobs" || arg.starts_with("--jobs=")) {
      std::string value = arg.size() > 6 ? arg.substr(7) : "";
      // The next argument is consumed even if it looks like an option. When there is none the
      // value stays empty, which ParseJobs refuses.
      if (arg == "--jobs") value = i + 1 < argc ? argv[++i] : "";
      if (!ParseJobs(value, options.jobs)) {
        return UsageError("--jobs needs a number from 1 to 1024");
      }
    } else if (arg == "--max-memory" || arg.starts_with("--max-memory=")) {
      std::string value = arg.size() > 12 ? arg.substr(13) : "";
      if (arg == "--max-memory") value = i + 1 < argc ? argv[++i] : "";
      if (!ParseMemory(value, options.maxMemory)) {
        return UsageError("--max-memory needs a size from 1M to 1048576G (bytes, or K, M, G)");
      }
    } else if (arg == "--effort" || arg.starts_with("--effort=")) {
      std::string value = arg.size() > 8 ? arg.substr(9) : "";
      if (arg == "--effort") value = i + 1 < argc ? argv[++i] : "";
      if (!ParseEffort(value, options.effort)) {
        return UsageError("--effort needs a number from 0 to 1000");
      }
    } else if (arg == "--timeout" || arg.starts_with("--timeout=")) {
      std::string value = arg.size() > 9 ? arg.substr(10) : "";
      if (arg == "--timeout") value = i + 1 < argc ? argv[++i] : "";
      if (!ParseTimeout(value, options.timeout)) {
        return UsageError("--timeout needs a number of seconds above 0, at most 86400");
      }
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  // The one permitted pair. The output holds whichever came last, so it is set to kJoin for either
  // order. A third output option makes the count 3 and ends in the error below.
  if (join && json && outputOptions == 2) {
    options.output = Output::kJoin;
    options.joinJson = true;
    outputOptions = 1;
  }
  if (outputOptions > 1) {
    return UsageError(
        "--payload, --text, --json, --join and --fields exclude each other (but --join --json)");
  }
  // Must follow the --join --json step above: that pair now counts as kJoin, so --mask is refused
  // with it.
  if (options.mask && options.output != Output::kFields && options.output != Output::kJson) {
    return UsageError("--mask needs --fields or --json");
  }
  if (options.inputs.arguments.empty() && options.inputs.lists.empty()) {
    return UsageError("no picture given");
  }
  // Called only once the options are known to fit together.
  const kelvaro::cli::InputList inputs = kelvaro::cli::ListInputs(options.inputs);
  if (!inputs.usageError.empty()) return UsageError(inputs.usageError);
  if (inputs.inputs.empty()) return UsageError("no picture given: the lists and folders hold none");
  // Keeps the order of the inputs, so an index from ReadInOrder means the same entry in both
  // lists.
  for (const kelvaro::cli::Input& input : inputs.inputs) options.pictures.push_back(input.name);

  kelvaro::ReadOptions readOptions;
  readOptions.exact = options.exact;
  readOptions.timeLimit = options.timeout;
  readOptions.effort = options.effort;
  // Taken once for the whole run, so pictures read before and after midnight are told for the same
  // day.
  readOptions.referenceDate = options.date ? *options.date : Today();
  // --join reads every segment a picture holds, as --all does.
  readOptions.maxSymbols = options.all || options.output == Output::kJoin ? kMaxSymbolsWithAll : 1;
  kelvaro::cli::KeepLargeBlocksOutOfHeaps();
  // One budget shared by standard input and the picture files, passed by pointer; it has to
  // outlive the reading below.
  kelvaro::MemoryBudget budget(options.maxMemory);
  // A picture's read with the pool may have every pool thread on it, and its own.
  const std::size_t readThreads = options.jobs > 1 ? options.jobs + 1 : 1;
  // Before any picture holds memory, so that its share of the budget is what it holds alone.
  kelvaro::cli::StandardInput standardInput;
  // Standard input is read only if one of the pictures is "-".
  if (std::count(options.pictures.begin(), options.pictures.end(), kelvaro::cli::kStandardInput)) {
    standardInput.ReadAll(&budget);
  }
  std::vector<kelvaro::cli::Segment> segments;
  int status = kExitRecognized;
  // The first callback reads a picture by its index and the second prints the finished read. The
  // second changes the segments and the status without a lock, so it relies on being called for
  // one picture at a time.
  kelvaro::cli::ReadInOrder(
      options.pictures, options.jobs,
      [&](std::size_t index, kelvaro::WorkPool* pool) {
        // A copy for each picture, because the pool differs from call to call while the base
        // options are shared.
        kelvaro::ReadOptions pictureOptions = readOptions;
        pictureOptions.pool = pool;
        const kelvaro::cli::Input& input = inputs.inputs[index];
        // A refused input becomes a read that carries its reason, so it is reported in its place
        // among the pictures and the run goes on.
        if (!input.refusal.empty()) {
          PictureRead refused;
          refused.file = input.name;
          refused.failure = input.refusal;
          return refused;
        }
        if (input.name == kelvaro::cli::kStandardInput) {
          return standardInput.Read(pictureOptions, options.verbose, readThreads);
        }
        return kelvaro::cli::ReadPictureFile(input.name, pictureOptions, options.verbose, &budget,
                                             readThreads);
      },
      [&](PictureRead& read) {
        Streams streams;
        const int pictureStatus = RenderPicture(read, options, streams);
        // Only a recognized picture gives segments. The payload may be moved out because
        // RenderPicture has already returned and does not print it for --join.
        if (options.output == Output::kJoin && pictureStatus == kExitRecognized) {
          for (ReadResult& result : read.results) {
            if (result.macro) {
              segments.push_back(
                  {read.file, *result.macro, std::move(result.payload), std::move(result.ecis)});
            } else {
              // A symbol of another kind is reported but leaves the status as it is. The message
              // must be added before the streams are written below.
              Complain(streams.err, read.file, "the symbol is not a Macro PDF417 segment");
            }
          }
        }
        // The flush hands a picture's results on as soon as they are ready, even when standard
        // output is a pipe or a file and would be buffered.
        Write(streams.err, stderr);
        Write(streams.out, stdout);
        std::fflush(stdout);
        status = Worse(status, pictureStatus);
      });
  // Joining waits until here because the segments of one file may be spread over any of the
  // pictures. A load failure or timeout from the reading keeps precedence over a failed join.
  if (options.output == Output::kJoin) {
    status = Worse(status, JoinAndPrint(segments, options.joinJson));
  }
  return status;
}
