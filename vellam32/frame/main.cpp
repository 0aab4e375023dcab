// VELLAM32: the program's entry.
#include "vellam32/frame/mainframe.h"

int main(int argc, char** argv) { return v32::ProgramStart(argc, argv); }
