/*
 * Declares the corge library functions and one inline helper, corge_twice, defined in the header
 * itself.
 */
#ifndef CORGE_H
#define CORGE_H

int corge_open(const char *path);
int corge_resize(int size);
int corge_dropped(void);
int corge_gone(void);
int corge_hidden_later(void);
unsigned corge_crc(const char *data);

static inline int corge_twice(int value) { return 2 * value; }

#endif
