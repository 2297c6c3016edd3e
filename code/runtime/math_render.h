// Float render-frame math: conversions from the fixed world, 4x4 render
// matrices in row-vector form, quaternions and 3x3 rotations.
//
// Render (x, y, z) = (-world y, world z, world x) / 65536.
#pragma once

#include "runtime/math_fixed.h"

struct RenderVec {
    float x, y, z;
};

// A point p = (x, y, z, 1) maps to p * R; m[r][c]; translation in row 3.
struct RenderMatrix {
    float m[4][4];
};

struct Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Row by row, row-vector form like RenderMatrix.
struct Matrix3 {
    float m[3][3];
};

void math_FixVecToRender(RenderVec* out, const FixVec* v);
void math_RenderVecToFix(FixVec* out, const RenderVec* r);
void math_FixMatrixToRender(RenderMatrix* out, const FixMatrix* m);
void math_RenderMatrixToFix(FixMatrix* out, const RenderMatrix* r);

void math_MatIdentity(RenderMatrix* r);
void math_MatTranslate(RenderMatrix* r, float x, float y, float z);
void math_MatRotateX(RenderMatrix* r, float angle);
void math_MatRotateY(RenderMatrix* r, float angle);
void math_MatRotateZ(RenderMatrix* r, float angle);
void math_MatAxisRotationFix(RenderMatrix* r, int32_t axis, int32_t cosine, int32_t sine);

// Each of these four returns its own static result, overwritten by its next
// call; the builders below also go through math_MatMultiply's.
const RenderMatrix* math_MatMultiply(const RenderMatrix* a, const RenderMatrix* b);
const RenderMatrix* math_MatInverse(const RenderMatrix* m);
const RenderMatrix* math_MatReflect(const RenderVec* point, const RenderVec* normal);
const RenderMatrix* math_MatFromDirection(const RenderVec* direction);
// The four results back to their values at program start (zero).
void math_ResetRender();

const RenderMatrix* math_RenderMatrixFromAngles(RenderMatrix* out, const FixPose* pose);
void math_RenderMatrixFromAngles2(RenderMatrix* out, const FixPose* pose, uint32_t scale);
void math_RenderMatrixRotateAbout(RenderMatrix* out, const FixPose* pose);

void math_TransformToFix(const RenderMatrix* r, const int32_t v[3], int32_t out[3]);
void math_MatTransformVec4(const RenderMatrix* r, const RenderVec* v, float out[4]);
void math_MatGetRow1(const RenderMatrix* r, RenderVec* out);
void math_MatGetRow2(const RenderMatrix* r, RenderVec* out);
void math_MatGetTranslation(const RenderMatrix* r, RenderVec* out);
void math_VecCopy(const RenderVec* source, RenderVec* destination);

void math_QuatToMatrix3(const Quat* q, Matrix3* out);
void math_Matrix3ToQuat(const Matrix3* m, Quat* out);
void math_QuatSlerp(const Quat* q0, const Quat* q1, float t, Quat* out);
void math_Matrix3Multiply(const Matrix3* a, const Matrix3* b, Matrix3* out);
void math_Matrix3Transpose(const Matrix3* m, Matrix3* out);
void math_Matrix3ToRender(const Matrix3* m, RenderMatrix* out);
void math_Matrix3FromEuler(Matrix3* out, float a1, float a2, float a3);
void math_Matrix3ToEuler(const Matrix3* m, float* a1, float* a2, float* a3);
