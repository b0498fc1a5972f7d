// Where the terminal tool takes its pictures from: standard input, lists of names and folders,
// as a pipeline meets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cli_run.h"

namespace {

namespace fs = std::filesystem;
using kelvaro::testing::CliRun;
using kelvaro::testing::Jq;
using kelvaro::testing::ProcessTempPath;

// Runs the terminal tool through the shell and compares its output, its error text and its exit
// status for pictures named by a dash, by lists and by folders. RunPipeline starts the commands,
// WriteFile and MakeTree prepare files in temporary folders, and Jq picks fields out of the JSON
// output. The constants below are shared by the tests and stay unchanged. Tests that write files
// remove them at their end, and the folder tests each build a fresh tree.
const std::string kCli = KELVARO_CLI;
const std::string kBoardingPass = std::string(KELVARO_SAMPLES_DIR) + "/boarding-pass.gif";
const std::string kBoardingPassContent =
    "M1KELVARO/TEST        E1A2B3C LHRAMSKL 0123 350Y012A0001 100";
const std::string kNoSymbol = std::string(KELVARO_FIXTURES_DIR) + "/grey-40x30.jpg";

// `pipeline` run by the shell, its last command's outputs and status: what is piped into the
// tool stays its standard input.
CliRun RunPipeline(const std::string& pipeline) {
  // The braces make one group of the whole pipeline, so a redirection put after them covers every
  // command in it. The shell needs the semicolon, or it would take the closing brace for an
  // argument of the last command.
  return kelvaro::testing::RunCommand("{ " + pipeline + "; }");
}

void WriteFile(const fs::path& path, const std::string& contents) {
  // Binary mode keeps line feeds and NUL bytes as they are. The stream is a temporary that closes
  // at the end of the statement, so the file is complete before the tool is started.
  std::ofstream(path, std::ios::binary) << contents;
}

TEST(CliStandardInput, OnePictureIsReadFromItAsDash) {
  struct Case {
    std::string pipeline;
    int status;
    std::string out;
    std::string err;
  };
  const std::string cli = kCli + " ";
  // The statuses follow one scheme: 0 when all was read, 1 when a picture holds no symbol, 2 when
  // a picture could not be used. With two inputs each payload gets a heading, and as --payload
  // adds no line feed, the second heading follows directly on the first payload.
  for (const Case& c : {
           Case{"cat " + kBoardingPass + " | " + cli + "--payload -", 0, kBoardingPassContent, ""},
           Case{cli + "--payload - " + kBoardingPass + " < " + kBoardingPass, 0,
                "==> - <==\n" + kBoardingPassContent + "==> " + kBoardingPass + " <==\n" +
                    kBoardingPassContent,
                ""},
           Case{"cat " + kNoSymbol + " | " + cli + "-", 1, "",
                "kelvaro-cli: -: no PDF417 symbol recognized\n"},
           Case{cli + "- < /dev/null", 2, "", "kelvaro-cli: -: empty file\n"},
           Case{"echo 'not a picture' | " + cli + "-", 2, "",
                "kelvaro-cli: -: not a JPEG, bitmap, GIF or PNG picture\n"},
           // More than the memory limit, and more than any picture file may hold.
           Case{"head -c 3000000 /dev/zero | " + cli + "--max-memory 1M -", 2, "",
                "kelvaro-cli: -: needs more memory than the limit of 1 MiB (--max-memory)\n"},
           Case{"head -c 268435457 /dev/zero | " + cli + "-", 2, "",
                "kelvaro-cli: -: file too large for a picture\n"},
       }) {
    const CliRun run = RunPipeline(c.pipeline);
    EXPECT_EQ(run.status, c.status) << c.pipeline;
    EXPECT_EQ(run.out, c.out) << c.pipeline;
    EXPECT_EQ(run.err, c.err) << c.pipeline;
  }
  // Just at the file limit it is the picture's content that is refused, not its size.
  const CliRun atLimit = RunPipeline("head -c 268435456 /dev/zero | " + cli + "-");
  // The limit is 256 MiB, 256 x 1024 x 1024 = 268435456 bytes, and it is inclusive: this size gets
  // as far as the check of the content, while the case with one byte more is refused as too large.
  EXPECT_EQ(atLimit.err, "kelvaro-cli: -: not a JPEG, bitmap, GIF or PNG picture\n");

  const CliRun json = RunPipeline("cat " + kBoardingPass + " | " + cli + "--json -");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(Jq(json.out, "[.file, .status, .symbols[0].text] | @tsv"),
            "-\tread\t" + kBoardingPassContent + "\n");
}

// A terminal never holds a picture: the tool says so rather than wait for one.
TEST(CliStandardInput, ATerminalIsRefusedAtOnce) {
  if (RunPipeline("command -v script").status != 0) GTEST_SKIP() << "no script(1) for a terminal";
  // script runs the tool on a pseudo-terminal, and its -e option passes on the tool's exit status.
  // The recording goes to /dev/null.
  const CliRun run = RunPipeline("script -qec '" + kCli + " -' /dev/null");
  EXPECT_EQ(run.status, 2);
  // On the pseudo-terminal the tool's error text arrives together with its normal output, so it is
  // looked for in out. A search is used instead of equality, because a terminal may change the
  // line ends.
  EXPECT_NE(run.out.find("kelvaro-cli: -: standard input is a terminal, not a picture piped in"),
            std::string::npos)
      << run.out;
}

TEST(CliStandardInput, ItCanBeReadOnlyOnce) {
  // Two pictures, a picture and a list in either order, and two lists: each pair wants the same
  // stream twice. The wrong arguments are noticed before any picture is printed, so the output is
  // empty.
  for (const std::string arguments :
       {"- -", "- --files-from -", "--files-from - --files-from -", "--files-from=- -"}) {
    const CliRun run = RunPipeline("cat " + kBoardingPass + " | " + kCli + " " + arguments);
    EXPECT_EQ(run.status, 64) << arguments;
    EXPECT_TRUE(run.out.empty()) << arguments;
    EXPECT_TRUE(
        run.err.starts_with("kelvaro-cli: standard input ('-') can be read only once\n"
                            "Usage: kelvaro-cli"))
        << arguments << ": " << run.err;
  }
  // Named in a list that standard input gives, it is wanted a second time.
  const CliRun listed = RunPipeline("echo - | " + kCli + " --files-from -");
  // Here the arguments alone are fine; the conflict shows when the list has been read and turns
  // out to name the stream it came from. It is still a usage error.
  EXPECT_EQ(listed.status, 64);
  // "./-" is a file called "-".
  const fs::path dir = ProcessTempPath("dash");
  fs::create_directories(dir);
  fs::copy_file(kBoardingPass, dir / "-");
  const CliRun file =
      RunPipeline("cd " + dir.string() + " && " + kCli + " --payload ./- < /dev/null");
  // Standard input is empty in this run, so taking "./-" for the stream would give an empty-file
  // error and status 2. The command changes folder first, so kCli must be a path that holds from
  // there too.
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, kBoardingPassContent);
  fs::remove_all(dir);
}

TEST(CliFilesFrom, NamesFollowTheArgumentsInOrderWithEitherSeparator) {
  const fs::path dir = ProcessTempPath("lists");
  fs::create_directories(dir);
  const std::string missing = (dir / "missing.gif").string();
  // This name goes into the list files and not onto the command line, where the shell would split
  // it at its spaces.
  const std::string spaced = (dir / "a name with spaces.gif").string();
  fs::copy_file(kBoardingPass, spaced);
  // The blank lines at the start and in the middle must not count as names, and the last name has
  // no line feed yet must still be read.
  WriteFile(dir / "lines.txt", "\n" + spaced + "\n\n" + missing + "\n" + kNoSymbol);
  // The NULs are appended as single characters, because a string literal would end at the first
  // one. Two in a row enclose an empty name, which is skipped.
  WriteFile(dir / "nul.txt", std::string(spaced + "\n") + '\0' + '\0' + missing + '\0');
  fs::copy_file(kBoardingPass, spaced + "\n");  // a line feed is part of a NUL-ended name

  struct Case {
    std::string arguments;
    std::string files;
  };
  // Names given as arguments come before those of a list, even where --files-from is written
  // first, as in the second case.
  for (const Case& c : {
           Case{kBoardingPass + " --files-from " + (dir / "lines.txt").string(),
                kBoardingPass + "\n" + spaced + "\n" + missing + "\n" + kNoSymbol + "\n"},
           Case{"--files-from=" + (dir / "lines.txt").string() + " " + kBoardingPass,
                kBoardingPass + "\n" + spaced + "\n" + missing + "\n" + kNoSymbol + "\n"},
           Case{"-0 --files-from " + (dir / "nul.txt").string(),
                "\"" + spaced + "\\n\"\n\"" + missing + "\"\n"},
           Case{"--null --files-from - < " + (dir / "nul.txt").string(),
                "\"" + spaced + "\\n\"\n\"" + missing + "\"\n"},
       }) {
    const CliRun run = RunPipeline(kCli + " --json " + c.arguments);
    // Each list names the missing file, and that error's 2 wins over the 1 for a picture without
    // symbol.
    EXPECT_EQ(run.status, 2) << c.arguments;
    // A name that holds a line feed would look like two lines in plain output. Such cases are
    // printed as JSON strings, where it shows as \n and each name stays on one line.
    const bool quoted = c.files.starts_with("\"");
    EXPECT_EQ(Jq(run.out, quoted ? ".file | @json" : ".file"), c.files) << c.arguments;
    EXPECT_NE(run.err.find(missing + ": no such file"), std::string::npos) << c.arguments;
  }
  fs::remove_all(dir);
}

TEST(CliFilesFrom, AListThatCannotBeReadIsAUsageErrorWithItsReason) {
  const fs::path dir = ProcessTempPath("bad-list");
  fs::create_directories(dir);
  struct Case {
    std::string arguments;
    std::string message;
  };
  // The list is written with a NUL-ended name but read without -0, which must give a hint instead
  // of a name with a NUL in it.
  WriteFile(dir / "nul.txt", kBoardingPass + '\0');
  for (const Case& c : {
           Case{"--files-from " + (dir / "none.txt").string(),
                "--files-from " + (dir / "none.txt").string() + ": No such file or directory"},
           Case{"--files-from " + dir.string(),
                "--files-from " + dir.string() + ": Is a directory"},
           Case{"--files-from", "--files-from needs a FILE"},
           Case{"--files-from " + (dir / "nul.txt").string(),
                "--files-from " + (dir / "nul.txt").string() +
                    ": holds a NUL byte (names that end in one need -0)"},
       }) {
    // A readable picture is named first, and still nothing may be printed: a bad list stops the
    // run before any reading. Putting the case's arguments last also leaves the bare --files-from
    // without a value.
    const CliRun run = RunPipeline(kCli + " " + kBoardingPass + " " + c.arguments);
    EXPECT_EQ(run.status, 64) << c.arguments;
    EXPECT_TRUE(run.out.empty()) << c.arguments;
    EXPECT_TRUE(run.err.starts_with("kelvaro-cli: " + c.message + "\nUsage: kelvaro-cli"))
        << run.err;
  }
  // A list that holds no name leaves nothing to read.
  WriteFile(dir / "empty.txt", "\n\n");
  EXPECT_EQ(RunPipeline(kCli + " --files-from " + (dir / "empty.txt").string()).status, 64);
  fs::remove_all(dir);
}

// More names than one command line may carry, read in order, once each.
TEST(CliFilesFrom, ThousandsOfNamesAreRead) {
  constexpr int kNames = 3000;
  const fs::path list = ProcessTempPath("many.txt");
  std::string names;
  // One name in the middle, the 1235th, is the picture without a symbol. Exactly one result must
  // then differ, which leaves 2999 read and makes the exit status 1.
  for (int i = 0; i < kNames; ++i) names += (i == 1234 ? kNoSymbol : kBoardingPass) + "\n";
  WriteFile(list, names);
  const CliRun run = RunPipeline(kCli + " --exact --json --files-from " + list.string());
  EXPECT_EQ(run.status, 1);
  // The output is a series of objects, not an array: jq takes the first as its input and the
  // others through inputs, and the brackets gather them for counting.
  EXPECT_EQ(Jq(run.out, "[., inputs] | length"), std::to_string(kNames) + "\n");
  EXPECT_EQ(Jq(run.out, "[., inputs] | map(select(.status == \"read\")) | length"),
            std::to_string(kNames - 1) + "\n");
  EXPECT_EQ(Jq(run.out, "select(.status != \"read\") | .file"), kNoSymbol + "\n");
  fs::remove(list);
}

// The picture names are relative to the root, so a test puts the root in front to get the names
// the tool prints. Whoever calls MakeTree removes the folder.
struct Tree {
  fs::path root;
  std::vector<std::string> pictures;  // the pictures below it, in the order they are read
};

// A folder with pictures at several depths, hidden ones, links and files that are no pictures.
Tree MakeTree() {
  const fs::path root = ProcessTempPath("tree");
  // Leftovers of an earlier test that stopped early would make the copies and links below fail,
  // since they do not replace existing files.
  fs::remove_all(root);
  fs::create_directories(root / "b" / "deeper");
  fs::create_directories(root / ".hidden");
  fs::create_directories(root / "c");
  fs::copy_file(kBoardingPass, root / "b" / "deeper" / "one.gif");
  fs::copy_file(kBoardingPass, root / "b" / "two.gif");
  fs::copy_file(kBoardingPass, root / "b.gif");
  fs::copy_file(kBoardingPass, root / ".hidden" / "three.gif");
  // Pictures are chosen by content, not by name: this one has no extension and belongs to the
  // list, while the note called .gif and the empty .jpg do not.
  fs::copy_file(kNoSymbol, root / "c" / "scan-without-extension");
  WriteFile(root / "notes.gif", "a note, not a picture\n");
  WriteFile(root / "c" / "empty.jpg", "");
  // The link leads back to the root. Following it would list the same pictures again under c/loop,
  // so folder links are not entered, while the file link below is read under its own name.
  fs::create_directory_symlink("..", root / "c" / "loop");
  fs::create_symlink("../b.gif", root / "c" / "link.gif");
  // The order is that of the whole path compared byte by byte: "b.gif" comes before
  // "b/deeper/one.gif" because a dot sorts just before a slash. Comparing folder by folder would
  // put the contents of b first.
  return {root,
          {".hidden/three.gif", "b.gif", "b/deeper/one.gif", "b/two.gif", "c/link.gif",
           "c/scan-without-extension"}};
}

TEST(CliRecursive, AFolderGivesThePicturesBelowItSortedByPath) {
  const Tree tree = MakeTree();
  // The same picture stands before and after the folder, which shows that the folder's pictures
  // are put in at its place among the arguments and that repeated names are kept.
  std::string expected = kBoardingPass + "\n";
  for (const std::string& picture : tree.pictures)
    expected += (tree.root / picture).string() + "\n";
  expected += kBoardingPass + "\n";
  for (const char* option : {"-r", "--recursive"}) {
    const CliRun run = RunPipeline(kCli + " --json " + option + " " + kBoardingPass + " " +
                                   tree.root.string() + " " + kBoardingPass);
    EXPECT_EQ(run.status, 1) << option << run.err;  // the grey scan holds no symbol
    EXPECT_EQ(Jq(run.out, ".file"), expected) << option;
  }
  // A folder named with a trailing slash, and from a list, is walked the same way.
  const CliRun slash = RunPipeline(kCli + " --payload -r " + tree.root.string() + "/c/");
  // The scan in this folder holds no symbol and so prints no heading, which leaves the link as the
  // one entry. The slash at the end of the name must not be doubled in the printed path.
  EXPECT_EQ(slash.out, "==> " + tree.root.string() + "/c/link.gif <==\n" + kBoardingPassContent);
  const CliRun listed =
      RunPipeline("echo " + tree.root.string() + " | " + kCli + " --json -r --files-from -");
  EXPECT_EQ(Jq(listed.out, ".file | select(endswith(\"b/two.gif\"))"),
            (tree.root / "b/two.gif").string() + "\n");
  fs::remove_all(tree.root);
}

TEST(CliRecursive, WithoutItAFolderIsRefusedWithAHint) {
  const Tree tree = MakeTree();
  const std::string hint = "is a folder; use --recursive to read the pictures in it";
  const CliRun run = RunPipeline(kCli + " " + tree.root.string() + " " + kBoardingPass);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kelvaro-cli: " + tree.root.string() + ": " + hint + "\n");
  // The refused folder does not stop the run. The heading appears because two inputs were named,
  // even though just one of them gave output.
  EXPECT_EQ(run.out,
            "==> " + kBoardingPass + " <==\n" + RunPipeline(kCli + " " + kBoardingPass).out);
  const CliRun json = RunPipeline(kCli + " --json " + tree.root.string());
  // With --json the reason is carried in the object itself, in the same words as the error text.
  EXPECT_EQ(Jq(json.out, "[.status, .error] | @tsv"), "picture error\t" + hint + "\n");
  fs::remove_all(tree.root);
}

}  // namespace
