// The development corpus as a black box: 150 generated pictures with known payloads, each read
// exactly or refused, never misread, and no category reading fewer than it does today.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture_loading.h"
#include "recognizer/driver/memory_platform.h"
#include "recognizer/driver/run_recognition.h"

namespace kelvaro {
namespace {

struct Entry {
  std::string file;
  std::string category;
  std::string payloadHex;
};

std::vector<Entry> Manifest() {
  std::ifstream in(std::string(KELVARO_CORPUS_DIR) + "/manifest.tsv");
  std::vector<Entry> entries;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    if (fields.size() > 7) entries.push_back({fields[0], fields[1], fields[7]});
  }
  return entries;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string hex;
  char digits[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", b);
    hex += digits;
  }
  return hex;
}

// Reads per category today, with the extended search; a change that reads fewer fails.
const std::map<std::string, int> kFloors = {
    {"clean", 31},       {"blur", 12},  {"jpeg", 14},   {"lighting", 13}, {"noise", 12},
    {"perspective", 13}, {"photo", 11}, {"rotate", 14}, {"scale", 12},    {"turned", 12},
};

TEST(Corpus, EveryPictureIsReadExactlyOrRefusedAndNoCategoryFallsBelowItsFloor) {
  const std::vector<Entry> entries = Manifest();
  ASSERT_EQ(entries.size(), 150u);
  std::map<std::string, int> read;
  std::map<std::string, int> total;
  for (const Entry& entry : entries) {
    ++total[entry.category];
    const LoadedPicture loaded =
        LoadPictureFile(QString::fromStdString(std::string(KELVARO_CORPUS_DIR) + "/" + entry.file));
    ASSERT_TRUE(loaded) << entry.file << ": " << loaded.failure;
    MemoryPlatform platform(ExportRaster(loaded.image));
    if (RunRecognition(platform) != kRecognized) continue;
    EXPECT_EQ(Hex(platform.payload), entry.payloadHex) << entry.file << ": misread";
    ++read[entry.category];
  }
  int all = 0;
  for (const auto& [category, count] : total) {
    std::printf("%-12s %3d/%3d\n", category.c_str(), read[category], count);
    all += read[category];
    ASSERT_TRUE(kFloors.count(category)) << category;
    EXPECT_GE(read[category], kFloors.at(category)) << category;
  }
  std::printf("all          %3d/%3zu\n", all, entries.size());
}

}  // namespace
}  // namespace kelvaro
