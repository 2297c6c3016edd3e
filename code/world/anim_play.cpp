// Animation playback in fixed steps: the position advances by the rate,
// loops through the loop handler or rests finished, fades into a new
// animation over a number of steps, and a person's root track gives its
// vertical motion and event bits.
#include <cstring>

#include "world/animmap.h"
#include "world/dcb.h"

namespace {

// Clamps before narrowing, so a value past either end of the 32-bit range becomes INT32_MAX or
// INT32_MIN instead of wrapping to the other sign.
int32_t toInt32(float f) {
    const int64_t v = bone_FloatToInt(f);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// One step of one part; a finished part stays at rest until its flags are set anew. A loop keeps
// its overrun: position 0.95 with rate 0.1 gives 1.05, wraps to 0.05, and the handler gets that
// wrapped position.
void advancePart(AnimObject* object, AnimPlay* part, BoneLoopHandler handler) {
    if (part->flags & kBoneFinished) return;
    part->pos += part->rate;
    if (part->pos >= 1.0f) {
        if (part->flags & kBoneLoop) {
            part->pos -= 1.0f;
            handler(object, part->pos);
        } else {
            part->flags |= kBoneFinished;
            part->pos = kBoneRestPos;
        }
    }
}

// The ids a non-player fades into slowly: idles, swimming and wading,
// guard, sit, jog, walk forward and back, run forward, pre- and post-attack.
bool fadesSlowly(int32_t id) {
    static const int32_t ids[] = {1, 2, 3, 129, 130, 131, 132, 133, 134, 136, 142, 145, 146, 154, 64, 68, 37};
    for (int32_t i : ids)
        if (i == id) return true;
    return false;
}

// Hands out the slot's head and moves the head on, so repeated calls walk a ring A, B, C, A; a
// ring of one gives the same entry each time. The slots belong to the map, so objects on one map
// share the turn. Null for no slots, an id outside the slots or an empty slot.
AnimMapEntry* turnRing(AnimObject* object, int32_t id) {
    if (object->slots == nullptr || id < 0 || id >= kAnimMapSlots) return nullptr;
    AnimMapEntry* head = object->slots[id];
    if (head != nullptr) object->slots[id] = head->next;
    return head;
}

}  // namespace

void bone_InitAnim(AnimObject* object, AnimObject* ownerState) {
    if (object == nullptr) return;
    object->play = AnimPlay{};
    object->target = AnimPlay{};
    object->fadeStepsLeft = 0;
    object->fadeWeight = 0.0f;
    object->fadeWeightStep = 0.0f;
    object->skeleton = nullptr;
    object->ownerState = ownerState;
}

void bone_StartAnim(AnimObject* object, AnimPlay* state, const BoneData* data, uint32_t mode, float pos) {
    if (object == nullptr || state == nullptr) return;
    // The mode either asks for the data's own flags or is itself the flags; the low 16 bits are
    // kept in both cases.
    state->flags = ((mode & kBoneModeOwnFlags) ? (data != nullptr ? data->flags : 0u) : mode) & 0xFFFF;
    state->pos = pos;
    state->data = data;
    state->rate = bone_RateOf(data);
    object->sample = bone_SampleAt(data, pos);
}

// Fills the target and leaves play running until animmap_AdvanceFrame ends the fade. A call during
// a fade overwrites the target and restarts the weight at 0 against the same play part.
void bone_BlendTo(AnimObject* object, const BoneData* data, int32_t steps, uint32_t mode) {
    if (object == nullptr || data == nullptr) return;
    object->target.data = data;
    object->target.pos = 0.0f;
    object->target.flags = ((mode & kBoneModeOwnFlags) ? data->flags : mode) & 0xFFFF;
    object->target.rate = bone_RateOf(data);
    object->fadeStepsLeft = steps;
    object->fadeWeight = 0.0f;
    // With 9 steps the weight grows by 1/9 a step; with 0 or fewer the next advance hands over at
    // once.
    object->fadeWeightStep = steps > 0 ? 1.0f / static_cast<float>(steps) : 1.0f;
    object->sample = bone_SampleAt(data, 0.0f);
}

const BoneData* bone_SetSkeleton(AnimObject* object, const BoneData* data) {
    if (object == nullptr) return nullptr;
    const BoneData* previous = object->skeleton;
    object->skeleton = data;
    return previous;
}

void animmap_SetAnimation(AnimObject* object, int32_t id) {
    if (object == nullptr || id == 0) return;
    AnimMapEntry* e = turnRing(object, id);
    if (e == nullptr) return;
    bone_StartAnim(object, &object->play, e->data, kBoneModeOwnFlags, 0.0f);
    object->currentId = id;
    object->currentEntry = e;
    object->currentData = e->data;
}

int32_t animmap_NextVariant(AnimObject* object, float pos) {
    AnimObject* owner = object != nullptr ? object->ownerState : nullptr;
    if (owner == nullptr) return 0;
    AnimMapEntry* e = turnRing(owner, owner->currentId);
    // The ring's head is the entry already playing, as with a single variant: nothing is restarted
    // and the loop goes on.
    if (e == nullptr || e == owner->currentEntry) return 0;
    // Starting at pos rather than 0 carries the loop's overrun into the new variant.
    bone_StartAnim(owner, &owner->play, e->data, kBoneModeOwnFlags, pos);
    owner->currentEntry = e;
    owner->currentData = e->data;
    return 1;
}

void animmap_AdvanceFrame(AnimObject* object) {
    if (object == nullptr) return;
    const BoneLoopHandler handler = bone_Pose.loopHandler != nullptr ? bone_Pose.loopHandler : bone_NoLoop;
    advancePart(object, &object->play, handler);
    if (object->target.data != nullptr) {
        advancePart(object, &object->target, handler);
        object->fadeWeight += object->fadeWeightStep;
        object->fadeStepsLeft -= 1;
        if (object->fadeStepsLeft < 1) {
            // The target moves over with the position it reached during the fade, so the motion
            // does not jump; clearing it, data included, is what marks the fade as over.
            object->play = object->target;
            object->target = AnimPlay{};
        }
    }
    object->sample = bone_SampleAt(object->play.data, object->play.pos);
}

uint32_t anim_SampleRoot(const AnimPlay* part, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    const BoneData* d = part != nullptr ? part->data : nullptr;
    if (d == nullptr || d->rootKeyCount < 2) return 0;
    // The position in units of keys: 30 frames, period 10 and position 0.4 give 1.2, which is key
    // 1 with a fifth of the way to key 2.
    const float x = static_cast<float>(d->frames) * part->pos / static_cast<float>(d->rootPeriod);
    int32_t k = toInt32(x);
    float f = x - static_cast<float>(k);
    // Past the last key pair (a rate above 62 x F per second can leave pos
    // at 1 or more): its end.
    if (k < 0) {
        k = 0;
        f = 0.0f;
    } else if (k > d->rootKeyCount - 2) {
        k = d->rootKeyCount - 2;
        f = 1.0f;
    }
    const BoneRootKey& a = d->rootKeys[k];
    const BoneRootKey& b = d->rootKeys[k + 1];
    const bool finished = (part->flags & kBoneFinished) != 0;
    // A finished part gives 0 in the first two channels but keeps the last two, so a person at
    // rest holds its height.
    out[0] = finished ? 0.0f : (1.0f - f) * a.channel0 + f * b.channel0;
    out[1] = finished ? 0.0f : (1.0f - f) * a.channel2 + f * b.channel2;
    out[2] = (1.0f - f) * a.channel3 + f * b.channel3;
    out[3] = (1.0f - f) * a.channel4 + f * b.channel4;
    // Events come from the later key of the pair, and a finished part reports none, so its last
    // bits do not repeat every step.
    return finished ? 0u : b.events;
}

void animmap_UpdatePerson(int32_t out[5], AnimObject* object, DCB* person) {
    std::memset(out, 0, 5 * sizeof(int32_t));
    if (object == nullptr || person == nullptr) return;
    if (person->animState != object->currentId) {
        const int32_t id = person->animState;
        if (AnimMapEntry* e = turnRing(object, id)) {
            const bool slow = (person->flags & DCB_PLAYER) == 0 && fadesSlowly(id);
            bone_BlendTo(object, e->data, slow ? kAnimFadeStepsSlow : kAnimFadeSteps, kBoneModeOwnFlags);
            object->currentId = id;
            object->currentEntry = e;
            object->currentData = e->data;
        }
    }
    // A request waits for the newest part, the target during a fade, to finish. It then becomes
    // animState, which the comparison above takes up on the next step.
    if (person->animRequest != 0) {
        AnimPlay* p = object->target.data != nullptr ? &object->target : &object->play;
        if (p->flags & kBoneFinished) {
            person->animState = person->animRequest;
            person->animRequest = 0;
            p->flags = p->data != nullptr ? p->data->flags & 0xFFFF : 0u;
        } else {
            p->flags &= ~0xFFFFu;  // loop off: it runs to its end
        }
    }
    animmap_AdvanceFrame(object);
    float c[4];
    uint32_t events = anim_SampleRoot(&object->play, c);
    // Checked after the advance: a fade that ended in this step has already moved to play. While
    // one runs, the events are the incoming animation's alone.
    if (object->target.data != nullptr) {
        float t[4];
        events = anim_SampleRoot(&object->target, t);
        const float w = object->fadeWeight;
        for (int i = 0; i < 4; ++i) c[i] = (1.0f - w) * c[i] + w * t[i];
    }
    const int32_t height = toInt32(c[2] * 65536.0f);
    out[0] = toInt32(c[1] * 32768.0f);
    out[1] = toInt32(c[0] * 32768.0f);
    // A stored 0 stands for no height yet, so the first step reports no change instead of a jump.
    // The unsigned subtraction wraps where a signed one could overflow.
    out[2] = object->lastRoot != 0
                 ? static_cast<int32_t>(static_cast<uint32_t>(height) - static_cast<uint32_t>(object->lastRoot))
                 : 0;
    out[3] = height;
    // A channel value of 0.5 gives 8192 + 32768 = 40960.
    out[4] = static_cast<int32_t>(8192u - static_cast<uint32_t>(toInt32(c[3] * -65536.0f)));
    object->lastRoot = height;
    anim_LastEvents = events;
}
