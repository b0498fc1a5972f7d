// The decoder's record and the public result keep apart, so that neither constrains the other;
// this is the one place that maps between them.
#include "recognizer/api/symbol_result.h"

#include "decoder/character_set.h"

namespace kelvaro {

namespace {

ContentMode ModeOf(BlockMode mode) {
  switch (mode) {
    case BlockMode::kByte:
      return ContentMode::kByte;
    case BlockMode::kNumeric:
      return ContentMode::kNumeric;
    case BlockMode::kText:
      break;
  }
  return ContentMode::kText;
}

}  // namespace

void FillContent(const DecodedSymbol& symbol, ReadResult& result) {
  result.status = ReadStatus::kRead;
  result.payload = symbol.payload;
  result.resultText = symbol.resultText;
  result.blocks.clear();
  for (const DecodedBlock& block : symbol.blocks) {
    result.blocks.push_back(ContentBlock{ModeOf(block.mode), block.bytes});
  }
  result.text = ContentAsUtf8(symbol);
  result.ecis.clear();
  for (const EciMark& mark : symbol.ecis) {
    result.ecis.push_back(EciDesignator{mark.designator, mark.position});
  }
  result.errorsCorrected = symbol.errorsCorrected;
  result.erasuresCorrected = symbol.erasuresCorrected;
  result.macro.reset();
  if (symbol.macro) {
    const MacroFields& macro = *symbol.macro;
    result.macro =
        MacroSegment{macro.segmentIndex, macro.fileId,    macro.fileIdText, macro.fileName,
                     macro.segmentCount, macro.timeStamp, macro.sender,     macro.addressee,
                     macro.fileSize,     macro.checksum,  macro.lastSegment};
  }
}

}  // namespace kelvaro
