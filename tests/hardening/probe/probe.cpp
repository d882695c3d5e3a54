// The hardening probe: any program will do; only the flags it is built with count.
// SPDX-License-Identifier: MIT
int main() { return 0; }
