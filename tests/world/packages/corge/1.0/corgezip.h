/*
 * Declares corgezip_pack, the one function the corgezip source defines.
 */
#ifndef CORGEZIP_H
#define CORGEZIP_H

int corgezip_pack(const char *name);

#endif
