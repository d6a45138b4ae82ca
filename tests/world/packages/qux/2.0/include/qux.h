#ifndef QUX_H
#define QUX_H

/* A stamp in seconds, 64 bits wide everywhere. */
typedef long long qux_stamp;

int qux_open(const char *name);
qux_stamp qux_touch(int handle);
int qux_close(int handle);

#endif
