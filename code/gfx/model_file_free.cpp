// What a model record owns, released; and the start-of-mission report of
// models without collision volumes or with ladders.
#include "gfx/model_file.h"
#include "gfx/model_file_local.h"

// Takes everything the record owns but leaves the record itself allocated, so a caller done with
// it frees it afterwards, as gpm_DestroyModels does. It accepts a half-read record too, because
// unfilled block pointers go through the same calls.
void gpm_FreeModelData(ModelRecord* record) {
    ModelBlocks& b = record->header.blocks;
    gpm_FreeCollision(b.collision);
    for (ModelRModel*& rm : b.rmodels) {
        gpm_FreeRModel(rm);
        rm = nullptr;
    }
    for (void* p : {static_cast<void*>(b.attachPoints), static_cast<void*>(record->textureRecords),
                    static_cast<void*>(b.vertices), static_cast<void*>(b.matrices), static_cast<void*>(b.ctrlRegs),
                    static_cast<void*>(b.vertexStream), static_cast<void*>(b.lightInfo),
                    static_cast<void*>(b.occluderData), static_cast<void*>(b.occluders)})
        gpm_FreeBlock(p);
    // The loop above worked on copies of the pointers, so the fields still hold freed addresses
    // until this reset.
    b = ModelBlocks{};
    record->textureRecords = nullptr;
    record->textureRecordCount = 0;
    // Only a record on the list counts in the model count.
    for (ModelRecord** link = &gpm_File.head; *link != nullptr; link = &(*link)->next) {
        // link is the address of the pointer that leads to the record, so the head and a later
        // record are unlinked by the same assignment.
        if (*link != record) continue;
        *link = record->next;
        record->next = nullptr;
        --gpm_File.count;
        break;
    }
}

void gpm_DestroyModels() {
    // Ends because gpm_FreeModelData unlinks the head, which moves head on to the next record.
    while (gpm_File.head != nullptr) {
        ModelRecord* r = gpm_File.head;
        gpm_FreeModelData(r);
        gpm_FreeBlock(r);
    }
}

void gpm_LogBoundsAndLadders() {
    for (const ModelRecord* m = gpm_File.head; m != nullptr; m = m->next) {
        const ModelCollision* c = m->header.blocks.collision;
        if (c == nullptr || c->counts[kCollVolumes] == 0) {
            gpm_Diag("'%s' has no bounding data\n", m->name);
            continue;
        }
        int32_t ladders = 0;
        for (uint32_t p = 0; p < c->counts[kCollParts]; ++p) {
            const uint8_t* part = c->arrays[kCollParts] + int64_t{p} * kModelCollisionItemSize[kCollParts];
            // assignRuns wrote the first index at 32 and checked the run. Parts with 3 and 2
            // volumes start at 0 and 3, so the second visits volumes 3 and 4.
            const uint32_t first = gpm_ReadU32(part + 32), n = gpm_ReadU32(part + 28);
            for (uint32_t v = first; v < first + n; ++v)
                if (gpm_ReadI32(c->arrays[kCollVolumes] + int64_t{v} * kModelCollisionItemSize[kCollVolumes]) ==
                    kModelLadderVolume)
                    ++ladders;
        }
        if (ladders > 0) gpm_Diag("'%s' has %d ladder volume(s)\n", m->name, ladders);
    }
}
