/*
 * Tells whether stat succeeds on the path, following symbolic links.
 */
#include "imgdelta/path_status.h"

#include <sys/stat.h>

bool pathExists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}
