/*
 * Prints its name and version line, then exits with status zero.
 */
#include <stdio.h>

int main(void)
{
    puts("baz 3.2");
    return 0;
}
