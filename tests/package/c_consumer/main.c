/* A C program of someone else's, built against the installed package: reads a picture file and
   prints each symbol's payload, or the reason there is none. */
#include <stdio.h>

#include <kelvaro/kelvaro_c.h>
#include <kelvaro/version.h>

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  if (KELVARO_VERSION_MAJOR != 1) return 65;
  kelvaro_results* results = NULL;
  const int status = kelvaro_read_file(argv[1], NULL, &results);
  for (size_t i = 0; status == KELVARO_OK && i < kelvaro_results_count(results); ++i) {
    const kelvaro_result* result = kelvaro_results_get(results, i);
    fwrite(result->payload, 1, result->payload_size, stdout);
  }
  if (status != KELVARO_OK) fprintf(stderr, "%s\n", kelvaro_results_message(results));
  kelvaro_results_free(results);
  return status;
}
