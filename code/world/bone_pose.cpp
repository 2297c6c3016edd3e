// The pose step: a playing animation (alone or fading into another) into
// one rotation and one translation per track in the two pose buffers, then
// into one render matrix per track and per model bone. Every index taken
// from a position is kept inside its table, whatever the rate.
#include <cmath>
#include <cstring>

#include "runtime/mem.h"
#include "world/bone.h"

namespace {

// Rotation of the track at p: false when p lies past every interval.
bool rotationAt(const BoneTrack* tr, uint32_t frames, float p, Quat* out) {
    // p is a fraction of the whole animation, so f * p is a frame number. With 40 frames and p =
    // 0.375 the target is frame 15; intervals of 10 and 20 frames put it in the second one, which
    // starts at frame 10.
    const float f = static_cast<float>(frames);
    const int64_t target = bone_FloatToInt(f * p);
    int64_t start = 0;
    for (int32_t k = 0; k < tr->intervalCount; ++k) {
        const int64_t length = tr->intervals[k];
        // An empty interval holds no frame (and would divide by zero).
        if (length > 0 && start + length > target) {
            // How far p lies into the interval, worked in fractions of the animation: (0.375 -
            // 10/40) / (20/40) = 0.25, a quarter of the way from key 1 to key 2. Key k + 1 exists
            // for the last interval too, since a track has one key more than it has intervals.
            const float u = (p - static_cast<float>(start) / f) / (static_cast<float>(length) / f);
            math_QuatSlerp(&tr->keys[k], &tr->keys[k + 1], u, out);
            return true;
        }
        start += length;
    }
    // Nothing was written to out; the callers then keep the rotation already in the pose buffer.
    return false;
}

// Translation of track t at p, between frames f and f + 1 (f at most F - 1).
RenderVec translationAt(const BoneData* d, int32_t t, float p) {
    // With 8 frames and p = 0.3125, x is 2.5: frame 2, and s = 0.5 towards frame 3.
    const float x = p * static_cast<float>(d->frames);
    int64_t f = bone_FloatToInt(x);
    float s = x - static_cast<float>(f);
    if (f < 0) {
        f = 0;
        s = 0.0f;
    } else if (f >= static_cast<int64_t>(d->frames)) {
        // The table has F + 1 frames, so f + 1 = F is still a row of it; s = 1 then gives exactly
        // that last row.
        f = static_cast<int64_t>(d->frames) - 1;
        s = 1.0f;
    }
    // Rows are frames and columns are tracks: with 4 tracks, track 1 of frame 2 is entry 9 and its
    // partner in frame 3 is entry 13.
    const RenderVec& a = d->translations[f * d->trackCount + t];
    const RenderVec& b = d->translations[(f + 1) * d->trackCount + t];
    return {(1.0f - s) * a.x + s * b.x, (1.0f - s) * a.y + s * b.y, (1.0f - s) * a.z + s * b.z};
}

// The number of tracks that both the data and the pose buffers hold; 0 without data or buffers,
// which turns the callers' loops into nothing.
int32_t poseTracks(const BoneData* d) {
    if (bone_Pose.rotations == nullptr || d == nullptr) return 0;
    return d->trackCount < bone_Pose.tracks ? d->trackCount : bone_Pose.tracks;
}

}  // namespace

int32_t bone_NoLoop(AnimObject*, float) { return 0; }

int32_t bone_InitPose(int32_t n, float stepsPerSecond, BoneLoopHandler loopHandler) {
    // A second call starts over: the old buffers go first, so a failure below leaves no pose
    // buffers at all, and posing then does nothing.
    bone_FreePose();
    if (n < 1) n = 1;
    // The cap also protects the fixed arrays of kBonePoseTracks matrices, which are filled by the
    // track count of these buffers.
    if (n > kBonePoseTracks) n = kBonePoseTracks;
    auto* rotations = static_cast<BonePoseSlot*>(
        mem_GetMemId(static_cast<uint32_t>(sizeof(BonePoseSlot) * static_cast<size_t>(n)), 16, 0, "bone ln: 177",
                     kBoneMemId));
    auto* positions = static_cast<RenderVec*>(
        mem_GetMemId(static_cast<uint32_t>(sizeof(RenderVec) * static_cast<size_t>(n)), 16, 0, "bone ln: 178",
                     kBoneMemId));
    if (rotations == nullptr || positions == nullptr) {
        // One of the two may have been granted; it is given back so that the buffers exist
        // together or not at all.
        if (rotations != nullptr) mem_FreeMem(rotations);
        if (positions != nullptr) mem_FreeMem(positions);
        return -1;
    }
    // Identity and zero are what a track shows until an animation writes it, because posing skips
    // whatever a file has no keys or translations for.
    for (int32_t i = 0; i < n; ++i) {
        rotations[i] = BonePoseSlot{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}};
        positions[i] = RenderVec{0, 0, 0};
    }
    bone_Pose.rotations = rotations;
    bone_Pose.positions = positions;
    bone_Pose.tracks = n;
    bone_Pose.stepsPerSecond = stepsPerSecond;
    bone_Pose.loopHandler = loopHandler != nullptr ? loopHandler : bone_NoLoop;
    return 0;
}

// The steps per second and the loop handler are kept; only the buffers and their count go. The
// nulls make a repeated call free nothing.
void bone_FreePose() {
    if (bone_Pose.rotations != nullptr) mem_FreeMem(bone_Pose.rotations);
    if (bone_Pose.positions != nullptr) mem_FreeMem(bone_Pose.positions);
    bone_Pose.rotations = nullptr;
    bone_Pose.positions = nullptr;
    bone_Pose.tracks = 0;
}

void bone_PoseSingle(const BoneData* data, float pos) {
    const int32_t n = poseTracks(data);
    for (int32_t t = 0; t < n; ++t) {
        Quat q;
        // A position past the track's intervals leaves the rotation of the last pose standing, and
        // data without translations leaves the positions likewise.
        if (rotationAt(&data->tracks[t], data->frames, pos, &q))
            math_QuatToMatrix3(&q, &bone_Pose.rotations[t].rotation);
        if (data->translations != nullptr) bone_Pose.positions[t] = translationAt(data, t, pos);
    }
}

void bone_PoseBlend(const AnimObject* object, const AnimPlay* target, float weight) {
    if (object == nullptr || target == nullptr) return;
    const BoneData* a = object->play.data;
    const BoneData* b = target->data;
    if (a == nullptr || b == nullptr) {
        // With one side missing the other is posed alone at its own position, and weight plays no
        // part. With both missing nothing is written.
        bone_PoseSingle(a != nullptr ? a : b, a != nullptr ? object->play.pos : target->pos);
        return;
    }
    // Tracks are paired by index, not by name, so only those both files have are mixed: 30 against
    // 20 gives 20, and buffer entries past that keep their last pose.
    int32_t n = poseTracks(a);
    if (poseTracks(b) < n) n = poseTracks(b);
    for (int32_t t = 0; t < n; ++t) {
        Quat qa, qb, q;
        const bool hasA = rotationAt(&a->tracks[t], a->frames, object->play.pos, &qa);
        const bool hasB = rotationAt(&b->tracks[t], b->frames, target->pos, &qb);
        // A side past its intervals leaves the other side's rotation alone.
        if (hasA && hasB) {
            math_QuatSlerp(&qa, &qb, weight, &q);
        } else if (hasA || hasB) {
            q = hasA ? qa : qb;
        }
        // When neither side has a rotation at its position q was never set, so the buffer is left
        // alone.
        if (hasA || hasB) math_QuatToMatrix3(&q, &bone_Pose.rotations[t].rotation);
        // A plain linear mix: at weight 0.25 an x of 4 in the current animation and 8 in the
        // target gives 5. A side without translations is not counted as zero; the other side's
        // value is then taken unweighted.
        if (a->translations != nullptr && b->translations != nullptr) {
            const RenderVec va = translationAt(a, t, object->play.pos);
            const RenderVec vb = translationAt(b, t, target->pos);
            bone_Pose.positions[t] = {(1.0f - weight) * va.x + weight * vb.x, (1.0f - weight) * va.y + weight * vb.y,
                                      (1.0f - weight) * va.z + weight * vb.z};
        } else if (a->translations != nullptr) {
            bone_Pose.positions[t] = translationAt(a, t, object->play.pos);
        } else if (b->translations != nullptr) {
            bone_Pose.positions[t] = translationAt(b, t, target->pos);
        }
    }
}

int32_t bone_ComputeMatrices(const AnimObject* object, RenderMatrix* out) {
    if (object == nullptr || out == nullptr || object->play.data == nullptr || bone_Pose.rotations == nullptr) return 0;
    // A target with data means a fade is running. The pose has to be written before the loop
    // below, which reads only the shared buffers.
    if (object->target.data != nullptr)
        bone_PoseBlend(object, &object->target, object->fadeWeight);
    else
        bone_PoseSingle(object->play.data, object->play.pos);
    // The rest rotations and the track count come from the skeleton, while the pose comes from the
    // playing data; the two are matched by track index.
    const BoneData* skeleton = object->skeleton != nullptr ? object->skeleton : object->play.data;
    const int32_t n = poseTracks(skeleton);
    // The skeleton's flag decides here, not that of the playing data: without it the moves are
    // zero even if the pose wrote positions.
    const bool moves = (skeleton->flags & kBoneHasTranslations) != 0;
    for (int32_t t = 0; t < n; ++t) {
        Matrix3 restT, c;
        // The transpose of a rotation is its inverse, so the product is the turn away from rest; a
        // pose equal to the rest rotation gives identity.
        math_Matrix3Transpose(&skeleton->tracks[t].rest, &restT);
        math_Matrix3Multiply(&restT, &bone_Pose.rotations[t].rotation, &c);
        RenderMatrix& m = out[t];
        for (int i = 0; i < 3; ++i) {
            // Written transposed, c.m[0][1] to m.m[1][0], with the translation in row 3. Code that
            // wants C back reads m.m[j][i].
            for (int j = 0; j < 3; ++j) m.m[i][j] = c.m[j][i];
            m.m[i][3] = 0.0f;
        }
        const RenderVec p = moves ? bone_Pose.positions[t] : RenderVec{0, 0, 0};
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        m.m[3][3] = 1.0f;
    }
    return n;
}

int32_t bone_ComputeRenderTurns(const AnimObject* object, RenderMatrix* out, int32_t count) {
    // Done before any test, so every early return still leaves count usable matrices.
    for (int32_t i = 0; i < count; ++i) math_MatIdentity(&out[i]);
    if (object == nullptr) return 0;
    // The bones are named by the skeleton's tracks here, whereas trackBones takes them from the
    // playing data.
    const BoneData* data = object->skeleton != nullptr ? object->skeleton : object->play.data;
    if (data == nullptr || data->tracks == nullptr) return 0;
    RenderMatrix tracks[kBonePoseTracks];
    int32_t posed = bone_ComputeMatrices(object, tracks);
    if (posed > data->trackCount) posed = data->trackCount;
    if (posed > kBonePoseTracks) posed = kBonePoseTracks;
    static constexpr float kS[3] = {1.0f, -1.0f, -1.0f};
    for (int32_t t = 0; t < posed; ++t) {
        const int32_t b = bone_TrackBone(&data->tracks[t]);
        // The bone number is 8 bits wide, so it can reach 255 and exceed a shorter list. When two
        // tracks name the same bone, the later one overwrites the earlier.
        if (b >= count) continue;
        const RenderMatrix& m = tracks[t];
        RenderMatrix& a = out[b];
        // m.m[j][i] undoes the transpose of bone_ComputeMatrices. The signs flip only the entries
        // joining axis 0 with axis 1 or 2: C[0][1] is negated, while C[1][2] is multiplied by -1
        // twice and stays.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) a.m[i][j] = kS[i] * kS[j] * m.m[j][i];
        a.m[3][0] = -m.m[3][0];
        a.m[3][1] = m.m[3][1];
        a.m[3][2] = m.m[3][2];
    }
    return posed;
}

namespace {

// The bone matrices from the tracks' (R = S C S with S = diag(1, -1, -1),
// the change to the render frame), the pose offsets beside them; bones no
// track drives stay identity. The number of tracks of the playing data.
int32_t trackBones(const AnimObject* object, RenderMatrix* out, RenderVec* offsets, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        math_MatIdentity(&out[j]);
        offsets[j] = RenderVec{0, 0, 0};
    }
    // The matrices are identity and the offsets zero by now, so the walk still places the bones at
    // rest.
    if (object == nullptr || object->play.data == nullptr) return 0;
    const BoneData* d = object->play.data;
    const int32_t n = bone_ComputeMatrices(object, bone_Pose.trackMatrices);
    static const float s[3] = {1.0f, -1.0f, -1.0f};
    // n counts the skeleton's tracks, which may outnumber those of the playing data whose bone
    // words are read below, so both bounds are needed.
    for (int32_t t = 0; t < n && t < d->trackCount; ++t) {
        const int32_t b = bone_TrackBone(&d->tracks[t]);
        if (b >= count) continue;
        const RenderMatrix& m = bone_Pose.trackMatrices[t];
        RenderMatrix& r = out[b];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = s[i] * m.m[j][i] * s[j];
        // The move is kept beside the matrix, not in its row 3, because placeBone adds it only
        // after the parent's turn and only for a bone that has a parent.
        offsets[b] = RenderVec{-m.m[3][0], m.m[3][1], m.m[3][2]};
    }
    return d->trackCount;
}

// A = translation(-own) x R_j; for a bone with a parent before it, A's
// translation gains R_p applied to its offset, plus its pose offset.
void placeBone(RenderMatrix* out, int32_t j, int32_t parent, const float own[3], const float offset[3],
               const RenderVec& poseOffset) {
    RenderMatrix t;
    // Moves the bone's pivot to the origin before the turn, so that the bone turns about its own
    // joint.
    math_MatTranslate(&t, -own[0], -own[1], -own[2]);
    RenderMatrix a = *math_MatMultiply(&t, &out[j]);
    if (parent >= 0) {
        // The parent's matrix must be finished already. With an identity parent, no turn and the
        // same offset for own and offset, the -own from above and the offset added here cancel,
        // and the bone stays where it was modelled.
        const RenderMatrix& p = out[parent];
        const float add[3] = {poseOffset.x, poseOffset.y, poseOffset.z};
        for (int c = 0; c < 3; ++c)
            a.m[3][c] += p.m[0][c] * offset[0] + p.m[1][c] * offset[1] + p.m[2][c] * offset[2] + p.m[3][c] + add[c];
    }
    out[j] = a;
}

// Bone indexes are 8-bit: no more bones than this are walked.
constexpr int32_t kBoneWalkMax = 256;

// The walk both lists share: the tracks' bones, then place(j, pose offset)
// for every bone in list order.
template <class Place>
int32_t walkBones(const AnimObject* object, RenderMatrix* out, int32_t count, Place place) {
    if (out == nullptr || count <= 0) return 0;
    RenderVec offsets[kBoneWalkMax];
    // Matrices of out past the 256th are not written.
    const int32_t walked = count < kBoneWalkMax ? count : kBoneWalkMax;
    const int32_t tracks = trackBones(object, out, offsets, walked);
    // All turns are in place before the first bone is placed, and list order finishes each parent
    // before its children.
    for (int32_t j = 0; j < walked; ++j) place(j, offsets[j]);
    return tracks;
}

}  // namespace

int32_t bone_BuildModelMatrices(const AnimObject* object, RenderMatrix* out, const BoneModelBone* bones,
                                int32_t count) {
    if (bones == nullptr) return 0;
    return walkBones(object, out, count, [&](int32_t j, const RenderVec& poseOffset) {
        const int32_t p = bones[j].parent;
        // A parent at or after j would still hold only its turn and not its place, so such a bone
        // is walked as a root.
        const bool hasParent = j > 0 && p >= 0 && p < j;
        placeBone(out, j, hasParent ? p : -1, bones[j].offset, bones[j].offset, poseOffset);
    });
}

int32_t bone_BuildNodeMatrices(const AnimObject* object, RenderMatrix* out, const BoneModelNode* nodes,
                               int32_t count) {
    if (nodes == nullptr) return 0;
    auto converted = [&](int32_t j, float c[3]) {
        // Turns the axes and scales 16.16 to floats: an offset of (65536, 131072, -32768) becomes
        // (-2, -0.5, 1). The negation is done in 64 bits because the lowest 32-bit value has no
        // positive counterpart.
        c[0] = static_cast<float>(-static_cast<int64_t>(nodes[j].offset[1])) / 65536.0f;
        c[1] = static_cast<float>(nodes[j].offset[2]) / 65536.0f;
        c[2] = static_cast<float>(nodes[j].offset[0]) / 65536.0f;
    };
    return walkBones(object, out, count, [&](int32_t j, const RenderVec& poseOffset) {
        int32_t p = nodes[j].parent;
        // A parent out of range or not before its node: a root naming itself.
        const bool named = (p >= 0 && p < j) || (j == 0 && p == 0);
        // Naming itself, the node uses its own offset as the parent offset, and the call below
        // passes it on as a root.
        if (!named) p = j;
        float own[3], parentOffset[3];
        converted(j, own);
        converted(p, parentOffset);
        // Unlike the bone list, which uses one offset for both, a node is pulled back by its
        // parent's offset and then placed by its own.
        placeBone(out, j, j > 0 && p != j ? p : -1, parentOffset, own, poseOffset);
    });
}

float bone_RateOf(const BoneData* data) {
    if (data == nullptr || data->frames == 0) return 0.0f;
    // 62 steps a second stand in until bone_InitPose has set a positive rate. At 62 steps, 31
    // frames per second and 50 frames give 0.01 a step, so a pass takes 100 steps.
    const float steps = bone_Pose.stepsPerSecond > 0.0f ? bone_Pose.stepsPerSecond : 62.0f;
    return static_cast<float>(data->fps) / steps / static_cast<float>(data->frames);
}

const BoneSample* bone_SampleAt(const BoneData* data, float pos) {
    if (data == nullptr || data->sampleCount <= 0 || data->samplePeriod == 0) return nullptr;
    // With 40 frames and 5 frames an entry, pos 0.5 is frame 20 and entry 4. The clamps below keep
    // positions outside 0 to 1, or a table shorter than the frames need, inside the samples.
    int64_t i = bone_FloatToInt(pos * static_cast<float>(data->frames) / static_cast<float>(data->samplePeriod));
    if (i < 0) i = 0;
    if (i >= data->sampleCount) i = data->sampleCount - 1;
    return &data->samples[i];
}
