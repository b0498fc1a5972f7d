/* Draws one PDF417 symbol with the zint encoder and writes it as a binary PGM picture on
   standard output, for the Python tests.
   Usage: zint_render HEX_DATA ECI COLUMNS LEVEL [MACRO_INDEX MACRO_COUNT MACRO_ID]
   HEX_DATA are the bytes to encode; with ECI 0 they go in as they are, else as UTF-8 text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zint.h>

int main(int argc, char** argv) {
  if (argc != 5 && argc != 8) {
    fprintf(stderr, "usage: zint_render HEX_DATA ECI COLUMNS LEVEL [INDEX COUNT ID]\n");
    return 64;
  }
  const size_t length = strlen(argv[1]) / 2;
  unsigned char* data = malloc(length + 1);
  for (size_t i = 0; i < length; ++i) {
    char digits[3] = {argv[1][2 * i], argv[1][2 * i + 1], 0};
    data[i] = (unsigned char)strtoul(digits, NULL, 16);
  }
  struct zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  symbol->eci = atoi(argv[2]);
  symbol->input_mode = symbol->eci != 0 ? UNICODE_MODE : DATA_MODE;
  symbol->option_2 = atoi(argv[3]);
  symbol->option_1 = atoi(argv[4]);
  symbol->whitespace_width = 10;
  symbol->whitespace_height = 10;
  symbol->scale = 1.5f;
  if (argc == 8) {
    symbol->structapp.index = atoi(argv[5]);
    symbol->structapp.count = atoi(argv[6]);
    strncpy(symbol->structapp.id, argv[7], sizeof symbol->structapp.id - 1);
  }
  if (ZBarcode_Encode_and_Buffer(symbol, data, (int)length, 0) >= 5) {
    fprintf(stderr, "zint: %s\n", symbol->errtxt);
    return 1;
  }
  printf("P5\n%d %d\n255\n", symbol->bitmap_width, symbol->bitmap_height);
  const size_t pixels = (size_t)symbol->bitmap_width * (size_t)symbol->bitmap_height;
  for (size_t i = 0; i < pixels; ++i) putchar(symbol->bitmap[3 * i + 1]);
  ZBarcode_Delete(symbol);
  free(data);
  return 0;
}
