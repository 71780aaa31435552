// Tidemark: the main window the user works in.
#include "app/tidemark_main.h"

int main(int argc, char* argv[]) { return RunTidemark(argc, argv); }
