// Captures zint's debug listing on standard output through a temporary file.
#include "tests/decoder/zint_codewords.h"

#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kelvaro::testing {

namespace {

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string CaptureEncoding(const EncodeRequest& request) {
  std::unique_ptr<std::FILE, FileCloser> listing(std::tmpfile());
  if (!listing) throw std::runtime_error("no temporary file");
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  dup2(fileno(listing.get()), STDOUT_FILENO);

  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_PDF417;
  symbol->input_mode = request.rawBytes ? DATA_MODE : UNICODE_MODE;
  symbol->debug = ZINT_DEBUG_PRINT;
  symbol->option_1 = request.securityLevel;
  symbol->option_2 = request.columns;
  if (request.structCount > 0) {
    symbol->structapp.index = request.structIndex;
    symbol->structapp.count = request.structCount;
    request.structId.copy(symbol->structapp.id, sizeof symbol->structapp.id - 1);
  }
  std::vector<zint_seg> segments;
  for (const EncodedSegment& segment : request.segments) {
    segments.push_back(
        zint_seg{reinterpret_cast<unsigned char*>(const_cast<char*>(segment.data.data())),
                 static_cast<int>(segment.data.size()), segment.eci});
  }
  const int status =
      ZBarcode_Encode_Segs(symbol.get(), segments.data(), static_cast<int>(segments.size()));

  std::fflush(stdout);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  if (status >= ZINT_ERROR) throw std::runtime_error(symbol->errtxt);

  std::string text;
  std::rewind(listing.get());
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, listing.get())) > 0;) {
    text.append(buffer, got);
  }
  return text;
}

// The listing of one encoding turned into its codewords and dimensions.
EncodedCodewords ReadListing(const std::string& listing) {
  const std::string codewordsLabel = "Complete CW string (";
  const std::size_t at = listing.find(codewordsLabel);
  const std::size_t sizeAt = listing.find("Symbol size:");
  if (at == std::string::npos || sizeAt == std::string::npos) {
    throw std::runtime_error("no codeword listing from the encoder");
  }
  EncodedCodewords encoded;
  std::istringstream codewords(listing.substr(at + codewordsLabel.size()));
  std::size_t count = 0;
  std::string closing;
  codewords >> count >> closing;
  encoded.codewords.resize(count);
  for (std::int32_t& codeword : encoded.codewords) codewords >> codeword;

  std::istringstream size(listing.substr(sizeAt + 12));
  std::string word;
  size >> encoded.columns >> word >> word >> encoded.rows;
  if (!codewords || !size ||
      static_cast<std::size_t>(encoded.rows * encoded.columns) != encoded.codewords.size()) {
    throw std::runtime_error("unreadable codeword listing from the encoder");
  }
  return encoded;
}

}  // namespace

EncodedCodewords EncodeCodewords(const std::vector<std::uint8_t>& data, std::int32_t securityLevel,
                                 std::int32_t columns) {
  EncodeRequest request;
  request.segments.push_back(EncodedSegment{std::string(data.begin(), data.end()), 0});
  request.securityLevel = securityLevel;
  request.columns = columns;
  request.rawBytes = true;
  return ReadListing(CaptureEncoding(request));
}

EncodedCodewords EncodeCodewords(const EncodeRequest& request) {
  return ReadListing(CaptureEncoding(request));
}

}  // namespace kelvaro::testing
