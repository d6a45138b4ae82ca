/*
 * Declares grault_file_read, which takes a buffer pointer and an int size.
 */
#ifndef GRAULT_FILE_H
#define GRAULT_FILE_H

int grault_file_read(void *buffer, int size);

#endif
