// kelvaro-cli: the Recognize command on the terminal. Loads each picture, recognizes the PDF417
// symbol in it and prints the decoded result; standard output carries only results.
#include <QString>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/picture_loading.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"

namespace {

constexpr int kExitRecognized = 0;
constexpr int kExitNotRecognized = 1;
constexpr int kExitPictureError = 2;
constexpr int kExitUsage = 64;

constexpr const char* kUsage =
    "Usage: kelvaro-cli [OPTIONS] PICTURE...\n"
    "Reads the PDF417 symbol in each picture (JPEG, Windows bitmap, GIF or PNG) and prints\n"
    "its decoded content.\n"
    "\n"
    "Options:\n"
    "  --payload   print only the decoded bytes (text, byte and numeric content), no markers\n"
    "  --verbose   report every recognition attempt on standard error:\n"
    "              attempt I threshold T pass P [decode D]  (P is -1 for a failed pass)\n"
    "              and, when all twenty fail, every attempt of the extended search:\n"
    "              extended I turned T scale S threshold T binarizer B pass P [decode D]\n"
    "              (T the turn in degrees, 'm' appended when also mirrored top to bottom;\n"
    "              S the enlargement, 'r' appended when the outline was resampled upright;\n"
    "              B global, sharp1 or sharp2 (global on a copy sharpened over 3x3 or\n"
    "              5x5), or local with T its offset below the mean; D -3: more\n"
    "              corrections than an extended read may trust)\n"
    "  --exact     the twenty threshold attempts alone, without the extended search\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 every picture recognized; 1 a picture held no recognizable symbol;\n"
    "2 a picture could not be loaded; 64 wrong usage.\n";

struct Options {
  bool payload = false;
  bool verbose = false;
  bool exact = false;
  std::vector<std::string> pictures;
};

void Complain(const std::string& picture, const std::string& reason) {
  std::fprintf(stderr, "kelvaro-cli: %s: %s\n", picture.c_str(), reason.c_str());
}

void Write(const void* data, std::size_t size) {
  std::fwrite(data, 1, size, stdout);
}

// Recognizes one picture; returns its exit status.
int RecognizePicture(const std::string& picture, const Options& options, bool withHeader) {
  kelvaro::LoadedPicture loaded = kelvaro::LoadPictureFile(QString::fromStdString(picture));
  if (!loaded) {
    Complain(picture, loaded.failure);
    return kExitPictureError;
  }
  try {
    kelvaro::Raster raster = kelvaro::ExportRaster(loaded.image);
    loaded.image = QImage();  // the raster is all the recognition needs
    kelvaro::MemoryPlatform platform(std::move(raster));
    if (options.verbose) {
      platform.onAttempt = [](const kelvaro::AttemptReport& r) {
        std::fprintf(stderr, "attempt %d threshold %d pass %d", r.attempt, r.threshold,
                     r.passStatus);
        if (r.passStatus == 0) std::fprintf(stderr, " decode %d", r.decodeResult);
        std::fputc('\n', stderr);
      };
      platform.onExtendedAttempt = [](const kelvaro::ExtendedAttemptReport& r) {
        std::fprintf(stderr,
                     "extended %d turned %d%s scale %d%s threshold %d binarizer %.*s pass %d",
                     r.index, r.transform.turn, r.transform.mirrored ? "m" : "", r.transform.scale,
                     r.transform.rectified ? "r" : "", r.threshold,
                     static_cast<int>(r.binarizer.size()), r.binarizer.data(), r.passStatus);
        if (r.passStatus == 0) std::fprintf(stderr, " decode %d", r.decodeResult);
        std::fputc('\n', stderr);
      };
    }
    platform.exact = options.exact;
    const std::int32_t result = kelvaro::RunRecognition(platform);
    if (result == kelvaro::kPictureError) {
      Complain(picture, "picture has no pixels");
      return kExitPictureError;
    }
    if (result != kelvaro::kRecognized) {
      Complain(picture, "no PDF417 symbol recognized");
      return kExitNotRecognized;
    }
    if (withHeader) std::printf("==> %s <==\n", picture.c_str());
    if (options.payload) {
      Write(platform.payload.data(), platform.payload.size());
    } else {
      const std::string& text = platform.resultLines.back();
      Write(text.data(), text.size());
      Write("\n", 1);
    }
    return kExitRecognized;
  } catch (const std::bad_alloc&) {
    Complain(picture, "not enough memory to recognize this picture");
    return kExitPictureError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!optionsEnded && arg == "--version") {
      std::printf("kelvaro-cli %s\n", KELVARO_VERSION);
      return 0;
    } else if (!optionsEnded && arg == "--payload") {
      options.payload = true;
    } else if (!optionsEnded && arg == "--verbose") {
      options.verbose = true;
    } else if (!optionsEnded && arg == "--exact") {
      options.exact = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "kelvaro-cli: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return kExitUsage;
    } else {
      options.pictures.push_back(arg);
    }
  }
  if (options.pictures.empty()) {
    std::fprintf(stderr, "kelvaro-cli: no picture given\n%s", kUsage);
    return kExitUsage;
  }

  int status = kExitRecognized;
  const bool withHeaders = options.pictures.size() > 1;
  for (const std::string& picture : options.pictures) {
    const int pictureStatus = RecognizePicture(picture, options, withHeaders);
    if (pictureStatus == kExitPictureError ||
        (pictureStatus == kExitNotRecognized && status == kExitRecognized)) {
      status = pictureStatus;
    }
    std::fflush(stdout);
  }
  return status;
}
