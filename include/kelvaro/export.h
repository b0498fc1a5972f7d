/* What the installed libraries show to programs that link them: the public entries marked here, and
   nothing of the recognition's insides, which are built hidden. Included by C and C++ alike. */
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define KELVARO_EXPORT __attribute__((visibility("default")))
#else
#define KELVARO_EXPORT
#endif
