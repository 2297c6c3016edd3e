// Model materials: every material of a loaded model turned into device
// materials and a pass set, and the model manager's handling of a lost and
// restored device.
#pragma once

#include <cstdint>

#include "gfx/model_file.h"

// Sets up one material of a rigid (kind 1) or skinned model; the last
// device material made.
GMaterial* gpm_SetupMaterial(ModelRecord* record, ModelMaterial* material);
GMaterial* gpm_SetupSkinnedMaterial(ModelRecord* record, ModelMaterial* material);
// Mission start: the pass-set table and its count cleared.
void gpm_ClearPassSets();
// Every pass set in use: its passes' device materials released and the set
// zeroed; the count kept.
void gpm_EmptyPassSets();
