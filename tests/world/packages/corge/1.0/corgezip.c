/*
 * corgezip_pack reports 1 for a non-null name and 0 for null.
 */
#include "corgezip.h"

int corgezip_pack(const char *name) { return name != 0; }
