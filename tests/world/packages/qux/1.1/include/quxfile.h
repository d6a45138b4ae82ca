/*
 * Declares qux_file_read, which takes a buffer and an int size.
 */
#ifndef QUX_FILE_H
#define QUX_FILE_H

int qux_file_read(void *buffer, int size);

#endif
