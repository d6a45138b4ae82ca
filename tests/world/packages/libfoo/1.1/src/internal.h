/*
 * Declares internal clamp and hash helpers and a cache hit and eviction counter.
 */
#ifndef FOO_INTERNAL_H
#define FOO_INTERNAL_H

long foo_internal_clamp(long value, long low, long high);
int foo_internal_hash(const char *text);

struct foo_internal_cache {
    int hits;
    int evictions;
};

#endif
