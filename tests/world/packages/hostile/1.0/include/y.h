/* Declares hostile_y_old, which takes no arguments and returns an int. */
int hostile_y_old(void);
