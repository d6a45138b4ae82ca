#ifndef QUX_H
#define QUX_H

/* A stamp in seconds: a long on every architecture before 64-bit time. */
typedef long quux_stamp;

int quux_open(const char *name);
quux_stamp quux_touch(int handle);

#endif
