// Proves that Windows programs really run here: Wine without its 32-bit part starts nothing,
// prints nothing and exits 0, which would make every test pass.
#include <cstdio>

int main()
{
    std::puts("KORVALE runs under Wine");
    return 42;
}
