/* Declares hostile_y_new, which takes no arguments and returns an int. */
int hostile_y_new(void);
