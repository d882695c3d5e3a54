// The hardening probe: any program will do; only the flags it is built with count.
int main() { return 0; }
