// Carries the installer's Windows resources so that they can be checked without Qt.
int main() { return 0; }
