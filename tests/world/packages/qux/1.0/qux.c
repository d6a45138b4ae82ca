/*
 * Builds qux_point values and computes the sum of absolute coordinates.
 */
#include "qux.h"

struct qux_point qux_make(int x, int y) {
  struct qux_point point = {0};
  point.x = x;
  point.y = y;
  return point;
}

int qux_norm1(const struct qux_point *point) {
  /* For example, (3, -4) gives 3 + 4 = 7. */
  return (point->x < 0 ? -point->x : point->x) + (point->y < 0 ? -point->y : point->y);
}
