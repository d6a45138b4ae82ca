#include "surfscan/console_log.h"

#include <iostream>

void Log(const std::string& message, int level) {
  switch (level) {
  case kLogOk:
    std::cout << "[Ok]  " << message << '\n';
    break;
  case kLogWarning:
    std::cout << "[Warning]  " << message << '\n';
    break;
  case kLogFatal:
    std::cout << "[Error]  " << message << '\n' << "程序退出." << '\n';
    break;
  default:
    std::cout << message << '\n';
    break;
  }
  std::cout.flush();
}
