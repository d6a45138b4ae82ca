/*
 * Declares foo_internal_clamp and foo_internal_cache, a record of two int counters.
 */
#ifndef FOO_INTERNAL_H
#define FOO_INTERNAL_H

int foo_internal_clamp(int value, int low, int high);

struct foo_internal_cache {
    int hits;
    int misses;
};

#endif
