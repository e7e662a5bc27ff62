// Costs of the math library's hot operations against the same operations written as plain loops
// over float arrays, to show whether the library's form (member functions, shared vector code,
// tolerance rules) costs anything. Each pair runs one kernel over the same 1024 elements, both
// kernels called through non-inlined functions with unaliased pointers, so that neither side gets
// aliasing knowledge the other lacks. The program ends with the ratio library / plain per pair
// (run it with --benchmark_repetitions=5 or more on a busy machine: the best run counts).

#include "engine/math/tFrustum.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Math;

// Sizes the input arrays, the kernels' loops and the item counts together. The kernels index up to
// it without a bounds check, so an input or output array holding fewer elements would be overrun.
constexpr int cCount = 1024;

#define BENCH_KERNEL __attribute__((noinline)) void

// The same random inputs in the library's types and as float arrays.
struct tData
{
    // Parallel arrays: element i of the A array is combined with element i of the B array, and for
    // quaternions with fraction i as well.
    std::vector<tMat3f> mMatricesA, mMatricesB;
    std::vector<tVec3f> mVectors;
    std::vector<tQuatf> mQuatsA, mQuatsB;
    std::vector<f32> mFractions;
    std::vector<tAabbf> mBoxes;
    tFrustumf mFrustum;

    tData()
    {
        // The fixed seed makes repeated runs of one build measure the same inputs. The draws below
        // share this one sequence, so adding or removing one shifts the values that follow it.
        tRandom random(2024);
        auto value = [&] { return random.fFloat(-4.f, 4.f); };
        auto matrix = [&]
        {
            return tMat3f(value(), value(), value(), value(), value(), value(), value(), value(), value(),
                          value(), value(), value());
        };
        for (int i = 0; i < cCount; ++i)
        {
            mMatricesA.push_back(matrix());
            mMatricesB.push_back(matrix());
            mVectors.push_back(tVec3f(value(), value(), value()));
            // The slerp kernels need unit quaternions, because they take the dot product of a pair
            // as the cosine of the angle between them.
            mQuatsA.push_back(tQuatf(value(), value(), value(), value()).fNormalize());
            mQuatsB.push_back(tQuatf(value(), value(), value(), value()).fNormalize());
            mFractions.push_back(random.fFloatZeroToOne());
            // Centers spread over -16 to 16 on each axis, while most planes of the view volume
            // stand 8 from the origin, so the boxes fall on both sides of them.
            const tVec3f center(value() * 4.f, value() * 4.f, value() * 4.f);
            const tVec3f half(random.fFloat(0.1f, 2.f));
            mBoxes.push_back(tAabbf(center - half, center + half));
        }
        // A box-shaped view volume around the origin with one slanted plane: about half the boxes
        // are rejected, at different planes.
        const f32 planes[6][4] = {{1.f, 0.f, 0.f, -8.f},  {-1.f, 0.f, 0.f, -8.f},  {0.f, 1.f, 0.f, -8.f},
                                  {0.f, -1.f, 0.f, -8.f}, {0.6f, 0.f, 0.8f, -6.f}, {0.f, 0.f, -1.f, -10.f}};
        // A plane holds a normal and an offset, and a point is inside when normal · point + offset
        // is at most 0. The first one, 1, 0, 0, -8, keeps x up to 8; the last keeps z from -10
        // upward. The slanted normal 0.6, 0, 0.8 has length 1 like the others.
        for (int i = 0; i < 6; ++i)
            mFrustum.mPlanes[i] = tPlanef(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    }
};

const tData& fData()
{
    static const tData data;
    return data;
}

// Copies the elements' bytes into a float array, so the plain kernels read the same values in the
// same order as the library ones. This holds only for a T that is trivially copyable and made of
// f32 members without padding, since the plain kernels step by fixed strides: 12 floats per
// matrix, 3 per vector, 4 per quaternion, 6 per box.
template <class T>
std::vector<f32> fFloats(const std::vector<T>& items)
{
    std::vector<f32> floats(items.size() * sizeof(T) / sizeof(f32));
    std::memcpy(floats.data(), items.data(), floats.size() * sizeof(f32));
    return floats;
}

// Kernels -----------------------------------------------------------------------------------------

BENCH_KERNEL fMultiplyLibrary(const tMat3f* __restrict a, const tMat3f* __restrict b, tMat3f* __restrict out)
{
    for (int i = 0; i < cCount; ++i)
        out[i] = a[i] * b[i];
}

// Multiplies 3 x 4 matrices stored row by row, with the translation in the fourth column and a
// bottom row of 0, 0, 0, 1 that is implied rather than stored.
BENCH_KERNEL fMultiplyPlain(const f32* __restrict a, const f32* __restrict b, f32* __restrict out)
{
    for (int n = 0; n < cCount; ++n)
    {
        const f32* x = a + n * 12;
        const f32* y = b + n * 12;
        f32* r = out + n * 12;
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 4; ++j)
                r[i * 4 + j] = x[i * 4] * y[j] + x[i * 4 + 1] * y[4 + j] + x[i * 4 + 2] * y[8 + j];
            // The implied bottom row of y has its 1 in this column, so x's own translation is
            // added once. It has to follow the loop, which assigns this entry. With an identity
            // rotation in x, a translation of 2 in x and 5 in y gives 1 * 5 + 2 = 7.
            r[i * 4 + 3] += x[i * 4 + 3];
        }
    }
}

BENCH_KERNEL fNormalizeLibrary(const tVec3f* __restrict in, tVec3f* __restrict out)
{
    for (int i = 0; i < cCount; ++i)
    {
        // The library normalizes in place, so the vector is copied first. Normalizing the input
        // itself would leave unit vectors for the following iterations to measure.
        out[i] = in[i];
        out[i].fNormalizeSafe();
    }
}

BENCH_KERNEL fNormalizePlain(const f32* __restrict in, f32* __restrict out)
{
    for (int n = 0; n < cCount; ++n)
    {
        const f32* v = in + n * 3;
        f32* r = out + n * 3;
        const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A vector this short is passed through unchanged, which avoids dividing by zero. A square
        // root is not negative, so the upper bound is what decides. The vector 3, 0, 4 has length
        // 5 and becomes 0.6, 0, 0.8.
        const bool nearZero = length >= -1e-6f && length <= 1e-6f;
        for (int i = 0; i < 3; ++i)
            r[i] = nearZero ? v[i] : v[i] / length;
    }
}

BENCH_KERNEL fSlerpLibrary(const tQuatf* __restrict a, const tQuatf* __restrict b,
                           const f32* __restrict fractions, tQuatf* __restrict out)
{
    for (int i = 0; i < cCount; ++i)
        out[i] = tQuatf::fSlerp(a[i], b[i], fractions[i]);
}

BENCH_KERNEL fSlerpPlain(const f32* __restrict a, const f32* __restrict b, const f32* __restrict fractions,
                         f32* __restrict out)
{
    for (int n = 0; n < cCount; ++n)
    {
        const f32* p = a + n * 4;
        // A local copy, because the sign may be flipped below while the input must stay as it is
        // for the next iteration.
        f32 q[4] = {b[n * 4], b[n * 4 + 1], b[n * 4 + 2], b[n * 4 + 3]};
        f32* r = out + n * 4;
        const f32 t = fractions[n];
        f32 c = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3];
        // q and -q stand for the same rotation. Flipping q when the cosine is negative makes the
        // blend take the shorter of the two arcs and leaves c at zero or above.
        if (c < 0.f)
        {
            for (f32& x : q)
                x = -x;
            c = -c;
        }
        // Close to a cosine of 1 the sine of the angle nears zero and the division by it loses
        // precision, so pairs closer than about 0.14 radians are blended linearly instead.
        if (c < 0.99f)
        {
            c = c > 1.f ? 1.f : (c < -1.f ? -1.f : c);
            const f32 theta = static_cast<f32>(std::acos(static_cast<f64>(c)));
            const f32 s = static_cast<f32>(std::sin(static_cast<f64>(theta)));
            // The weights move from p to q along the arc. At t = 0, wa equals s and wb is 0, which
            // gives p exactly or nearly so; for quaternions at a right angle and t = 0.5 both are
            // about 0.707 and s is 1.
            const f32 wa = static_cast<f32>(std::sin(static_cast<f64>((1.f - t) * theta)));
            const f32 wb = static_cast<f32>(std::sin(static_cast<f64>(theta * t)));
            for (int i = 0; i < 4; ++i)
                r[i] = (p[i] * wa + q[i] * wb) / s;
        }
        else
        {
            // A straight blend cuts across the arc and comes out slightly short, so its squared
            // length is summed for rescaling. Halfway between unit quaternions with a cosine of
            // 0.99 the length is about 0.9975.
            f32 sum = 0.f;
            for (int i = 0; i < 4; ++i)
            {
                r[i] = p[i] + (q[i] - p[i]) * t;
                sum += r[i] * r[i];
            }
            const f32 length = static_cast<f32>(std::sqrt(static_cast<f64>(sum)));
            // A length near zero yields the identity quaternion, with the real part last, in place
            // of a division by zero.
            for (int i = 0; i < 4; ++i)
                r[i] = (length >= -1e-6f && length <= 1e-6f) ? (i == 3 ? 1.f : 0.f) : r[i] / length;
        }
    }
}

BENCH_KERNEL fBoxFrustumLibrary(const tFrustumf& frustum, const tAabbf* __restrict boxes,
                                u8* __restrict visible)
{
    for (int i = 0; i < cCount; ++i)
        visible[i] = frustum.fIntersects(boxes[i]);
}

BENCH_KERNEL fBoxFrustumPlain(const f32 (&planes)[6][4], const f32* __restrict boxes, u8* __restrict visible)
{
    for (int n = 0; n < cCount; ++n)
    {
        const f32* lo = boxes + n * 6;
        const f32* hi = lo + 3;
        bool inside = true;
        // Stops at the first plane that rejects the box, so the cost of a box depends on which
        // plane that is.
        for (int p = 0; p < 6 && inside; ++p)
        {
            const f32* plane = planes[p];
            f32 d = 0.f;
            // Picks the corner lying furthest to the inner side of the plane: the low bound where
            // the normal's component is zero or positive, the high bound where it is negative.
            for (int i = 0; i < 3; ++i)
                d += plane[i] * (plane[i] >= 0.f ? lo[i] : hi[i]);
            // If even that corner is beyond the plane, the whole box is. For the plane x = 8, a
            // box from 7 to 9 gives 7 - 8 = -1 and stays, one from 9 to 11 gives 1 and is
            // rejected. Touching counts as inside, and a box near an edge of the volume can pass
            // although it lies outside, since planes are tested one at a time.
            inside = d + plane[3] <= 0.f;
        }
        visible[n] = inside;
    }
}

// Benchmarks --------------------------------------------------------------------------------------

template <class F>
void fRun(benchmark::State& state, F kernel)
{
    for (auto _ : state)
    {
        kernel();
        // Makes the compiler treat memory as read and changed here, so the results have to be
        // written on each iteration although nothing reads them.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * cCount);
}

void fMatrixMultiply_Library(benchmark::State& state)
{
    std::vector<tMat3f> out(cCount);
    fRun(state, [&] { fMultiplyLibrary(fData().mMatricesA.data(), fData().mMatricesB.data(), out.data()); });
}
void fMatrixMultiply_Plain(benchmark::State& state)
{
    // The conversion to floats and the output allocation come before the timed loop, so that the
    // loop measures the kernel alone.
    const std::vector<f32> a = fFloats(fData().mMatricesA), b = fFloats(fData().mMatricesB);
    std::vector<f32> out(a.size());
    fRun(state, [&] { fMultiplyPlain(a.data(), b.data(), out.data()); });
}
void fNormalize_Library(benchmark::State& state)
{
    std::vector<tVec3f> out(cCount);
    fRun(state, [&] { fNormalizeLibrary(fData().mVectors.data(), out.data()); });
}
void fNormalize_Plain(benchmark::State& state)
{
    const std::vector<f32> in = fFloats(fData().mVectors);
    std::vector<f32> out(in.size());
    fRun(state, [&] { fNormalizePlain(in.data(), out.data()); });
}
void fSlerp_Library(benchmark::State& state)
{
    std::vector<tQuatf> out(cCount);
    fRun(state,
         [&] {
             fSlerpLibrary(fData().mQuatsA.data(), fData().mQuatsB.data(), fData().mFractions.data(),
                           out.data());
         });
}
void fSlerp_Plain(benchmark::State& state)
{
    const std::vector<f32> a = fFloats(fData().mQuatsA), b = fFloats(fData().mQuatsB);
    std::vector<f32> out(a.size());
    fRun(state, [&] { fSlerpPlain(a.data(), b.data(), fData().mFractions.data(), out.data()); });
}
void fBoxFrustum_Library(benchmark::State& state)
{
    std::vector<u8> visible(cCount);
    fRun(state, [&] { fBoxFrustumLibrary(fData().mFrustum, fData().mBoxes.data(), visible.data()); });
}
void fBoxFrustum_Plain(benchmark::State& state)
{
    const std::vector<f32> boxes = fFloats(fData().mBoxes);
    f32 planes[6][4];
    // Relies on mPlanes being six consecutive planes of four floats, normal first and offset last,
    // which is the order the plain kernel reads.
    std::memcpy(planes, fData().mFrustum.mPlanes, sizeof(planes));
    std::vector<u8> visible(cCount);
    fRun(state, [&] { fBoxFrustumPlain(planes, boxes.data(), visible.data()); });
}

// The registered function names are also keys: main finds a pair by adding _Library and _Plain to
// a common stem, so renaming a function means changing the stem there too.
BENCHMARK(fMatrixMultiply_Library);
BENCHMARK(fMatrixMultiply_Plain);
BENCHMARK(fNormalize_Library);
BENCHMARK(fNormalize_Plain);
BENCHMARK(fSlerp_Library);
BENCHMARK(fSlerp_Plain);
BENCHMARK(fBoxFrustum_Library);
BENCHMARK(fBoxFrustum_Plain);

// The console output, keeping each benchmark's best time per iteration over its repetitions
// (the least disturbed by other work on the machine) for the ratios.
class tRatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, f64> mTimes;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // With repetitions the library also reports aggregates such as mean and median. They
            // are not measurements of their own and must not compete for the best time.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name;
            const f64 time = run.GetAdjustedCPUTime();
            const auto found = mTimes.find(name);
            if (found == mTimes.end() || time < found->second)
                mTimes[name] = time;
        }
        // The base class does the printing, so without this call the usual table would be missing.
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    tRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nlibrary / plain loops (1.00 = no cost):\n");
    for (const char* name : {"fMatrixMultiply", "fNormalize", "fSlerp", "fBoxFrustum"})
    {
        const auto library = reporter.mTimes.find(std::string(name) + "_Library");
        const auto plain = reporter.mTimes.find(std::string(name) + "_Plain");
        // A benchmark left out by a filter has no entry, and its pair is then skipped. The name is
        // printed without its leading f; times of 110 and 100 print as 1.10.
        if (library != reporter.mTimes.end() && plain != reporter.mTimes.end() && plain->second > 0.0)
            std::printf("  %-16s %.2f\n", name + 1, library->second / plain->second);
    }
    benchmark::Shutdown();
    return 0;
}
