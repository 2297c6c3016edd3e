// The texture-box table, apart from the box code so that a program whose
// texture boxes are fakes still links the reset.
#include "gfx/texbox.h"

TexboxTable texbox_Table;

void texbox_ResetTable() { texbox_Table = TexboxTable{}; }
