/*
 * Defines corge functions with fixed results; corge_open succeeds only for a non-empty path, and
 * corge_crc returns the string length.
 */
#include <string.h>

#include "corge.h"

int corge_open(const char *path) { return path != 0 && strlen(path) > 0; }
int corge_resize(int size) { return size * 2; }
int corge_dropped(void) { return 1; }
int corge_gone(void) { return 2; }
int corge_hidden_later(void) { return 3; }
unsigned corge_crc(const char *data) { return (unsigned)strlen(data); }
int corge_internal(void) { return 4; }
