#include "app/ProgramEntry.h"

int main(int argc, char** argv) { return vantrel::vantrelMain(argc, argv); }
