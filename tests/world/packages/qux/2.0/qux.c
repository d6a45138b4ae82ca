/*
 * Opens any non-empty name, scales handles by 60, and closes only positive handles.
 */
#include "qux.h"

int qux_open(const char *name) { return name != 0 && name[0] != '\0'; }

qux_stamp qux_touch(int handle) { return (qux_stamp)handle * 60; }

/* Returns 0 for a positive handle and -1 for zero or a negative one. */
int qux_close(int handle) { return handle > 0 ? 0 : -1; }
