#ifndef QUX_H
#define QUX_H

/* z comes before y: y moves and the struct grows, a break that the symbol
   tables cannot show. */
struct qux_point {
  int x;
  int z;
  int y;
};

struct qux_point qux_make(int x, int y);
int qux_norm1(const struct qux_point *point);
int qux_depth(const struct qux_point *point);

#endif
