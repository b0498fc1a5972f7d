// The window's reading of the picture it shows, through the library: the picture seen where it
// lies, each attempt told as it ends, and what a read symbol puts on the screen.
#pragma once

#include <QImage>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

#include "app/stretched_image.h"
#include "kelvaro/read_result.h"
#include "kelvaro/work_pool.h"

namespace kelvaro {

// One symbol read from `picture` at its own size, not as it is shown stretched. `cancel` stops
// the read (status kCancelled); `attemptEnded` is called on this thread after every attempt.
// Throws std::bad_alloc when memory runs out.
std::vector<ReadResult> ReadShownPicture(const QImage& picture, const std::atomic<bool>& cancel,
                                         WorkPool* pool, const std::function<void()>& attemptEnded);

// A read symbol's lines in the result box: the legend, then its blocks with their markers.
QStringList ResultBoxLines(const ReadResult& result);

// A read symbol's corners as the outline goes round them: from the start side's lower end up,
// across the top, down the stop side, at the pixels' centres.
SymbolOutline OutlineOf(const ReadResult& result);

}  // namespace kelvaro
