/*
 * Declares libfoo's C interface with C linkage for C++ callers, plus the foo_debug_level global;
 * its types come from types.h.
 */
#ifndef FOO_FOO_H
#define FOO_FOO_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int foo_debug_level;

int foo_init(foo_mode mode);
void foo_shutdown(void);
int foo_add(int a, int b);
double foo_scale(double value);
long foo_count(void);
int foo_point_distance(const struct foo_point *a, const struct foo_point *b);
int foo_legacy_call(int flags);
const char *foo_version(void);

#ifdef __cplusplus
}
#endif

#endif
