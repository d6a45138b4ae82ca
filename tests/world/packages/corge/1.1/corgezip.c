/*
 * Defines corgezip_pack and corge_crc, which returns the string length plus one.
 */
#include <string.h>

#include "corge.h"
#include "corgezip.h"

int corgezip_pack(const char *name) { return name != 0; }
unsigned corge_crc(const char *data) { return (unsigned)strlen(data) + 1; }
