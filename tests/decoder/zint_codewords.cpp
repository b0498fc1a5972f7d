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

std::string CaptureEncoding(const std::vector<std::uint8_t>& data, std::int32_t securityLevel,
                            std::int32_t columns) {
  std::unique_ptr<std::FILE, FileCloser> listing(std::tmpfile());
  if (!listing) throw std::runtime_error("no temporary file");
  std::fflush(stdout);
  const int savedOutput = dup(STDOUT_FILENO);
  dup2(fileno(listing.get()), STDOUT_FILENO);

  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_PDF417;
  symbol->input_mode = DATA_MODE;
  symbol->debug = ZINT_DEBUG_PRINT;
  symbol->option_1 = securityLevel;
  symbol->option_2 = columns;
  const int status = ZBarcode_Encode(symbol.get(), data.data(), static_cast<int>(data.size()));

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

}  // namespace

EncodedCodewords EncodeCodewords(const std::vector<std::uint8_t>& data, std::int32_t securityLevel,
                                 std::int32_t columns) {
  const std::string listing = CaptureEncoding(data, securityLevel, columns);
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

}  // namespace kelvaro::testing
