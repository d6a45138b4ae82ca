#ifndef CORGE_H
#define CORGE_H

int corge_open(const char *path);
/* Its parameter and return type grow: only the debug information says the
   symbol's type changed too. */
long corge_resize(long size);
/* Still declared, no longer defined: a break no header diff shows. */
int corge_dropped(void);
/* Now defined by libcorgezip. */
unsigned corge_crc(const char *data);
int corge_added(void);
/* Declared ahead of its definition: no library exports it. */
int corge_promised(void);
/* Exported since 1.0, declared only now. */
int corge_internal(void);

/* Header-only functions are no symbols of any library. */
static inline long corge_twice(long value) { return 2 * value; }
static inline int corge_thrice(int value) { return 3 * value; }

#endif
