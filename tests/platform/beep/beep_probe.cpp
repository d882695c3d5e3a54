// A program that beeps once for every line on its standard input and ends at the input's end.
// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>

#include "Platform.h"

int main()
{
    for (std::string line; std::getline(std::cin, line);)
        Beep();
    return 0;
}
