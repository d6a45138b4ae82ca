/*
 * Defines libfoo's shared types: the mode enum, point, config, value union, legacy options and an
 * opaque handle typedef.
 */
#ifndef FOO_TYPES_H
#define FOO_TYPES_H

#include <stddef.h>

#define FOO_MAX_NAME 64
#define FOO_LEGACY_FLAGS 0x1

/* FOO_MODE_FAST is 0 and FOO_MODE_SAFE is 1. */
typedef enum foo_mode {
    FOO_MODE_FAST,
    FOO_MODE_SAFE
} foo_mode;

struct foo_point {
    int x;
    int y;
};

struct foo_config {
    int level;
    const char *name;
    double ratio;
};

union foo_value {
    int i;
    double d;
};

struct foo_legacy_opts {
    int flags;
};

typedef struct foo_handle foo_handle;

#endif
