/*
 * Declares grault's exported functions, all given default symbol visibility through GRAULT_API or
 * GRAULT_STATIC_API, which expands to the same attribute.
 */
#ifndef GRAULT_H
#define GRAULT_H

#include <grault/graultconfig.h>

#define GRAULT_API __attribute__((visibility("default")))
#define GRAULT_STATIC_API GRAULT_API
#define GRAULT_DEPRECATED(message) __attribute__((deprecated(message)))
#define GRAULT_PRINTF(a, b) __attribute__((format(printf, a, b)))
#define GRAULT_HANDLE_FIELDS void *data; int type;

struct grault_handle {
  /* Expands to a void pointer followed by an int, which is the whole layout of the struct. */
  GRAULT_HANDLE_FIELDS
};

struct grault_codec {
  const char *name;
#ifdef GRAULT_WITH_ICU
  void *icu_in;
  void *icu_out;
#endif
};

GRAULT_API int grault_open(const char *path, int flags);
GRAULT_API int grault_dup(struct grault_handle *in);
GRAULT_API int grault_log(const char *format, ...);
GRAULT_API long grault_size(const struct grault_handle *handle);
GRAULT_STATIC_API int grault_attach(struct grault_handle *handle);
GRAULT_API int grault_error_code(int result);

#endif
