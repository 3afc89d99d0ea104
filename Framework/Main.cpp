// The program's entry point: everything happens inside the registered main function.
#include "Framework/Application.h"

int main(int argc, char** argv) { return FrameworkMain(argc, argv); }
