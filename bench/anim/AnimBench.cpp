// The first step of 500 animated skeletons of 60 bones, each playing a full looping animation
// of every bone with a partial one over half of them at half weight: through the skeletons'
// track stacks on the run-list workers (one per processor, and four), on one thread, and as the
// same sampling, blending and matrix work written as a plain loop on the calling thread. Times
// are wall-clock; the program ends with each over the plain loop (below 1.00: cheaper than the
// plain loop). Run it with --benchmark_repetitions=5 or more on a busy machine: the best run
// counts.

#include "animc/AnimCompiler.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include "support/BenchSupport.hpp"
#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using lip::tKeyFrameAnimation;

constexpr u32 cSkeletonCount = 500;
constexpr u32 cBoneCount = 60;
// Passed to both run-list calls and used to advance the plain loop's clock, so each way of running
// moves the crowd on by the same sixtieth of a second.
constexpr f32 cStep = 1.0f / 60.0f;

// A tree of 60 bones (each bone's parent is bone (i - 1) / 2), a full "walk" over all bones with
// 31 position and rotation keys each, and a partial "aim" over the first 30 bones.
std::string fSkeletonSource()
{
    std::string source = "skeleton\nbone b0 -\n";
    // Bone 0 is written separately because it has no parent. For the others (i - 1) / 2 is less
    // than i, so a parent is always declared before its children: bone 5 hangs from bone 2, and
    // bone 59 from bone 29.
    for (u32 i = 1; i < cBoneCount; ++i)
    {
        source += "bone b" + std::to_string(i) + " b" + std::to_string((i - 1) / 2) + " pos 0 0.5 0.1\n";
    }
    return source;
}

std::string fPackSource()
{
    std::string source = "pack\nskeleton bench/rig.sklml\nanim walk length 1\n";
    for (u32 bone = 0; bone < cBoneCount; ++bone)
    {
        source += "bone " + std::to_string(bone) + "\n";
        for (u32 frame = 0; frame <= 30; ++frame)
        {
            // The angle stays within 0.2 either way, and adding the bone number shifts the wave so
            // that neighbouring bones hold different keys. Writing sin(a) and cos(a) as the x and
            // w of the rotation gives it unit length without normalising.
            const f32 a = 0.2f * std::sin(0.2f * static_cast<f32>(frame + bone));
            source += "pos " + std::to_string(frame) + " 0 0.5 " + std::to_string(a) + "\n";
            source += "rot " + std::to_string(frame) + " " + std::to_string(std::sin(a)) + " 0 0 " +
                      std::to_string(std::cos(a)) + "\n";
        }
    }
    source += "anim aim length 1 partial\n";
    for (u32 bone = 0; bone < cBoneCount / 2; ++bone)
    {
        source += "bone " + std::to_string(bone) + "\nrot 0 0 0 0 1\nrot 30 0 0.3826834 0 0.9238795\n";
    }
    return source;
}

struct tBenchFiles
{
    // The order matters: both files must be on disk before the depot is asked for them. They are
    // written below "data", which is also the provider's root, so the resource paths leave that
    // folder out. A file that does not load ends the program here, which is why fPack and
    // fSkeleton dereference without a check.
    tBenchFiles()
    {
        std::filesystem::create_directories(mRoot.mFolder + "/data/bench");
        fSetFileReaderLevelCount(5);
        fCompile("data/bench/rig.sklb", fSkeletonSource());
        fCompile("data/bench/moves.anib", fPackSource());
        mDepot.fSetBudgetMs(1.0e9f);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
        mSkeleton = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("bench/rig.sklb")), this);
        mMoves = mDepot.fQueryLoadBlock(fResourceIdFromPath(tFilePathPtr("bench/moves.anib")), this);
        if (fLoadedSkeletonFile(mSkeleton.fGetRawPtr()) == nullptr ||
            fLoadedAnimPackFile(mMoves.fGetRawPtr()) == nullptr)
        {
            std::abort();
        }
    }

    void fCompile(const std::string& name, const std::string& source)
    {
        std::vector<u8> image;
        std::string error;
        if (!Tools::fCompileAnimSource(source, image, error))
        {
            std::fprintf(stderr, "%s%s\n", name.c_str(), error.c_str());
            std::abort();
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the constructor goes on to load it.
        std::ofstream(mRoot.mFolder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }

    const lip::tAnimPackFile& fPack() const { return *fLoadedAnimPackFile(mMoves.fGetRawPtr()); }
    const lip::tSkeletonFile& fSkeleton() const { return *fLoadedSkeletonFile(mSkeleton.fGetRawPtr()); }

    // Members are destroyed in reverse order: the two resources go first, then the provider and
    // the depot, and the folder object last.
    Bench::tTempRoot mRoot;
    tResourceDepot mDepot;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourcePtr mSkeleton;
    tResourcePtr mMoves;
};

tBenchFiles& fFiles()
{
    // Built at the first call, which the benchmarks make before their timed loops, so compiling
    // and loading are not measured.
    static tBenchFiles files;
    return files;
}

class tAnimatingLogic : public tLogic
{
public:
    // The run list calls this for each inserted logic. A logic advances only the skeleton it
    // holds, so the crowd divides into 500 separate pieces of work.
    void fAnimateMT(f32 dt) override { mSkeleton->fAnimate(dt); }
    tRefCounterPtr<Anim::tAnimatedSkeleton> mSkeleton;
};

struct tCrowd
{
    // A worker count of -1 makes one worker per processor.
    explicit tCrowd(s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        const lip::tAnimPackFile& pack = fFiles().fPack();
        for (u32 i = 0; i < cSkeletonCount; ++i)
        {
            tRefCounterPtr<tAnimatingLogic> logic(new tAnimatingLogic());
            logic->mSkeleton = new Anim::tAnimatedSkeleton(fFiles().mSkeleton, nullptr);
            Anim::tKeyFrameTrackDesc walk =
                Anim::tKeyFrameTrackDesc::fLooping(pack.fFind(tStringPtr("walk")));
            // Spreads the crowd over seven start times from 0 to 2.22, so the skeletons do not all
            // sample the same keys. The plain loop starts its clocks from the same formula.
            walk.mStartTime = 0.37f * static_cast<f32>(i % 7);
            // The full animation goes on the stack before the partial one, the same order in which
            // the plain loop samples and blends them.
            walk.fPush(*logic->mSkeleton);
            Anim::tKeyFrameTrackDesc aim = Anim::tKeyFrameTrackDesc::fLooping(pack.fFind(tStringPtr("aim")));
            aim.mBlendScale = 0.5f;
            aim.fPush(*logic->mSkeleton);
            logic->fSpawn(*mSceneGraph);
            // Membership of this list is what makes fRunList and fRunListST reach the logic.
            logic->fRunListInsert(cRunListAnimateMT);
            mLogics.push_back(logic);
        }
    }
    ~tCrowd()
    {
        // The skeletons are shut down while the scene graph and its workers still exist. mLogics
        // keeps a reference to every logic for this purpose.
        for (const tRefCounterPtr<tAnimatingLogic>& logic : mLogics)
        {
            logic->mSkeleton->fShutdown();
        }
        mSceneGraph->fClear();
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<tRefCounterPtr<tAnimatingLogic>> mLogics;
};

tCrowd& fCrowd(s32 workers)
{
    static std::map<s32, std::unique_ptr<tCrowd>> crowds;
    // Indexing inserts an empty pointer for a new worker count, and the reference lets the crowd
    // be stored straight into that slot. Google Benchmark may call a benchmark several times while
    // it settles the iteration count; later calls get the same crowd, with its animations further
    // on, instead of building another.
    std::unique_ptr<tCrowd>& crowd = crowds[workers];
    if (!crowd)
    {
        crowd = std::make_unique<tCrowd>(workers);
    }
    return *crowd;
}

// The argument is the worker count; -1 is one per processor.
void fStep1_Workers(benchmark::State& state)
{
    tCrowd& crowd = fCrowd(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        crowd.mSceneGraph->fRunList(cRunListAnimateMT, cStep);
    }
    // Reports the pool's own count, since the argument -1 does not say how many threads that
    // became.
    state.counters["workers"] = static_cast<f64>(crowd.mSceneGraph->fWorkers().fThreadCount());
}

void fStep1_OneThread(benchmark::State& state)
{
    tCrowd& crowd = fCrowd(0);
    for (auto _ : state)
    {
        crowd.mSceneGraph->fRunListST(cRunListAnimateMT, cStep);
    }
}

// What the skeletons do, written out: sample both animations, blend the partial one in by half,
// make the bone matrices, compose them in evaluation order and skin them.
struct tPlainSkeleton
{
    f32 mTime = 0.0f;
    // Kept from step to step, but the walk is sampled into every bone before the aim is blended
    // in, so the half-weight blend starts from the current walk and does not pile up.
    std::vector<Math::tPRSXformf> mPose =
        std::vector<Math::tPRSXformf>(cBoneCount, Math::tPRSXformf::cIdentity);
    std::vector<Math::tMat3f> mMatrices = std::vector<Math::tMat3f>(cBoneCount, Math::tMat3f::cIdentity);
};

void fStep1_PlainLoop(benchmark::State& state)
{
    const lip::tAnimPackFile& pack = fFiles().fPack();
    const lip::tSkeletonFile& skeleton = fFiles().fSkeleton();
    const tKeyFrameAnimation& walk = *pack.fFind(tStringPtr("walk"));
    const tKeyFrameAnimation& aim = *pack.fFind(tStringPtr("aim"));
    std::vector<tPlainSkeleton> crowd(cSkeletonCount);
    for (u32 i = 0; i < cSkeletonCount; ++i)
    {
        crowd[i].mTime = 0.37f * static_cast<f32>(i % 7);
    }
    for (auto _ : state)
    {
        for (tPlainSkeleton& one : crowd)
        {
            // Wraps at 1, the length both animations are given in the pack. Skeleton 3 starts at
            // 1.11, so its first step gives 1.1267, which wraps to 0.1267.
            one.mTime = std::fmod(one.mTime + cStep, 1.0f);
            for (const tKeyFrameAnimation::tBone& bone : walk.mBones)
            {
                tKeyFrameAnimation::fSampleBone(one.mPose[bone.mMasterBoneIndex], one.mTime, bone);
            }
            for (const tKeyFrameAnimation::tBone& bone : aim.mBones)
            {
                // The aim has rotation keys only, so the sample starts as the identity to give
                // every other part a defined value.
                Math::tPRSXformf sample = Math::tPRSXformf::cIdentity;
                tKeyFrameAnimation::fSampleBone(sample, one.mTime, bone);
                Math::tPRSXformf& destination = one.mPose[bone.mMasterBoneIndex];
                // The 0.5 matches the crowd's mBlendScale. Only bones 0 to 29 pass through here;
                // the rest keep the pure walk.
                destination = Math::tPRSXformf::fBlendSlerp(destination, sample, 0.5f);
            }
            for (u32 b = 0; b < cBoneCount; ++b)
            {
                // Interpolating and blending can leave a rotation slightly off unit length, which
                // would distort the matrix made from it.
                one.mPose[b].mRotation.fNormalizeSafe();
                one.mPose[b].fToMatrix(one.mMatrices[b]);
            }
            // Matrices are composed in place, so a parent must be finished before its children
            // read it; a pre-order walk ensures that. Bone 5 has parent 2, whose parent is 0, and
            // ends as (M0 * M2) * M5. The root has a negative parent and keeps its own matrix.
            for (const u16 k : skeleton.mPreOrderTraversal)
            {
                const s32 parent = skeleton.mMasterBoneList[k].mParent;
                if (parent >= 0)
                {
                    one.mMatrices[k] = one.mMatrices[static_cast<u32>(parent)] * one.mMatrices[k];
                }
            }
            // This needs a pass of its own: applying a bone's inverse reference pose inside the
            // loop above would pass it on to the children, which multiply by their parent's
            // matrix.
            for (u32 b = 0; b < cBoneCount; ++b)
            {
                one.mMatrices[b] = one.mMatrices[b] * skeleton.mMasterBoneList[b].mRefPoseInv;
            }
        }
        // Nothing reads the matrices afterwards, so this makes the compiler treat memory as
        // observed and keep the writes.
        benchmark::ClobberMemory();
    }
}

// Wall-clock time is needed because the workers' processor time does not appear in the calling
// thread's.
BENCHMARK(fStep1_Workers)->UseRealTime()->Arg(4)->Arg(-1)->Unit(benchmark::kMillisecond);
BENCHMARK(fStep1_OneThread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fStep1_PlainLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::string heading = "step 1 of " + std::to_string(cSkeletonCount) + " skeletons / plain loop";
    // The strings are the names Google Benchmark builds from function, argument and the real-time
    // suffix, so a change to a registration above has to be repeated here.
    return GavBench::fRunWithRatios(
        argc, argv, heading.c_str(),
        {{"workers 4", "fStep1_Workers/4/real_time", "fStep1_PlainLoop/real_time"},
         {"one per processor", "fStep1_Workers/-1/real_time", "fStep1_PlainLoop/real_time"},
         {"one thread", "fStep1_OneThread/real_time", "fStep1_PlainLoop/real_time"}},
        5);
}
