/*
 * Defines libfoo's shared types, among them foo_stats, the record foo_stats_get fills, and
 * FOO_ABI_REVISION, the value foo_abi_revision holds.
 */
#ifndef FOO_TYPES_H
#define FOO_TYPES_H

#include <stddef.h>

#define FOO_MAX_NAME 64
#define FOO_ABI_REVISION 2

typedef enum foo_mode {
    FOO_MODE_FAST,
    FOO_MODE_SAFE,
    /* FOO_MODE_PARANOID is 2. */
    FOO_MODE_PARANOID
} foo_mode;

struct foo_point {
    int x;
    int y;
    int z;
};

struct foo_config {
    const char *name;
    int level;
    double ratio;
};

union foo_value {
    int i;
    double d;
};

struct foo_stats {
    size_t calls;
    int level;
};

typedef struct foo_handle foo_handle;

#endif
