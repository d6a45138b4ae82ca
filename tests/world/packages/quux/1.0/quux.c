/*
 * quux_open returns 1 only for a non-null, non-empty name; quux_touch multiplies the handle by 60.
 */
#include "quux.h"

int quux_open(const char *name) { return name != 0 && name[0] != '\0'; }

quux_stamp quux_touch(int handle) { return (quux_stamp)handle * 60; }
