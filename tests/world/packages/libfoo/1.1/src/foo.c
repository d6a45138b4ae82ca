/*
 * Implements libfoo on two file-static values: a call counter bumped by foo_init and foo_add, and
 * a level set by foo_configure. foo_reset zeroes both, foo_shutdown only the counter, and
 * foo_stats_get copies both out.
 */
#include <stdlib.h>

#include "foo/foo.h"
#include "internal.h"

int foo_debug_level = 0;
const int foo_abi_revision = FOO_ABI_REVISION;
static size_t calls;
static int level;

long foo_internal_clamp(long value, long low, long high)
{
    return value < low ? low : value > high ? high : value;
}

int foo_internal_hash(const char *text)
{
    /* With ASCII codes, "ab" gives 0*31 + 97 = 97, then 97*31 + 98 = 3105. */
    int hash = 0;
    while (*text)
        hash = hash * 31 + *text++;
    return hash;
}

int foo_init(foo_mode mode)
{
    calls++;
    /* Any mode but FOO_MODE_FAST gives 1, so both SAFE and PARANOID do. */
    return mode != FOO_MODE_FAST;
}

void foo_shutdown(void)
{
    calls = 0;
}

int foo_add(int a, int b)
{
    calls++;
    return a + b;
}

double foo_scale(double value, double factor)
{
    return value * factor;
}

size_t foo_count(void)
{
    return calls;
}

int foo_point_distance(const struct foo_point *a, const struct foo_point *b)
{
    return abs(a->x - b->x) + abs(a->y - b->y) + abs(a->z - b->z);
}

int foo_configure(const struct foo_config *config)
{
    /* The level is kept within 0..9: a level of 12 stores 9 and -3 stores 0. A null name returns 0
       without hashing. */
    level = (int)foo_internal_clamp(config->level, 0, 9);
    return config->name ? foo_internal_hash(config->name) : 0;
}

void foo_reset(void)
{
    calls = 0;
    level = 0;
}

int foo_stats_get(struct foo_stats *stats)
{
    stats->calls = calls;
    stats->level = level;
    return 0;
}

const char *foo_version(void)
{
    return "1.1";
}
