/*
 * Defines corge functions with fixed results; corge_resize doubles a long, and corge_open succeeds
 * only for a non-empty path.
 */
#include <string.h>

#include "corge.h"

/* Removed from the header, still exported. */
int corge_hidden_later(void);

int corge_open(const char *path) { return path != 0 && strlen(path) > 0; }
long corge_resize(long size) { return size * 2; }
int corge_hidden_later(void) { return 3; }
int corge_added(void) { return 5; }
int corge_internal(void) { return 4; }
