#ifndef QUX_H
#define QUX_H

/* A stamp in seconds: a long on every architecture before 64-bit time. */
typedef long qux_stamp;

int qux_open(const char *name);
qux_stamp qux_touch(int handle);

#endif
