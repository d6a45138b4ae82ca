/*
 * Declares the exported qux API: opening, duplicating, logging, sizing and attaching handles. A
 * Windows-only wide-character open is also declared. It pulls in the config and error headers, and
 * it checks log formats at compile time.
 */
#ifndef QUX_H
#define QUX_H

#include <qux/quxconfig.h>
#include <qux/quxerr.h>

#define QUX_API __attribute__((visibility("default")))
#define QUX_STATIC_API QUX_API
#define QUX_DEPRECATED(message) __attribute__((deprecated(message)))
#define QUX_PRINTF(a, b) __attribute__((format(printf, a, b)))
/* These three members make up all of qux_handle. */
#define QUX_HANDLE_FIELDS void *data; int type; int flags;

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

/* Only the parameter names change. */
QUX_API int qux_open(const char *name, int mode);
QUX_API int qux_dup(const struct qux_handle *in);
/* Format argument 1 is checked like printf against the arguments from position 2 onward. */
QUX_API int qux_log(const char *format, ...)
    QUX_PRINTF(1, 2);
/* Each call to qux_size makes the compiler warn with this message. */
QUX_DEPRECATED("use qux_length")
QUX_API long qux_size(const struct qux_handle *handle);
QUX_API int qux_attach(struct qux_handle *handle);

#ifdef _WIN32
/* Declared only when _WIN32 is defined. */
QUX_API int qux_open_w(const wchar_t *path);
#endif

#endif
