// Reads on eight threads at once, each on other pictures, must give exactly what one thread gives:
// the reading keeps no state between calls or across threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kelvaro/kelvaro.h"
#include "tests/support/picture_views.h"
#include "tests/support/zint_symbol.h"

namespace kelvaro {
namespace {

using testing::DrawRequest;
using testing::LayOut;
using testing::ViewLayout;

std::vector<testing::HeldPicture> Pictures() {
  struct Symbol {
    std::string data;
    std::int32_t columns, level;
    DrawRequest draw;
    PixelFormat format;
  };
  const std::vector<Symbol> symbols = {
      {"THREAD ONE", 2, 1, {2, 6, 12}, PixelFormat::kRgb},
      {"0123456789012345678901234567890123456789", 4, 3, {3, 9, 20}, PixelFormat::kGrey8},
      {"Mixed text, digits 4711 and punctuation!", 5, 2, {2, 6, 15}, PixelFormat::kBgra},
      {std::string("\x01\x02\x80\xfe\xff bytes", 10), 3, 4, {2, 8, 10}, PixelFormat::kBgr},
      {"A longer symbol with many more rows in it to keep a thread busy for a while",
       3,
       5,
       {2, 6, 12},
       PixelFormat::kRgba},
      {"LEVEL EIGHT", 8, 8, {2, 6, 12}, PixelFormat::kBgrBottomUp},
      {"wide modules", 2, 2, {5, 15, 30}, PixelFormat::kRgb},
      {"low", 1, 0, {2, 6, 12}, PixelFormat::kGrey8},
  };
  std::vector<testing::HeldPicture> pictures;
  for (const Symbol& s : symbols) {
    testing::SymbolRequest request;
    request.data = testing::Bytes(s.data);
    request.columns = s.columns;
    request.securityLevel = s.level;
    pictures.push_back(LayOut(testing::DrawSymbol(testing::EncodePdf417(request), s.draw),
                              ViewLayout{s.format, 1, false}));
  }
  // Pictures without a symbol run all twenty attempts while the others decode.
  pictures.push_back(LayOut(testing::SolidRaster(120, 90, 255, 255, 255), ViewLayout{}));
  pictures.push_back(LayOut(testing::SolidRaster(200, 60, 40, 40, 40), ViewLayout{}));
  return pictures;
}

TEST(ReadBarcodesThreads, EightThreadsAtOnceReadAsOneThreadDoes) {
  const std::vector<testing::HeldPicture> pictures = Pictures();
  std::vector<std::vector<ReadResult>> expected;
  for (const testing::HeldPicture& picture : pictures) {
    expected.push_back(ReadBarcodes(picture.view));
  }
  std::size_t read = 0;
  for (const std::vector<ReadResult>& results : expected) {
    if (results.at(0).status == ReadStatus::kRead) ++read;
  }
  ASSERT_EQ(read, pictures.size() - 2);  // every drawn symbol is read when alone

  constexpr std::size_t kThreads = 8;
  constexpr std::size_t kRounds = 4;
  // Thread t reads the pictures starting at t, so at every moment the threads are on different
  // pictures.
  std::vector<std::vector<std::vector<ReadResult>>> got(kThreads);
  std::vector<std::vector<std::size_t>> which(kThreads);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (std::size_t k = 0; k < kRounds * pictures.size(); ++k) {
          const std::size_t index = (t + k) % pictures.size();
          which[t].push_back(index);
          got[t].push_back(ReadBarcodes(pictures[index].view));
        }
      });
    }
  }
  for (std::size_t t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), kRounds * pictures.size());
    for (std::size_t k = 0; k < got[t].size(); ++k) {
      EXPECT_EQ(got[t][k], expected[which[t][k]]) << "thread " << t << ", picture " << which[t][k];
    }
  }
}

}  // namespace
}  // namespace kelvaro
