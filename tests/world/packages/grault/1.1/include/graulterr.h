/*
 * Declares grault_error_code, which takes an int code and returns an int.
 */
#ifndef GRAULT_ERR_H
#define GRAULT_ERR_H

int grault_error_code(int code);

#endif
