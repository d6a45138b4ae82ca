/*
 * Declares qux_error_code, which takes an int code and returns an int.
 */
#ifndef QUX_ERR_H
#define QUX_ERR_H

int qux_error_code(int code);

#endif
