// The font files made in code live with the test kit, for the program's
// tests too.
#pragma once

#include "testkit/fnt0_file.h"
