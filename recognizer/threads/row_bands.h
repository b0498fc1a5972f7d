// Work on a raster's rows split into bands that the threads of a pool share; every band computes
// its rows as the whole would, so the raster does not depend on the split.
#pragma once

#include <cstdint>
#include <functional>

#include "kelvaro/work_pool.h"

namespace kelvaro {

// Calls `work(first, end)` over consecutive bands covering rows [0, rows): once for all of them
// without a pool, else on the pool's threads and the caller's. Returns when every band is done;
// an exception from a band is rethrown here after the others have finished.
void ForRowBands(WorkPool* pool, std::int32_t rows,
                 const std::function<void(std::int32_t first, std::int32_t end)>& work);

}  // namespace kelvaro
