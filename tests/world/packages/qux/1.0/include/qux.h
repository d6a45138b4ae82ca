/*
 * Declares the exported qux handle API, built from attribute macros. QUX_API gives functions
 * default symbol visibility. QUX_HANDLE_FIELDS fixes qux_handle's members, and quxconfig.h is
 * included before the codec struct.
 */
#ifndef QUX_H
#define QUX_H

#include <qux/quxconfig.h>

#define QUX_API __attribute__((visibility("default")))
/* Static entry points get exactly the same exported visibility as QUX_API. */
#define QUX_STATIC_API QUX_API
#define QUX_DEPRECATED(message) __attribute__((deprecated(message)))
#define QUX_PRINTF(a, b) __attribute__((format(printf, a, b)))
/* Expanding this macro is the only place qux_handle's members are listed. */
#define QUX_HANDLE_FIELDS void *data; int type;

struct qux_handle {
  QUX_HANDLE_FIELDS
};

struct qux_codec {
  const char *name;
#ifdef QUX_WITH_ICU
  void *icu_in;
  void *icu_out;
#endif
};

QUX_API int qux_open(const char *path, int flags);
QUX_API int qux_dup(struct qux_handle *in);
QUX_API int qux_log(const char *format, ...);
QUX_API long qux_size(const struct qux_handle *handle);
QUX_STATIC_API int qux_attach(struct qux_handle *handle);
QUX_API int qux_error_code(int result);

#endif
