// Tappomat: the program entry.
// SPDX-License-Identifier: MIT
#include "Unit1.h"

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
