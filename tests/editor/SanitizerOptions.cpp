// The hostile file tests measure the program's own peak memory.
#include "tests/SmallQuarantine.h"
