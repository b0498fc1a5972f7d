// The window's reading of the picture it shows, through the library: the picture seen where it
// lies, each attempt told as it ends, and what the read symbols put on the screen.
#pragma once

#include <QImage>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/stretched_image.h"
#include "kelvaro/read_result.h"
#include "kelvaro/work_pool.h"

namespace kelvaro {

// The most symbols the window shows of one picture, as many as the terminal tool's --all reads.
inline constexpr std::int32_t kWindowMaxSymbols = 64;

// Every symbol read from `picture` at its own size, not as it is shown stretched, in reading
// order. `cancel` stops the read (status kCancelled); `attemptEnded` is called on this thread
// after every attempt. Throws std::bad_alloc when memory runs out.
std::vector<ReadResult> ReadShownPicture(const QImage& picture, const std::atomic<bool>& cancel,
                                         WorkPool* pool, const std::function<void()>& attemptEnded);

// The read symbols' lines in the result box: the legend once, then each symbol's blocks with
// their markers, an empty line before each symbol after the first.
QStringList ResultBoxLines(std::span<const ReadResult> results);

// A read symbol's corners as the outline goes round them: from the start side's lower end up,
// across the top, down the stop side, at the pixels' centres.
SymbolOutline OutlineOf(const ReadResult& result);

}  // namespace kelvaro
