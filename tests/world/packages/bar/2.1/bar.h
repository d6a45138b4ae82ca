/*
 * Declares the bar handle functions, which take an open mode of read (1) or write (2), plus
 * bar_status and the shared flags.
 */
#ifndef BAR_H
#define BAR_H

#define BAR_MODE_READ 1
#define BAR_MODE_WRITE 2

struct bar_info {
    int handle;
    int mode;
    long size;
};

extern int bar_flags;

int bar_open(const char *path, int mode);
void bar_close(int handle);
int bar_info_get(int handle, struct bar_info *info);
long bar_status(int handle);

#endif
