#ifndef FOO_LEGACY_H
#define FOO_LEGACY_H

/* Kept for programs written against the 0.x interface. */
int foo_old_api(const char *text);

struct foo_old_state {
    int refs;
};

#endif
