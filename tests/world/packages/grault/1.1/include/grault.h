/*
 * Declares grault's exported functions with default visibility and pulls grault_error_code's
 * declaration in from graulterr.h; grault_log is format-checked and grault_size is deprecated.
 */
#ifndef GRAULT_H
#define GRAULT_H

#include <grault/graultconfig.h>
#include <grault/graulterr.h>

#define GRAULT_API __attribute__((visibility("default")))
#define GRAULT_STATIC_API GRAULT_API
#define GRAULT_DEPRECATED(message) __attribute__((deprecated(message)))
#define GRAULT_PRINTF(a, b) __attribute__((format(printf, a, b)))
/* Expands to a void pointer and two ints, which make up grault_handle. */
#define GRAULT_HANDLE_FIELDS void *data; int type; int flags;

struct grault_handle {
  GRAULT_HANDLE_FIELDS
};

struct grault_codec {
  const char *name;
#ifdef GRAULT_WITH_ICU
  void *icu_in;
  void *icu_out;
#endif
};

/* Only the parameter names change. */
GRAULT_API int grault_open(const char *name, int mode);
GRAULT_API int grault_dup(const struct grault_handle *in);
/* GRAULT_PRINTF(1, 2) makes the compiler check the variadic arguments, starting at argument 2,
   against the format string in argument 1. */
GRAULT_API int grault_log(const char *format, ...)
    GRAULT_PRINTF(1, 2);
/* Any caller of grault_size gets a compile-time deprecation warning that names grault_length. */
GRAULT_DEPRECATED("use grault_length")
GRAULT_API long grault_size(const struct grault_handle *handle);
GRAULT_API int grault_attach(struct grault_handle *handle);

#ifdef _WIN32
/* Declared only when _WIN32 is defined. */
GRAULT_API int grault_open_w(const wchar_t *path);
#endif

#endif
