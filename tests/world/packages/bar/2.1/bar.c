/*
 * Hands out handles counting up from 3 only when path and mode are both nonzero; info reports read
 * mode, and bar_status accepts handles above 2.
 */
#include "bar.h"

int bar_flags = 0;
static int next_handle = 3;

int bar_open(const char *path, int mode)
{
    return path && mode ? next_handle++ : -1;
}

void bar_close(int handle)
{
    (void)handle;
}

int bar_info_get(int handle, struct bar_info *info)
{
    info->handle = handle;
    info->mode = BAR_MODE_READ;
    info->size = 0;
    return 0;
}

long bar_status(int handle)
{
    return handle > 2 ? 0 : -1;
}
