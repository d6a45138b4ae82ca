/*
 * Declares the bar handle functions, the shared bar_flags variable and the bar_info record.
 */
#ifndef BAR_H
#define BAR_H

#define BAR_MODE_READ 1

struct bar_info {
    int handle;
    long size;
};

extern int bar_flags;

int bar_open(const char *path);
void bar_close(int handle);
int bar_info_get(int handle, struct bar_info *info);

#endif
