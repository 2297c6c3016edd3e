// The menu library's tests run its real code beside the fakes of its
// neighbours; its own fake's reset has nothing to reset.
#include "fakes/menulib_fake.h"

void mnu_ResetFakeCalls() {}
