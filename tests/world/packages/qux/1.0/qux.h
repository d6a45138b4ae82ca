#ifndef QUX_H
#define QUX_H

/* A point of the public interface, passed by value and by pointer. */
struct qux_point {
  int x;
  int y;
};

struct qux_point qux_make(int x, int y);
int qux_norm1(const struct qux_point *point);

#endif
