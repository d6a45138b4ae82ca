/* Hidden from the tag generator by the tree's own option file. */
int hostile_kept(int a);
