/*
 * Holds the usage text printed when imgdelta gets no arguments, or more than two without a
 * trailing "xlsx". It lists the command form, the environment variables with their defaults, and
 * the argument forms.
 */
#include "imgdelta/man_page.h"

#include <iostream>

std::string manPageText() {
  // The columns are lined up with blanks and tabs, so changing one entry's width means re-padding
  // its neighbours.
  return "预装列表检查工具:\n"
         "    [ENV] imgdelta <ISO_FILE> ... [xlsx]\n"
         "\n环境变量:\n"
         "    IMGDELTA_XLSX_NAME=[xlsx_name]               \t xlsx报告名称                                               "
         "\t default=镜像预装包报告\n"
         "    IMGDELTA_APT_TOOL=[NULL|apt|apt-cache|other] \t 指定apt工具,用于获取源码包和被依赖关系($IMGDELTA_APT_TOOL show) "
         "\t default=NULL\n"
         "    IMGDELTA_AS_ROOT=[true|false]                \t 通过/var/lib/dpkg/status解析预装列表,需要sudo权限             "
         "\t default=false\n"
         "    IMGDELTA_PASSWORD=[NULL|sudo_password]       \t sudo密码                                                   "
         "\t default=NULL\n"
         "\n参数:\n"
         "    imgdelta                            \t\t# 打印帮助文档\n"
         "    imgdelta ISOA.iso                   \t\t# 输出镜像中预装列表列表\n"
         "    imgdelta ISOA.iso ISOB.iso          \t\t# 输出同架构两个镜像预装列表变更情况\n"
         "    imgdelta ISOA.iso ISOB.iso xlsx     \t\t# 输出同架构两个镜像预装列表变更情况到xlsx列表\n"
         "    imgdelta xlsx                       \t\t# 读取xlsx列表中预装列表变更情况, 汇总输出 新增/删除预装变动原因备注表 到xlsx列表\n"
         "    imgdelta ISOA.iso ISOB.iso ... xlsx \t\t# 输出不同架构的多个镜像预装列表、同源异构结果到xlsx列表\n"
         "\n";
}

// Flushing makes the text appear before main returns 0.
void manPage() { std::cout << manPageText() << std::flush; }
