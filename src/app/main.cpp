#include <cstdio>

int main()
{
    std::puts("Korvindal 2000 V4.0");
    return 0;
}
