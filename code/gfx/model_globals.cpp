// The model draws' words that the render layer reads and empties.
#include "gfx/model_draw.h"

ModelDrawWords model_Words;

void model_ResetWords() { model_Words = ModelDrawWords{}; }
