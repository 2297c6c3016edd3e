// The segments' drawn matrices: node animation, the pivots' parent chain,
// visibility and the object matrix, worked in one static array.
#include "gfx/model_nodes.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "gfx/anim.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"

namespace {

// Process lifetime: the result array, overwritten by every computation.
RenderMatrix s_nodeMatrices[kModelMaxSegments];

// Applies a first and then b to a row vector. The result is copied out of the returned pointer at
// once, so products can be nested.
RenderMatrix product(const RenderMatrix& a, const RenderMatrix& b) { return *math_MatMultiply(&a, &b); }

// Evaluates a copy, so the record bytes need no particular alignment.
float evalValue(const uint8_t* record) {
    AnimValue v;
    std::memcpy(&v, record, sizeof v);
    return anim_EvalValue(&v);
}

RenderVec pivotOf(const ModelRModel* rm, int32_t segment) {
    const uint8_t* p = rm->segments[segment].bytes + kSegPivot;
    return {gpm_ReadFloat(p), gpm_ReadFloat(p + 4), gpm_ReadFloat(p + 8)};
}

// p x M, a point (with M's translation).
RenderVec pointTimes(const RenderVec& p, const RenderMatrix& m) {
    const auto& r = m.m;
    return {p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0],
            p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1],
            p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2]};
}

// The scale the record's values give, 1.0 where none is set.
void nodeScale(const uint8_t* n, uint32_t flags, float s[3]) {
    // Scales of 1.0 are the fallback for each axis whose value is unset, which a first byte of 0
    // marks.
    s[0] = s[1] = s[2] = 1.0f;
    if (!(flags & kNodeAnimated)) return;
    // An evaluated 65536 means 1.0, so 32768 gives a scale of 0.5.
    constexpr float kUnit = 1.0f / 65536.0f;
    // A uniform flag whose value is unset falls through to the per-axis scales, if those are
    // flagged.
    if ((flags & kNodeUniformScale) && n[kNodeScaleX] != 0) {
        s[0] = s[1] = s[2] = evalValue(n + kNodeScaleX) * kUnit;
    } else if (flags & kNodeAxisScale) {
        const uint32_t at[3] = {kNodeScaleX, kNodeScaleY, kNodeScaleZ};
        for (int k = 0; k < 3; ++k)
            if (n[at[k]] != 0) s[k] = evalValue(n + at[k]) * kUnit;
    }
}

// Translate by -P, then scale.
RenderMatrix scaleAbout(const RenderVec& p, const float s[3]) {
    RenderMatrix m;
    math_MatIdentity(&m);
    m.m[0][0] = s[0], m.m[1][1] = s[1], m.m[2][2] = s[2];
    // The pivot ends up at the origin: with p.x = 2 and s[0] = 3, x = 2 gives 3 * 2 - 6 = 0, and x
    // = 3 gives 3.
    m.m[3][0] = -s[0] * p.x, m.m[3][1] = -s[1] * p.y, m.m[3][2] = -s[2] * p.z;
    return m;
}

using Rotate = void (*)(RenderMatrix*, float);

// The spin and driven cases' rotations, inside the node's frame.
RenderMatrix rotated(const ModelRModel* rm, const uint8_t* n, uint32_t flags, RenderMatrix m) {
    // Builds m x frame x turns x inverse frame, so the turns happen about the frame's axes and the
    // part then returns to its own space. Without a usable frame the turns are about the model's
    // axes.
    RenderMatrix frame, inverse;
    bool framed = false;
    const uint32_t index = gpm_ReadU32(n + kNodeFrame);
    if (index != 0 && rm->matrices != nullptr) {
        std::memcpy(&frame, rm->matrices + int64_t{index} * kModelMatrixSize, sizeof frame);
        inverse = *math_MatInverse(&frame);
        // A frame that cannot be inverted counts as none.
        framed = std::isfinite(inverse.m[0][0] + inverse.m[1][1] + inverse.m[2][2] + inverse.m[3][0] +
                               inverse.m[3][1] + inverse.m[3][2]);
    }
    if (framed) m = product(m, frame);
    RenderMatrix r;
    // Each turn is multiplied on the right, so the turns act in the order of the calls.
    auto turn = [&](Rotate rotate, float angle) {
        rotate(&r, angle);
        m = product(m, r);
    };
    if (flags & kNodeSpin) {
        // The radians a rate of 1 has turned by now. A rate of 0.25 at drawTime 2000 gives 0.25 *
        // 4 pi = pi, half a turn.
        const double ts = static_cast<double>(model_Words.drawTime) * 2.0 * std::numbers::pi / 1000.0;
        const float z = gpm_ReadFloat(n + kNodeSpinZ), x = gpm_ReadFloat(n + kNodeSpinX),
                    y = gpm_ReadFloat(n + kNodeSpinY);
        // The rate times the time wraps at whole turns first, so late draw times keep their precision.
        auto angle = [&](float rate) {
            return static_cast<float>(std::fmod(static_cast<double>(rate) * ts, 2.0 * std::numbers::pi));
        };
        if (z != 0.0f) turn(math_MatRotateZ, angle(z));
        if (x != 0.0f) turn(math_MatRotateX, angle(x));
        if (y != 0.0f) turn(math_MatRotateY, angle(y));
    } else {
        // A full turn is 4194304 evaluated units, 256 times the 16384 of the stored angles;
        // 1048576 is a quarter turn.
        constexpr float kAngle = static_cast<float>(2.0 * std::numbers::pi / 4194304.0);
        struct Axis {
            uint32_t at;
            Rotate rotate;
        };
        static constexpr Axis kYXZ[3] = {{kNodeRotY, math_MatRotateY}, {kNodeRotX, math_MatRotateX},
                                         {kNodeRotZ, math_MatRotateZ}};
        static constexpr Axis kZXY[3] = {{kNodeRotZ, math_MatRotateZ}, {kNodeRotX, math_MatRotateX},
                                         {kNodeRotY, math_MatRotateY}};
        for (const Axis& a : (flags & kNodeDrivenZXY) ? kZXY : kYXZ)
            if (n[a.at] != 0) turn(a.rotate, evalValue(n + a.at) * kAngle);
    }
    if (framed) m = product(m, inverse);
    return m;
}

// Faces the camera: the camera-to-world rotation placed so the pivot lands
// where the input matrix puts it; upright keeps the vertical axis.
RenderMatrix facing(const RenderVec& p, const RenderMatrix& input, const float s[3], bool upright) {
    RenderMatrix c = gsys_Camera.camera;
    const RenderVec q = pointTimes(p, input);
    // The upright case leaves the scale out here because its rows are not scaled below either.
    const RenderVec sp = upright ? p : RenderVec{s[0] * p.x, s[1] * p.y, s[2] * p.z};
    const auto& r = c.m;
    const float t[3] = {q.x - (sp.x * r[0][0] + sp.y * r[1][0] + sp.z * r[2][0]),
                        q.y - (sp.x * r[0][1] + sp.y * r[1][1] + sp.z * r[2][1]),
                        q.z - (sp.x * r[0][2] + sp.y * r[1][2] + sp.z * r[2][2])};
    for (int k = 0; k < 3; ++k) c.m[3][k] = t[k];
    if (upright) {
        const float m0 = c.m[0][0], m2 = c.m[0][2];
        c.m[1][0] = 0.0f, c.m[1][1] = 1.0f, c.m[1][2] = 0.0f;
        // Row 2 is row 0's horizontal part turned by a quarter, so the two are perpendicular: m0 *
        // -m2 + m2 * m0 = 0.
        c.m[2][0] = -m2, c.m[2][1] = 0.0f, c.m[2][2] = m0;
    } else {
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k) c.m[row][k] *= s[row];
    }
    for (int row = 0; row < 4; ++row) c.m[row][3] = row == 3 ? 1.0f : 0.0f;
    return c;
}

// Moves the pivot to the origin, applies scale, turns and input matrix, then adds the place the
// parent carries the pivot to. Records below i must already be computed in this call, because the
// parent's result is read from s_nodeMatrices.
RenderMatrix nodeMatrix(const ModelRModel* rm, const RenderMatrix* inputs, int32_t i) {
    const uint8_t* n = rm->nodeRecords + int64_t{i} * kModelNodeRecordSize;
    const uint32_t flags = gpm_ReadU32(n + kNodeFlags);
    const int32_t g = n[kNodeSegment];
    const RenderVec p = pivotOf(rm, g);
    const RenderMatrix& input = inputs[g];
    float s[3];
    nodeScale(n, flags, s);
    const bool animated = (flags & kNodeAnimated) != 0;
    // Spin and driven flags win over facing, and full facing wins over upright when both are set.
    // This return skips the parent step, so a camera-facing node is not carried along.
    if (animated && !(flags & (kNodeSpin | kNodeDriven)) && (flags & (kNodeFacesCamera | kNodeUpright)))
        return facing(p, input, s, !(flags & kNodeFacesCamera));
    RenderMatrix m;
    if (!animated) {
        math_MatTranslate(&m, -p.x, -p.y, -p.z);
        m = product(m, input);
    } else if (flags & (kNodeSpin | kNodeDriven)) {
        m = product(rotated(rm, n, flags, scaleAbout(p, s)), input);
    } else {
        m = product(scaleAbout(p, s), input);
    }
    // A root's pivot stays where the model has it.
    const int32_t parent = n[kNodeParent];
    // With an identity input, a pivot at (0, 1, 0) and a parent that shifts x by 2, row 3 goes
    // from (0, -1, 0) to (2, 0, 0). pointTimes does not read column 3, so a hidden parent still
    // carries its children.
    const RenderVec carried = parent < i ? pointTimes(p, s_nodeMatrices[parent]) : p;
    m.m[3][0] += carried.x;
    m.m[3][1] += carried.y;
    m.m[3][2] += carried.z;
    return m;
}

// The object matrix over every shown segment; a hidden one only keeps its
// hiding.
void applyObject(const RenderMatrix* inputs, int32_t count, const RenderMatrix& object, RenderMatrix* out) {
    for (int32_t i = 0; i < count; ++i) {
        if (inputs[i].m[3][3] != 0.0f)
            out[i] = product(out[i], object);
        else
            out[i].m[3][3] = 0.0f;
    }
}

}  // namespace

const RenderMatrix* model_ComputeNodeMatrices(const ModelRModel* rmodel, const RenderMatrix* inputs,
                                              const RenderMatrix* object) {
    const int32_t count = rmodel->segmentCount < kModelMaxSegments ? rmodel->segmentCount : kModelMaxSegments;
    RenderMatrix* out = s_nodeMatrices;
    if (rmodel->nodeRecords == nullptr) {
        // Nothing to apply: the caller gets its own array back and the shared one is left
        // untouched.
        if (object == nullptr) return inputs;
        for (int32_t i = 0; i < count; ++i)
            if (inputs[i].m[3][3] != 0.0f) out[i] = inputs[i];
        // A hidden segment was not copied above, so its entry holds older values and just its
        // element 15, set to 0.0 here, counts.
        applyObject(inputs, count, *object, out);
        return out;
    }
    // Ascending order matters, since a node reads the finished matrix of a parent with a lower
    // index.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t g = rmodel->nodeRecords[int64_t{i} * kModelNodeRecordSize + kNodeSegment];
        out[i] = nodeMatrix(rmodel, inputs, i);
        // Set last, because the matrix work leaves its own value in element 15; facing, for one,
        // writes 1.0 there.
        out[i].m[3][3] = inputs[g].m[3][3];
    }
    // Applied after the whole loop. Done inside it, a child would take the object matrix once
    // through its parent's carried pivot and again by itself.
    if (object != nullptr) applyObject(inputs, count, *object, out);
    return out;
}

// After a call that returned its inputs, this still holds the result of an earlier one.
RenderMatrix* model_GetNodeMatrices() { return s_nodeMatrices; }
