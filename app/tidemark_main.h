// Tidemark from its start to its end, as the program runs it: shared with the test programs that
// run the whole of Tidemark.
#pragma once

// The program's exit status.
int RunTidemark(int argc, char* argv[]);
