// The launcher: runs frontdesk's start-up sequence and ends with it.
#include "frontdesk/frontdesk.h"

int main(int argc, char** argv) { return frontdesk::startup(argc, argv); }
