/*
 * Hands out handles counting up from 3, or -1 for a null path, and reports zero size.
 */
#include "bar.h"

int bar_flags = 0;
static int next_handle = 3;

int bar_open(const char *path)
{
    return path ? next_handle++ : -1;
}

void bar_close(int handle)
{
    (void)handle;
}

int bar_info_get(int handle, struct bar_info *info)
{
    info->handle = handle;
    info->size = 0;
    return 0;
}
