/*
 * Implements libfoo on a file-static call counter: foo_init and foo_add bump it, foo_count reads
 * it and foo_shutdown zeroes it.
 */
#include <stdlib.h>

#include "foo/foo.h"
#include "foo/legacy.h"
#include "internal.h"

int foo_debug_level = 0;
static long calls;

int foo_internal_clamp(int value, int low, int high)
{
    /* For example, clamp(5, 0, 1) gives 1 and clamp(-2, 0, 1) gives 0. */
    return value < low ? low : value > high ? high : value;
}

int foo_init(foo_mode mode)
{
    calls++;
    /* Returns 1 only for FOO_MODE_SAFE. */
    return mode == FOO_MODE_SAFE;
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

double foo_scale(double value)
{
    return value * 2.0;
}

long foo_count(void)
{
    return calls;
}

int foo_point_distance(const struct foo_point *a, const struct foo_point *b)
{
    return abs(a->x - b->x) + abs(a->y - b->y);
}

int foo_legacy_call(int flags)
{
    /* The mask keeps only bit 0x1, so flags 3 gives 1 and flags 2 gives 0. */
    return foo_internal_clamp(flags & FOO_LEGACY_FLAGS, 0, 1);
}

const char *foo_version(void)
{
    return "1.0";
}

int foo_old_api(const char *text)
{
    return text != NULL;
}
