// The recognizer object: the working raster and threshold a pass reads, and each stage's tables
// that one recognition pass fills, kept from pass to pass of one recognition.
#pragma once

#include <cstdint>

#include "decoder/codeword_matrix.h"
#include "recognizer/image/grey_plane.h"
#include "recognizer/image/image_buffer.h"
#include "recognizer/image/run_source.h"
#include "recognizer/locate/outline.h"
#include "recognizer/locate/runs.h"
#include "recognizer/locate/start_stop_patterns.h"
#include "recognizer/read/column_grid.h"
#include "recognizer/read/sample_block.h"
#include "recognizer/threads/read_stop.h"

namespace kelvaro {

class PDF417 {
 public:
  PDF417() = default;
  ~PDF417();
  PDF417(const PDF417&) = delete;
  PDF417& operator=(const PDF417&) = delete;

  std::uint8_t threshold = 128;
  RunTable runs;                  // the locator's and the reader's view of the picture
  CandidateTable candidateTable;  // the row scan's
  Outline outline;                // the locator's
  ColumnEnds columnEnds;          // the column grid's
  SampleBlock samples;            // the scan's, for the repair; never cleared by a pass
  CodewordMatrix matrix;          // the reading, for the decoder
  ImageBuffer image{};
  // When it holds values, the pass reads these at `threshold` and leaves `image` as it is.
  GreyPlane grey;
  // Polls the read's stop in the pass's long loops; none: the pass runs to its end.
  StopMeter stop{nullptr};

  // The picture at `threshold` as the run readers see it, read into this object's run table.
  RunReader Reader() { return RunReader{RunSourceOf(image, grey, threshold), runs, stop}; }
};

void SetThreshold(PDF417& object, std::uint8_t value);

}  // namespace kelvaro
