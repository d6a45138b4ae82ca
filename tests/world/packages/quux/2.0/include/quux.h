#ifndef QUX_H
#define QUX_H

/* A stamp in seconds, 64 bits wide everywhere. */
typedef long long quux_stamp;

int quux_open(const char *name);
quux_stamp quux_touch(int handle);
int quux_close(int handle);

#endif
