/*
 * Prints its name and version line, then exits with status zero.
 */
#include <stdio.h>

int main(void)
{
    puts("bar-tool 2.1");
    return 0;
}
