// Speed of the per-vertex and per-object routines: point transforms by a general matrix and by the
// quarter-turn shortcut, vertex transforms, matrix products and building.
#include "Engine/Maths/transform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Quillomere::Bench
{
namespace
{

// The seed is fixed, so each call returns the same 1024 points and the benchmarks that use it time
// equal input. The generator steps in unsigned arithmetic, which wraps without undefined
// behaviour.
std::vector<Point3> SamplePoints()
{
    std::vector<Point3> points(1024);
    uint32_t seed = 12345;
    for (Point3& p : points)
    {
        seed = seed * 1103515245u + 12345u;
        // The shifts give each axis its own range: x spans all 32 bits, y keeps 28 signed bits and
        // z 24.
        p.x = static_cast<int32_t>(seed);
        seed = seed * 1103515245u + 12345u;
        p.y = static_cast<int32_t>(seed) >> 4;
        seed = seed * 1103515245u + 12345u;
        p.z = static_cast<int32_t>(seed) >> 8;
    }
    return points;
}

// The matrix and the points are made before the timed loop, so only TransformPoint is measured.
// The points are turned in place: each pass starts from the results of the last one, not from the
// samples.
void TransformPoints(benchmark::State& state, BinaryAngle a, BinaryAngle b, BinaryAngle c, bool bForceGeneral)
{
    Matrix3 m;
    RightAngleCode code = MatFromAnglesInv(a, b, c, m);
    // Only the code is replaced and m stays the same, so the two quarter-turn benchmarks differ in
    // nothing but the path TransformPoint is told to take.
    if (bForceGeneral)
        code = kGeneralMatrix;
    std::vector<Point3> points = SamplePoints();
    for (auto _ : state)
    {
        for (Point3& p : points)
            TransformPoint(p, m, code);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // written points as read; without both it could drop the inner loop.
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}

void BM_TransformPointGeneral(benchmark::State& state)
{
    // These angles have low bits set below a quarter turn, so MatFromAnglesInv already returns
    // kGeneralMatrix and nothing needs forcing.
    TransformPoints(state, 0x1234, 0x2345, 0x3456, false);
}
BENCHMARK(BM_TransformPointGeneral);

void BM_TransformPointQuarterTurnsByMatrix(benchmark::State& state)
{
    TransformPoints(state, 0x4000, 0x4000, 0, true);
}
BENCHMARK(BM_TransformPointQuarterTurnsByMatrix);

void BM_TransformPointQuarterTurnsByCode(benchmark::State& state)
{
    // One quarter turn of a and one of b give the code 0x10 | 0x04 | 0x40 = 0x54, which is passed
    // on here.
    TransformPoints(state, 0x4000, 0x4000, 0, false);
}
BENCHMARK(BM_TransformPointQuarterTurnsByCode);

void BM_TransformShortPoint(benchmark::State& state)
{
    Matrix3 m;
    MatFromAngles(0x1234, 0x2345, 0x3456, m);
    std::vector<TransformedVertex> vertices(1024);
    // k itself climbs to 31744 and stays within 16 bits, while the multiples by 3 and 7 wrap in
    // their casts and so spread over the whole range.
    int16_t k = 0;
    for (TransformedVertex& v : vertices)
    {
        v.x = k;
        v.y = static_cast<int16_t>(-k * 3);
        v.z = static_cast<int16_t>(k * 7);
        k = static_cast<int16_t>(k + 31);
    }
    for (auto _ : state)
    {
        for (TransformedVertex& v : vertices)
            TransformShortPoint(v, m, kGeneralMatrix);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
}
BENCHMARK(BM_TransformShortPoint);

void BM_MatMul3(benchmark::State& state)
{
    Matrix3 a, b;
    MatFromAngles(0x1234, 0x2345, 0x3456, a);
    MatFromAnglesInv(0x0F00, 0xE000, 0x0123, b);
    for (auto _ : state)
    {
        Matrix3 out;
        MatMul3(a, b, out);
        benchmark::DoNotOptimize(out);
        // Feeding one result element back into the input makes each product depend on the one
        // before, so the call can't be moved out of the loop.
        a.m[0] = out.m[4];
    }
}
BENCHMARK(BM_MatMul3);

void BM_MatFromAnglesInv(benchmark::State& state)
{
    BinaryAngle a = 0x1234;
    for (auto _ : state)
    {
        Matrix3 out;
        benchmark::DoNotOptimize(MatFromAnglesInv(a, 0x2345, 0x3456, out));
        benchmark::DoNotOptimize(out);
        // A step of 8 units reaches the next sine table entry each time. The other two angles are
        // no quarter turns, so the returned code stays kGeneralMatrix.
        a = static_cast<BinaryAngle>(a + 8);
    }
}
BENCHMARK(BM_MatFromAnglesInv);

} // namespace
} // namespace Quillomere::Bench
