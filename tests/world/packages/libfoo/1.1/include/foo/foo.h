/*
 * Declares libfoo's C interface with C linkage for C++ callers: a read-only foo_abi_revision
 * global, configuration, reset and statistics calls, and a size_t call count.
 */
#ifndef FOO_FOO_H
#define FOO_FOO_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int foo_debug_level;
extern const int foo_abi_revision;

int foo_init(foo_mode mode);
void foo_shutdown(void);
int foo_add(int a, int b);
double foo_scale(double value, double factor);
size_t foo_count(void);
int foo_point_distance(const struct foo_point *a, const struct foo_point *b);
int foo_configure(const struct foo_config *config);
void foo_reset(void);
int foo_stats_get(struct foo_stats *stats);
const char *foo_version(void);

#ifdef __cplusplus
}
#endif

#endif
