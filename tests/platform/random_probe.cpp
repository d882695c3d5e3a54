// A program that seeds the real generator as the game does at start-up and prints its first draws, one a line.
// SPDX-License-Identifier: MIT
#include <cstdio>

#include "Platform.h"

int main()
{
    Randomize();
    for (int i = 0; i < 16; ++i)
        std::printf("%d\n", Random(1000000000));
    return 0;
}
