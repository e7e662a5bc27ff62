/*
 * Compiles five text forms (skeletons, animation packs, motion maps, anim maps and effects) into
 * binary images for the engine. fCompileAnimSource splits the source into lines and picks a
 * compiler by the single word on the first. Each compiler reads the other lines into plain source
 * structs, stopping at the first fault with a message in `error`, and then writes the structs
 * through an ImageWriter that addresses records by offset. Root and file header are written first
 * and fFinish comes last. `image` is assigned at the very end, so a failed compile leaves it as it
 * was.
 */
#include "animc/AnimCompiler.hpp"

#include "engine/anim/files/tAniMapFile.hpp"
#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/files/tMotionMapFile.hpp"
#include "engine/anim/files/tSkeletonFile.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/fx/tAnimatedLightDef.hpp"
#include "engine/fx/tFxFile.hpp"
#include "engine/fx/tKeyframeGraph.hpp"
#include "engine/fx/tMeshSystemDef.hpp"
#include "engine/fx/tParticleAttractorDef.hpp"
#include "engine/fx/tParticleSystemDef.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/render/tRenderState.hpp"
#include "lipwriter/ImageWriter.hpp"
#include "lipwriter/SourceLines.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace Ekr::Tools
{
// HelpListsTheSourceFormsAndExitsZero looks for the skeleton heading in animc's help. The defaults
// and limits stated here are kept by hand in step with the member initialisers and checks below:
// 'in' 0.25 is tSourceTrack::mBlendInTime, the ghosts' 60 and 0.5 are tSourceFxDef::mGhosts, and
// the particle flags 1 to 64 add up to the 127 that fCompileFx admits.
const char* const cAnimSourceHelp =
    "Two source forms, both UTF-8 text with one directive per line: words separated by blanks, '#'\n"
    "starting a comment to the end of the line, blank lines skipped. Names and paths hold no blanks.\n"
    "A transform is any of 'pos X Y Z', 'rot X Y Z W' (a unit quaternion, W last) and\n"
    "'scale X Y Z', in that order; what is left out is the identity.\n"
    "\n"
    "Skeleton (.sklml, compiled to .sklb):\n"
    "  skeleton                          the first directive\n"
    "  bone NAME PARENT [transform]      a bone and its bind pose relative to its parent; PARENT\n"
    "                                    names a bone listed before it, '-' for none. Bones are\n"
    "                                    numbered in listing order; the first without a parent is\n"
    "                                    the root. The bind poses in model space, their inverses and\n"
    "                                    the evaluation order (parents before children) are computed.\n"
    "  map PATH COUNT                    a skeleton map for animations made for the skeleton at PATH\n"
    "                                    (the path of its compiled or source file), which has COUNT\n"
    "                                    bones; then, one per mapped bone:\n"
    "  bone INDEX TARGET [transform]     source bone INDEX drives the bone named TARGET ('-': none),\n"
    "                                    corrected by the transform when one is given. Bones not\n"
    "                                    listed drive nothing.\n"
    "\n"
    "Animation pack (.anipk, compiled to .anib):\n"
    "  pack                              the first directive\n"
    "  skeleton PATH                     the skeleton the animations were made for (optional)\n"
    "  anim NAME length SECONDS [oneshot SECONDS] [fps N] [partial]\n"
    "                                    starts an animation: its loop length, its one-shot length\n"
    "                                    (the loop length unless given), its source frame rate (30\n"
    "                                    unless given); 'partial' when it drives only some bones\n"
    "  bone INDEX [name NAME] [parent INDEX] [additive] [ik PRIORITY]\n"
    "       [limits ORDER MINX MINY MINZ MAXX MAXY MAXZ]\n"
    "                                    starts the channel of the skeleton's bone INDEX; an additive\n"
    "                                    bone plays as the change from its first key; 'ik' gives its\n"
    "                                    IK priority (0 unless given), 'limits' its IK rotation limits\n"
    "                                    in radians with their Euler order code (all 0 unless given)\n"
    "  root                              starts the animation's reference-frame channel (the motion\n"
    "                                    of the whole character)\n"
    "  pos FRAME X Y Z | rot FRAME X Y Z W | scale FRAME X Y Z\n"
    "                                    a key of the channel last started. Each kind's frames rise\n"
    "                                    strictly from 0 (a single key may sit on any frame); a kind\n"
    "                                    without keys gets one identity key. Positions are stored as\n"
    "                                    16 bits over the channel's range, rotations as 16 bits per\n"
    "                                    component, scales as 8 bits over the channel's range.\n"
    "  event TIME TYPE [TAG]             a key-frame event of the animation at TIME seconds\n"
    "\n"
    "Motion map (.momap, compiled to .momapb): one tree of nodes, the first node its root.\n"
    "  motionmap                         the first directive\n"
    "  stack                             opens a node that plays all its children stacked\n"
    "  blend INPUT [digital] [oneshot] [in S] [outstart S] [out S] [a W] [b W] [timescale X]\n"
    "        [threshold V]               opens a node blending its first two children under the\n"
    "                                    named input (nodes naming one input share it); the first\n"
    "                                    child is what a full input shows. A digital input is on\n"
    "                                    above V (default 0) and moves its weight up in S seconds\n"
    "                                    ('in', default 0.25) and down in 'out' (0.25); 'outstart'\n"
    "                                    (0) is how long before a one-shot track's end it reports\n"
    "                                    the end; input weights 'a' (0) and 'b' (1) map to blend\n"
    "                                    positions 0 and 1; 'timescale' defaults to 1\n"
    "  end                               closes the node last opened\n"
    "  leaf NAME [group N [start] [end]] [timescale MIN MAX]\n"
    "                                    a leaf playing what the anim map gives NAME, each track\n"
    "                                    at a random time scale from MIN to MAX (1 1 unless given);\n"
    "                                    leaves of random group N share one variant, drawn by the\n"
    "                                    leaf marked 'start'\n"
    "\n"
    "Anim map (.animap, compiled to .animapb):\n"
    "  animap                            the first directive\n"
    "  context VALUE                     a context switching on the enumeration VALUE; contexts\n"
    "                                    are numbered from 0 in listing order\n"
    "  mapping LEAF                      starts what the motion-map leaf LEAF plays: candidates\n"
    "                                    given directly are played whatever the contexts hold,\n"
    "                                    unless a 'when' below yields candidates first\n"
    "  when CONTEXT                      opens a switch on context number CONTEXT; candidates\n"
    "                                    given directly are its default\n"
    "  is VALUE                          opens, inside a 'when', the case of the context holding\n"
    "                                    VALUE ('unset' for a context never set); inside it\n"
    "                                    candidates and further 'when's as in a mapping\n"
    "  end                               closes the 'when' or 'is' last opened\n"
    "  anim PACK NAME [timescale X] [weight W]\n"
    "                                    a candidate: animation NAME of the pack at PACK, its time\n"
    "                                    scale (1) and its weight when one of several is drawn (1).\n"
    "                                    The search takes the first case, in listing order, that\n"
    "                                    yields candidates.\n"
    "\n"
    "Effect (.fxml, compiled to .fxb): definitions in spawn order, each with its graphs.\n"
    "  effect                            the first directive\n"
    "  lifetime SECONDS                  the length of one play-through (1 unless given)\n"
    "  randomstart                       each play starts at a random point of the lifetime\n"
    "  particles NAME [emitter N] [sort N] [localspace] [flags N] [ghosts FREQ LIFE] [box X Y Z X Y Z]\n"
    "                                    a particle system: its emitter shape (0 point, 1 sphere, 2 box,\n"
    "                                    3 cone, 4 ring, 5 cylinder), its sort mode (2 oldest first,\n"
    "                                    3 youngest first, 4 most opaque first, else none) and its box\n"
    "                                    (minimum, then maximum; empty unless given); its system flags\n"
    "                                    (1 burst, 2 velocity align, 4 velocity stretch, 8 ghost trails,\n"
    "                                    16 keep Y up, 32 move ghosts, 64 emit in volume) and its ghosts\n"
    "                                    per second and lifetime factor (60 and 0.5); it draws with\n"
    "                                    shaders/engine/particle.mtlb, alpha blended\n"
    "  mesh NAME MESH [emitter N] [flags N] [box X Y Z X Y Z]\n"
    "                                    a mesh particle system drawing the mesh at MESH; flags 1 burst,\n"
    "                                    2 collide with ground, 4 random orientation\n"
    "  attractor NAME [type N] [id N] [inradius] [direction] [box X Y Z X Y Z]\n"
    "                                    a particle attractor: 0 attract, 1 repel, 2 constant force,\n"
    "                                    3 plane; 'inradius': no force beyond the radius; 'direction':\n"
    "                                    the force turns velocities rather than moving particles\n"
    "  light [box X Y Z X Y Z]           a light whose colour and radii follow its graphs\n"
    "  graph LIST TYPE [step] [random]   starts a graph of the definition last started, appended to its\n"
    "                                    list: a particle system's 'emission', 'particle' or 'mesh', the\n"
    "                                    others' 'graphs'. TYPE is f32, v2, v3 or v4; 'step' makes a\n"
    "                                    step (0 until the second key's random low end, then the\n"
    "                                    second key), 'random' adds a random part of each key's range\n"
    "  graph LIST TYPE baked [hold] [range LOW HIGH]\n"
    "                                    a graph baked from its keys into 128 samples, sample i at\n"
    "                                    i / 127 (one key: 0 before its time, its value from then on).\n"
    "                                    Between keys the value runs straight; after the last key it\n"
    "                                    falls to 0 unless 'hold'. 'range' adds to every channel its own\n"
    "                                    random part of LOW .. HIGH\n"
    "  key TIME VALUE... [random LOW HIGH]\n"
    "                                    a key of the graph last started: its time (0 to 1), one value\n"
    "                                    per channel and its random range (0 0 unless given). The\n"
    "                                    stored graph holds one point per key, key i of n taken at\n"
    "                                    i / (n - 1) on the straight lines between the keys.\n";

namespace
{
using namespace lip;
namespace FixedId = Rtti::FixedId;
using Math::tMat3f;
using Math::tPRSXformf;
using Math::tQuatf;
using Math::tVec3f;

using tLine = tSourceLine;
using tParser = tSourceParser;

// The path a resource is known by: normalised, its compiled extension.
std::string fCompiledResourcePath(const std::string& path)
{
    // When the id is null the path itself is kept. Both branches are copied into a std::string,
    // because the id and the path object are gone when the function returns.
    const Ekr::tResourceId id = fResourceIdFromPath(tFilePathPtr(path));
    return std::string(id.fIsNull() ? tFilePathPtr(path).fView() : id.mPath.fView());
}

// A run of T for the array at `field`, one element per item, each written by
// write(offset of the element, item); nothing (a null array) without items.
template <typename T, typename tItems, typename tWrite>
void fWriteArray(ImageWriter& writer, u32 field, const tItems& items, tWrite&& write)
{
    // No items means the field is left untouched, so optional lists need no test at the call.
    if (items.empty())
    {
        return;
    }
    // The whole run is reserved before the first element is written. `write` may add strings,
    // records and further arrays of its own; the elements stay contiguous all the same, element i
    // at run + i * sizeof(T).
    const u32 run = writer.fArray<T>(field, static_cast<u32>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        write(run + static_cast<u32>(i * sizeof(T)), items[i]);
    }
}

// The same for items stored as they are.
template <typename T, typename tItems>
void fWriteValues(ImageWriter& writer, u32 field, const tItems& items)
{
    // T decides the element size in the image; the cast lets the item's own type differ from it.
    fWriteArray<T>(writer, field, items,
                   [&writer](u32 at, const auto& item) { writer.fWrite<T>(at, static_cast<T>(item)); });
}

// ---- Skeletons ----

struct tSourceBone
{
    std::string mName;
    // Index into the list of bones, -1 for a bone without a parent. A parent is listed earlier, so
    // this is smaller than the bone's own index.
    s32 mParent = -1;
    tPRSXformf mLocal = tPRSXformf::cIdentity;
    // The bind pose in model space. Like the child indices below it is filled in after parsing,
    // when all bones are known.
    tMat3f mModel = tMat3f::cIdentity;
    std::vector<s32> mChildren;
};

// A skeleton map being read: one entry per source bone, all made by the 'map' line, and the
// corrections, which entries refer to by index. An entry without a correction keeps cNone there.
struct tSourceMap
{
    std::string mPath;
    std::vector<tSkeletonMap::tBoneMap> mEntries;
    std::vector<tPRSXformf> mXforms;
};

// Writes one bone record at `at`. A null bone stands for the reference frame: index and parent -1,
// identity poses, and neither name nor children. The inverse bind pose is computed here from the
// model pose, so the two cannot drift apart.
void fWriteBone(ImageWriter& writer, u32 at, s32 index, const tSourceBone* bone)
{
    using tBone = tSkeletonFile::tBone;
    writer.fWrite<s32>(at + offsetof(tBone, mMasterIndex), index);
    writer.fWrite<s32>(at + offsetof(tBone, mParent), bone != nullptr ? bone->mParent : -1);
    const tMat3f model = bone != nullptr ? bone->mModel : tMat3f::cIdentity;
    writer.fWrite<tMat3f>(at + offsetof(tBone, mRefPose), model);
    writer.fWrite<tMat3f>(at + offsetof(tBone, mRefPoseInv), model.fInverse());
    writer.fWrite<tPRSXformf>(at + offsetof(tBone, mRefLocalPose),
                              bone != nullptr ? bone->mLocal : tPRSXformf::cIdentity);
    if (bone == nullptr)
    {
        return;
    }
    writer.fPoint(at + offsetof(tBone, mName), writer.fStringEntry(bone->mName));
    fWriteValues<s32>(writer, at + offsetof(tBone, mChildren), bone->mChildren);
}

bool fCompileSkeleton(const std::vector<tLine>& lines, std::vector<u8>& image, std::string& error)
{
    tParser parser(error);
    std::vector<tSourceBone> bones;
    std::vector<tSourceMap> maps;
    // Map lines refer to bones by name: resolved once every bone is known.
    struct tPendingTarget
    {
        const tLine* mLine;
        std::size_t mMap;
        u32 mSource;
        std::string mTarget;
    };
    std::vector<tPendingTarget> targets;
    // Searches from the last bone backwards, so when two bones share a name the one listed later
    // is found. For a parent that is the nearest earlier bone of that name; for a map's target,
    // the last one in the skeleton. The result is -1 when there is none.
    const auto find = [&bones](const std::string& name) -> s32
    {
        for (std::size_t i = bones.size(); i-- > 0;)
        {
            if (bones[i].mName == name)
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    };
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tLine& line = lines[l];
        const std::string& directive = line.mWords[0];
        // The word 'bone' has two meanings. Up to the first 'map' it adds a bone to the skeleton;
        // from then on it fills an entry of the latest map, in the branch further down. All
        // skeleton bones therefore come before the maps.
        if (directive == "bone" && maps.empty())
        {
            if (line.mWords.size() < 3)
            {
                return parser.fFail(line, "a bone needs a name and a parent");
            }
            tSourceBone bone;
            bone.mName = line.mWords[1];
            if (line.mWords[2] != "-")
            {
                // The bone itself is not in the list yet, so it can be neither its own parent nor
                // the ancestor of an earlier one. This keeps the hierarchy free of cycles and lets
                // one forward pass compute the poses.
                bone.mParent = find(line.mWords[2]);
                if (bone.mParent < 0)
                {
                    return parser.fFail(line, "the parent '" + line.mWords[2] + "' is not listed before");
                }
            }
            // Tells an absent transform from one that was written out. A skeleton bone has no use
            // for the difference, while a mapped bone stores a correction only when it is set.
            bool given = false;
            if (!parser.fTransform(line, 3, bone.mLocal, given))
            {
                return false;
            }
            // With at most 65535 bones the highest index is 65534, so every index fits the u16
            // entries of the evaluation order.
            if (bones.size() >= 0xFFFF)
            {
                return parser.fFail(line, "a skeleton has at most 65535 bones");
            }
            bones.push_back(bone);
        }
        else if (directive == "map")
        {
            // The optional is empty in two cases: a wrong number of words, for which the message
            // is still to be written, and a bad number, for which fWhole has written it. The
            // branch below tells them apart by the word count. Mapped bones and the anim map's
            // contexts use the same pattern.
            const std::optional<u32> count =
                line.mWords.size() == 3 ? parser.fWhole(line, 2, 0xFFFF) : std::nullopt;
            if (!count)
            {
                return line.mWords.size() == 3 ? false
                                               : parser.fFail(line, "a map needs a path and a bone count");
            }
            tSourceMap map;
            map.mPath = fCompiledResourcePath(line.mWords[1]);
            // Both fields of each entry start as cNone, so a source bone that gets no line drives
            // nothing. The list has its full length from here on, which the range check of the
            // 'bone' lines relies on.
            map.mEntries.assign(*count, {tSkeletonMap::cNone, tSkeletonMap::cNone});
            maps.push_back(map);
        }
        else if (directive == "bone")
        {
            tSourceMap& map = maps.back();
            const std::optional<u32> source =
                line.mWords.size() >= 3 ? parser.fWhole(line, 1, 0xFFFF) : std::nullopt;
            if (!source)
            {
                return line.mWords.size() >= 3
                           ? false
                           : parser.fFail(line, "a mapped bone needs an index and a target");
            }
            // Indices count from 0: a map of 3 bones takes 0, 1 and 2.
            if (*source >= map.mEntries.size())
            {
                return parser.fFail(line,
                                    "source bone " + std::to_string(*source) + " is beyond the map's count");
            }
            tPRSXformf correction;
            bool given = false;
            if (!parser.fTransform(line, 3, correction, given))
            {
                return false;
            }
            // The entry keeps the correction's position in mXforms, not the source bone's index.
            // If bone 7 is the first with a transform, it gets 0.
            if (given)
            {
                map.mEntries[*source].mSrc2TgtXformIndex = static_cast<u32>(map.mXforms.size());
                map.mXforms.push_back(correction);
            }
            // Keeps the line so that an unknown target can still be reported where it was written.
            // The pointer stays good because `lines` is const and belongs to the caller.
            targets.push_back({&line, maps.size() - 1, *source, line.mWords[2]});
        }
        else
        {
            return parser.fFail(line, "'" + directive + "' is no skeleton directive");
        }
    }
    for (const tPendingTarget& target : targets)
    {
        // No target: the entry's target index is left as it is. The index and transform on the
        // line have been checked all the same.
        if (target.mTarget == "-")
        {
            continue;
        }
        const s32 bone = find(target.mTarget);
        if (bone < 0)
        {
            return parser.fFail(*target.mLine, "the skeleton has no bone '" + target.mTarget + "'");
        }
        maps[target.mMap].mEntries[target.mSource].mTargetBoneIndex = static_cast<u32>(bone);
    }

    // Model-space bind poses (parents come first), children, and the evaluation order.
    s32 root = -1;
    // One forward pass is enough since a parent's index is smaller than its child's: the parent's
    // mModel is final when the child multiplies it in. With 'root' at the identity and 'tip' under
    // it at pos 0 1 0, tip's model pose is the product of both, a shift by 0 1 0.
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        tSourceBone& bone = bones[i];
        const tMat3f local(bone.mLocal);
        bone.mModel =
            bone.mParent >= 0 ? bones[static_cast<std::size_t>(bone.mParent)].mModel * local : local;
        if (bone.mParent >= 0)
        {
            // Children are appended in ascending index, which is the order they were listed in.
            bones[static_cast<std::size_t>(bone.mParent)].mChildren.push_back(static_cast<s32>(i));
        }
        else if (root < 0)
        {
            // Later bones without a parent start trees of their own but do not change this. -1
            // remains for a skeleton without bones.
            root = static_cast<s32>(i);
        }
    }
    // Depth first, parents before children, one walk per parentless bone. Let bone 0 have the
    // children 1 and 2, and bone 1 the child 3. The stack goes [0], [2 1], [2 3], [2], and the
    // order comes out as 0 1 3 2.
    std::vector<u16> order;
    for (std::size_t i = 0; i < bones.size(); ++i)
    {
        if (bones[i].mParent >= 0)
        {
            continue;
        }
        std::vector<s32> pending{static_cast<s32>(i)};
        while (!pending.empty())
        {
            const s32 bone = pending.back();
            pending.pop_back();
            order.push_back(static_cast<u16>(bone));
            const std::vector<s32>& children = bones[static_cast<std::size_t>(bone)].mChildren;
            // Pushed in reverse because the stack is emptied from the back: the child listed first
            // is then the next one visited.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }

    ImageWriter writer;
    // The root record lies at offset 0, so the offsetof values of its fields serve directly as
    // positions in the image.
    writer.fRoot<tSkeletonFile>();
    writer.fFileHeader(FixedId::tSkeletonFile, cSkeletonFileVersion);
    // The reference frame is a bone record embedded in the root, so it is filled in place with the
    // null bone.
    fWriteBone(writer, offsetof(tSkeletonFile, mReferenceFrame), -1, nullptr);
    // The lambda takes the bone by reference and fWriteArray passes the vector's own element, so
    // the distance from bones.data() is the bone's index. A copy on the way would break this.
    fWriteArray<tSkeletonFile::tBone>(
        writer, offsetof(tSkeletonFile, mMasterBoneList), bones,
        [&](u32 at, const tSourceBone& bone)
        { fWriteBone(writer, at, static_cast<s32>(&bone - bones.data()), &bone); });
    fWriteValues<u16>(writer, offsetof(tSkeletonFile, mPreOrderTraversal), order);
    // `at` is the map's own record in the run; its path and its two arrays are hung on that record
    // while the run is being filled.
    fWriteArray<tSkeletonMap>(
        writer, offsetof(tSkeletonFile, mSkeletonMaps), maps,
        [&writer](u32 at, const tSourceMap& map)
        {
            writer.fPoint(at + offsetof(tSkeletonMap, mSrcSkeletonPath), writer.fStringEntry(map.mPath));
            fWriteValues<tSkeletonMap::tBoneMap>(writer, at + offsetof(tSkeletonMap, mSrc2TgtBones),
                                                 map.mEntries);
            fWriteValues<tPRSXformf>(writer, at + offsetof(tSkeletonMap, mSrc2TgtXforms), map.mXforms);
        });
    writer.fWrite<s32>(offsetof(tSkeletonFile, mRoot), root);
    image = writer.fFinish();
    return true;
}

// ---- Animation packs ----

template <u32 N>
struct tKey
{
    // Frame numbers are stored as u16, which is why fAddKey caps them at 0xFFFF. N is 3 for
    // positions and scales and 4 for rotations, with w last.
    u16 mFrame;
    f32 mValues[N];
};

// The keys and settings of one bone in one animation, or of the animation's reference frame, which
// takes no settings and keeps the defaults. Key lists may be empty here; fWriteChannel gives each
// empty one an identity key.
struct tSourceChannel
{
    u16 mIndex = 0;
    std::string mName;
    u16 mParent = tKeyFrameAnimation::tBone::cNoParent;
    bool mAdditive = false;
    u16 mIKPriority = 0;
    u32 mIKOrder = 0;
    f32 mIKLimits[6] = {};
    std::vector<tKey<3>> mPositions;
    std::vector<tKey<4>> mRotations;
    std::vector<tKey<3>> mScales;
};

struct tSourceEvent
{
    f32 mTime;
    u32 mType;
    std::string mTag;
};

struct tSourceAnim
{
    std::string mName;
    f32 mLength = 0.0f;
    // Negative stands for not given, and the writer then uses the loop length. 0 is a value of its
    // own.
    f32 mOneShot = -1.0f;
    u32 mFps = 30;
    bool mPartial = false;
    // Present after a 'root' line. Its presence also sets the cReferenceFrameMotion flag in the
    // image.
    std::optional<tSourceChannel> mRoot;
    std::vector<tSourceChannel> mBones;
    std::vector<tSourceEvent> mEvents;
};

template <u32 N>
bool fFramesRise(const std::vector<tKey<N>>& keys)
{
    // A lone key may sit on any frame, and no keys are fine too. From two keys on the first must
    // be on frame 0 and each later one strictly higher: 0 4 9 passes, 0 4 4 and 2 4 fail.
    if (keys.size() < 2)
    {
        return true;
    }
    if (keys[0].mFrame != 0)
    {
        return false;
    }
    for (std::size_t i = 1; i < keys.size(); ++i)
    {
        if (keys[i].mFrame <= keys[i - 1].mFrame)
        {
            return false;
        }
    }
    return true;
}

template <u32 N>
void fRange(const std::vector<tKey<N>>& keys, f32& lo, f32& hi)
{
    // Needs at least one key; fWriteChannel sees to that. The range covers all components
    // together, so x, y and z share one lo and one hi: the keys (0, 0, 0) and (2, 1, -2) give -2
    // and 2.
    lo = keys[0].mValues[0];
    hi = lo;
    for (const tKey<N>& key : keys)
    {
        for (u32 c = 0; c < N; ++c)
        {
            lo = std::min(lo, key.mValues[c]);
            hi = std::max(hi, key.mValues[c]);
        }
    }
}

u32 fQuantize(f32 value, f32 lo, f32 hi, u32 steps)
{
    // With equal bounds there is nothing to divide by, and 0 steps from lo is the value itself.
    // The comparison is negated so that a NaN bound ends here as well.
    if (!(hi > lo))
    {
        return 0;
    }
    // Maps lo to 0 and hi to `steps`, rounding to the nearest step. In 65535 steps over -2 .. 2
    // the value 1 gives 0.75 * 65535 = 49151.25, stored as 49151. A quaternion component of 0 over
    // -1 .. 1 gives 32767.5, which std::round takes up to 32768.
    const f32 scaled = std::round((value - lo) / (hi - lo) * static_cast<f32>(steps));
    // The clamp matters where the range is not taken from the keys: a rotation component of 1.2
    // lies outside -1 .. 1 and is stored as 65535. It also keeps a negative float from the
    // conversion to u32, which would be undefined.
    return static_cast<u32>(std::clamp(scaled, 0.0f, static_cast<f32>(steps)));
}

// The frame numbers and the keys of one kind, each of the N components quantised to a
// tComponent over lo..hi in `steps`.
template <typename tComponent, u32 N>
void fWriteKeys(ImageWriter& writer, u32 framesField, u32 keysField, const std::vector<tKey<N>>& keys, f32 lo,
                f32 hi, u32 steps)
{
    // Two arrays of equal length: entry i of the frame numbers belongs to entry i of the keys.
    fWriteArray<u16>(writer, framesField, keys,
                     [&writer](u32 at, const tKey<N>& key) { writer.fWrite<u16>(at, key.mFrame); });
    // One array element is a whole key of N components, so a rotation takes 4 * 2 = 8 bytes and a
    // scale 3 * 1 = 3.
    fWriteArray<tComponent[N]>(writer, keysField, keys,
                               [&](u32 at, const tKey<N>& key)
                               {
                                   for (u32 c = 0; c < N; ++c)
                                   {
                                       writer.fWrite<tComponent>(
                                           at + c * static_cast<u32>(sizeof(tComponent)),
                                           static_cast<tComponent>(fQuantize(key.mValues[c], lo, hi, steps)));
                                   }
                               });
}

// Takes the channel by value, since it adds identity keys to the empty lists and must not change
// the caller's. After that each of the three lists has a key, which fRange needs.
void fWriteChannel(ImageWriter& writer, u32 at, tSourceChannel channel)
{
    using tBone = tKeyFrameAnimation::tBone;
    if (channel.mPositions.empty())
    {
        channel.mPositions.push_back({0, {0.0f, 0.0f, 0.0f}});
    }
    if (channel.mRotations.empty())
    {
        channel.mRotations.push_back({0, {0.0f, 0.0f, 0.0f, 1.0f}});
    }
    if (channel.mScales.empty())
    {
        // This key makes sMin and sMax both 1, so its three components are stored as 0 and the
        // value itself lives in the range.
        channel.mScales.push_back({0, {1.0f, 1.0f, 1.0f}});
    }
    writer.fWrite<u16>(at + offsetof(tBone, mMasterBoneIndex), channel.mIndex);
    writer.fWrite<u16>(at + offsetof(tBone, mFlags), channel.mAdditive ? tBone::cAdditive : u16(0));
    if (!channel.mName.empty())
    {
        writer.fPoint(at + offsetof(tBone, mName), writer.fStringEntry(channel.mName));
    }
    writer.fWrite<u16>(at + offsetof(tBone, mParentMasterBoneIndex), channel.mParent);
    writer.fWrite<u16>(at + offsetof(tBone, mIKPriority), channel.mIKPriority);
    for (std::size_t i = 0; i < 6; ++i)
    {
        // Six floats of 4 bytes in a row: the three minimums, then the three maximums, in the
        // order the 'limits' setting lists them.
        writer.fWrite<f32>(at + offsetof(tBone, mIKAxisLimits) + 4 * i, channel.mIKLimits[i]);
    }
    writer.fWrite<u32>(at + offsetof(tBone, mIKAxisLimitsOrder), channel.mIKOrder);
    f32 pMin, pMax, sMin, sMax;
    // The ranges are stored with the channel because the integers of the keys mean nothing without
    // them. Rotations get no stored range: they are quantised over the fixed -1 .. 1 passed below,
    // which is also what a reader has to assume.
    fRange(channel.mPositions, pMin, pMax);
    fRange(channel.mScales, sMin, sMax);
    writer.fWrite<f32>(at + offsetof(tBone, mPMin), pMin);
    writer.fWrite<f32>(at + offsetof(tBone, mPMax), pMax);
    writer.fWrite<f32>(at + offsetof(tBone, mSMin), sMin);
    writer.fWrite<f32>(at + offsetof(tBone, mSMax), sMax);

    fWriteKeys<u16>(writer, at + offsetof(tBone, mPositionFrameNums), at + offsetof(tBone, mPositionKeys),
                    channel.mPositions, pMin, pMax, 65535);
    fWriteKeys<u16>(writer, at + offsetof(tBone, mRotationFrameNums), at + offsetof(tBone, mRotationKeys),
                    channel.mRotations, -1.0f, 1.0f, 65535);
    // Scales get one byte per component, so a step is (sMax - sMin) / 255: about 0.004 for scales
    // from 1 to 2.
    fWriteKeys<u8>(writer, at + offsetof(tBone, mScaleFrameNums), at + offsetof(tBone, mScaleKeys),
                   channel.mScales, sMin, sMax, 255);
}

template <u32 N>
bool fAddKey(tParser& parser, const tLine& line, std::vector<tKey<N>>& keys)
{
    // The directive, the frame and N numbers make 5 words for 'pos' and 'scale' and 6 for 'rot'.
    if (line.mWords.size() != 2 + N)
    {
        return parser.fFail(line,
                            "'" + line.mWords[0] + "' takes a frame and " + std::to_string(N) + " numbers");
    }
    const std::optional<u32> frame = parser.fWhole(line, 1, 0xFFFF);
    if (!frame)
    {
        return false;
    }
    tKey<N> key{static_cast<u16>(*frame), {}};
    for (u32 c = 0; c < N; ++c)
    {
        const std::optional<f32> value = parser.fNumber(line, 2 + c);
        if (!value)
        {
            return false;
        }
        key.mValues[c] = *value;
    }
    keys.push_back(key);
    return true;
}

// Keys go to the channel last started, and channels and events to the animation last started. A
// channel is known to be complete when the next channel, the next animation or the end of the
// source comes; at these three places checkChannel tests its frames.
bool fCompilePack(const std::vector<tLine>& lines, std::vector<u8>& image, std::string& error)
{
    tParser parser(error);
    std::string skeleton;
    std::vector<tSourceAnim> anims;
    // Points into `anims`. It is cleared before an animation is added and taken anew after a bone
    // is, because growing either vector can move what it points to.
    tSourceChannel* channel = nullptr;
    const tLine* channelLine = nullptr;
    // Passes when no channel is open. A fault is reported on the line that started the channel, as
    // it concerns its keys as a whole.
    const auto checkChannel = [&]() -> bool
    {
        if (channel != nullptr && (!fFramesRise(channel->mPositions) || !fFramesRise(channel->mRotations) ||
                                   !fFramesRise(channel->mScales)))
        {
            return parser.fFail(*channelLine, "the keys of each kind must sit on frames rising from 0");
        }
        return true;
    };
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tLine& line = lines[l];
        const std::string& directive = line.mWords[0];
        if (directive == "skeleton")
        {
            if (line.mWords.size() != 2 || !anims.empty())
            {
                return parser.fFail(line, "'skeleton PATH' comes once, before the animations");
            }
            skeleton = fCompiledResourcePath(line.mWords[1]);
        }
        else if (directive == "anim")
        {
            if (!checkChannel())
            {
                return false;
            }
            // A key right after an 'anim' line must not fall to the previous animation's channel.
            // With the pointer cleared it is refused until a 'bone' or 'root' follows.
            channel = nullptr;
            if (line.mWords.size() < 2)
            {
                return parser.fFail(line, "an animation needs a name");
            }
            tSourceAnim anim;
            anim.mName = line.mWords[1];
            // A flag of its own, as 0 is both the default of mLength and a length that can be
            // given.
            bool haveLength = false;
            for (std::size_t w = 2; w < line.mWords.size(); ++w)
            {
                const std::string& word = line.mWords[w];
                if (word == "length" || word == "oneshot")
                {
                    // ++w steps on to the setting's value, so the loop goes on with the word after
                    // it.
                    const std::optional<f32> value = parser.fNumber(line, ++w);
                    if (!value)
                    {
                        return false;
                    }
                    (word == "length" ? anim.mLength : anim.mOneShot) = *value;
                    haveLength = haveLength || word == "length";
                }
                else if (word == "fps")
                {
                    const std::optional<u32> value = parser.fWhole(line, ++w, 0xFFFFFFFF);
                    if (!value)
                    {
                        return false;
                    }
                    anim.mFps = *value;
                }
                else if (word == "partial")
                {
                    anim.mPartial = true;
                }
                else
                {
                    return parser.fFail(line, "'" + word + "' is no animation setting");
                }
            }
            if (!haveLength)
            {
                return parser.fFail(line, "an animation needs its length");
            }
            anims.push_back(std::move(anim));
        }
        else if (directive == "bone" || directive == "root")
        {
            if (anims.empty())
            {
                return parser.fFail(line, "'" + directive + "' belongs to an animation");
            }
            if (!checkChannel())
            {
                return false;
            }
            tSourceAnim& anim = anims.back();
            if (directive == "root")
            {
                if (line.mWords.size() != 1 || anim.mRoot)
                {
                    return parser.fFail(line, "'root' comes once per animation, alone");
                }
                // Created in place, so the pointer taken next refers to the channel the animation
                // keeps. The index and settings read further down are for 'bone', hence the early
                // continue.
                anim.mRoot.emplace();
                channel = &*anim.mRoot;
                channelLine = &line;
                continue;
            }
            // Stops at 65534, as the parent index below does, so neither can be given as 65535.
            const std::optional<u32> index = parser.fWhole(line, 1, 0xFFFE);
            if (!index)
            {
                return false;
            }
            tSourceChannel bone;
            bone.mIndex = static_cast<u16>(*index);
            for (std::size_t w = 2; w < line.mWords.size(); ++w)
            {
                const std::string& word = line.mWords[w];
                // A 'name' with no word after it fails this test, drops through to the last branch
                // and is reported as no bone setting.
                if (word == "name" && w + 1 < line.mWords.size())
                {
                    bone.mName = line.mWords[++w];
                }
                else if (word == "parent")
                {
                    const std::optional<u32> parent = parser.fWhole(line, ++w, 0xFFFE);
                    if (!parent)
                    {
                        return false;
                    }
                    bone.mParent = static_cast<u16>(*parent);
                }
                else if (word == "additive")
                {
                    bone.mAdditive = true;
                }
                else if (word == "ik")
                {
                    const std::optional<u32> priority = parser.fWhole(line, ++w, 0xFFFF);
                    if (!priority)
                    {
                        return false;
                    }
                    bone.mIKPriority = static_cast<u16>(*priority);
                }
                else if (word == "limits")
                {
                    // The order code may be 0 to 11. Six numbers follow, and w ends on the last of
                    // them, so 'limits' takes eight words in all.
                    const std::optional<u32> order = parser.fWhole(line, ++w, 11);
                    if (!order)
                    {
                        return false;
                    }
                    bone.mIKOrder = *order;
                    for (f32& limit : bone.mIKLimits)
                    {
                        const std::optional<f32> value = parser.fNumber(line, ++w);
                        if (!value)
                        {
                            return false;
                        }
                        limit = *value;
                    }
                }
                else
                {
                    return parser.fFail(line, "'" + word + "' is no bone setting");
                }
            }
            anim.mBones.push_back(std::move(bone));
            // Taken from the vector after the push: `bone` has been moved from, and the address of
            // an earlier bone may no longer hold.
            channel = &anim.mBones.back();
            channelLine = &line;
        }
        else if (directive == "pos" || directive == "rot" || directive == "scale")
        {
            if (channel == nullptr)
            {
                return parser.fFail(line, "a key belongs to a 'bone' or 'root' channel");
            }
            // The list handed over decides the template argument of fAddKey, and with it how many
            // numbers the line must have.
            const bool added = directive == "pos"   ? fAddKey(parser, line, channel->mPositions)
                               : directive == "rot" ? fAddKey(parser, line, channel->mRotations)
                                                    : fAddKey(parser, line, channel->mScales);
            if (!added)
            {
                return false;
            }
        }
        else if (directive == "event")
        {
            // Events belong to the animation and not to a channel. The open channel stays as it
            // is, so further keys may follow an event.
            if (anims.empty() || line.mWords.size() < 3 || line.mWords.size() > 4)
            {
                return parser.fFail(line, "'event TIME TYPE [TAG]' belongs to an animation");
            }
            const std::optional<f32> time = parser.fNumber(line, 1);
            // The type is read only if the time was good, so `error` keeps the message of the
            // first fault.
            const std::optional<u32> type = time ? parser.fWhole(line, 2, 0xFFFFFFFF) : std::nullopt;
            if (!type)
            {
                return false;
            }
            anims.back().mEvents.push_back(
                {*time, *type, line.mWords.size() == 4 ? line.mWords[3] : std::string()});
        }
        else
        {
            return parser.fFail(line, "'" + directive + "' is no pack directive");
        }
    }
    // No further directive follows the last channel to have it checked.
    if (!checkChannel())
    {
        return false;
    }

    ImageWriter writer;
    writer.fRoot<tAnimPackFile>();
    writer.fFileHeader(FixedId::tAnimPackFile, cAnimPackFileVersion);
    // The animations point back at the pack, which the root already owns.
    writer.fMarkEmbedded(0);
    // Without a 'skeleton' line the pack's skeleton field stays unwritten.
    if (!skeleton.empty())
    {
        writer.fPoint(offsetof(tAnimPackFile, mSkeletonResource),
                      writer.fResourcePtrEntry(FixedId::tSkeletonFile, skeleton));
    }
    using tEvent = tKeyFrameAnimation::tKeyFrameEvent;
    fWriteArray<tKeyFrameAnimation>(
        writer, offsetof(tAnimPackFile, mAnims), anims,
        [&writer](u32 at, const tSourceAnim& anim)
        {
            writer.fPoint(at + offsetof(tKeyFrameAnimation, mName), writer.fStringEntry(anim.mName));
            // 'partial' comes from the setting on the 'anim' line, reference-frame motion from
            // whether there was a 'root' line.
            const u32 flags = (anim.mPartial ? tKeyFrameAnimation::cPartial : 0u) |
                              (anim.mRoot ? tKeyFrameAnimation::cReferenceFrameMotion : 0u);
            writer.fWrite<u32>(at + offsetof(tKeyFrameAnimation, mFlags), flags);
            writer.fWrite<u32>(at + offsetof(tKeyFrameAnimation, mFramesPerSecond), anim.mFps);
            // 'length 2' alone stores 2 for both lengths; 'length 2 oneshot 3' stores 3 here and 2
            // as the loop length.
            writer.fWrite<f32>(at + offsetof(tKeyFrameAnimation, mLengthOneShot),
                               anim.mOneShot >= 0.0f ? anim.mOneShot : anim.mLength);
            writer.fWrite<f32>(at + offsetof(tKeyFrameAnimation, mLengthLooping), anim.mLength);
            // The reference frame is embedded in the animation's record, so it is filled in either
            // way: without 'root' it is a default channel with one identity key of each kind.
            fWriteChannel(writer, at + offsetof(tKeyFrameAnimation, mReferenceFrame),
                          anim.mRoot ? *anim.mRoot : tSourceChannel());
            fWriteArray<tKeyFrameAnimation::tBone>(
                writer, at + offsetof(tKeyFrameAnimation, mBones), anim.mBones,
                [&writer](u32 bone, const tSourceChannel& channel) { fWriteChannel(writer, bone, channel); });
            fWriteArray<tEvent>(
                writer, at + offsetof(tKeyFrameAnimation, mEvents), anim.mEvents,
                [&writer](u32 event, const tSourceEvent& source)
                {
                    writer.fWrite<f32>(event + offsetof(tEvent, mTime), source.mTime);
                    writer.fWrite<u32>(event + offsetof(tEvent, mEventTypeCppValue), source.mType);
                    if (!source.mTag.empty())
                    {
                        writer.fPoint(event + offsetof(tEvent, mTag), writer.fStringEntry(source.mTag));
                    }
                });
            // Offset 0 is the pack's root record.
            writer.fPoint(at + offsetof(tKeyFrameAnimation, mPackFile), 0);
        });
    image = writer.fFinish();
    return true;
}

// ---- Motion maps ----

struct tSourceTrack
{
    // The order counts: fCompileMotionMap uses the values 0, 1 and 2 as indices into its counts of
    // stacks, blends and leaves.
    enum class tKind
    {
        cStack,
        cBlend,
        cLeaf
    };
    tKind mKind = tKind::cStack;
    std::string mName;
    // A leaf's settings.
    f32 mTimeScaleMin = 1.0f;
    f32 mTimeScaleMax = 1.0f;
    // cNoRandomGroup marks a leaf outside all groups. The highest number 'group' accepts is one
    // below it, so no given group can be mistaken for none.
    u16 mRandomGroupIndex = tMotionMapFile::cNoRandomGroup;
    u8 mRandomGroupStart = 0;
    u8 mRandomGroupEnd = 0;
    // A blend node's settings.
    f32 mBlendInTime = 0.25f;
    f32 mBlendOutStart = 0.0f;
    f32 mBlendOutTime = 0.25f;
    f32 mACurve = 0.0f;
    f32 mBCurve = 1.0f;
    f32 mTimeScale = 1.0f;
    f32 mDigitalThreshold = 0.0f;
    u8 mDigital = 0;
    u8 mOneShot = 0;
    // Indices into the list of tracks rather than pointers, because that list grows while the tree
    // is being read.
    std::vector<std::size_t> mChildren;
};

// The settings ("WORD NUMBER...", each number written where the setting says) and the flags
// (single words setting a byte to 1) of a directive, from word `at` to the end of the line.
struct tSetting
{
    // The number of pointers says how many numbers the setting takes, and they are filled in this
    // order. All are read as f32; those of an effect that must be whole are checked afterwards by
    // fWholeSetting.
    const char* mWord;
    std::vector<f32*> mValues;
};
struct tFlag
{
    const char* mWord;
    u8* mValue;
};

bool fReadSettings(tParser& parser, const tLine& line, std::size_t at, const std::vector<tSetting>& settings,
                   const std::vector<tFlag>& flags)
{
    // Settings and flags may come in any order, and a repeated setting overwrites its former
    // value. On a fault the numbers read so far stay in their targets, so the callers give up the
    // whole compile when this returns false.
    for (std::size_t w = at; w < line.mWords.size(); ++w)
    {
        const std::string& word = line.mWords[w];
        const auto setting = std::find_if(settings.begin(), settings.end(),
                                          [&word](const tSetting& s) { return word == s.mWord; });
        const auto flag =
            std::find_if(flags.begin(), flags.end(), [&word](const tFlag& f) { return word == f.mWord; });
        if (setting != settings.end())
        {
            // The inner loop moves w over the numbers: 'timescale 0.9 1.1' uses up three words,
            // and the outer loop continues with the fourth.
            for (f32* value : setting->mValues)
            {
                const std::optional<f32> number = parser.fNumber(line, ++w);
                if (!number)
                {
                    return false;
                }
                *value = *number;
            }
        }
        else if (flag != flags.end())
        {
            *flag->mValue = 1;
        }
        else
        {
            return parser.fFail(line, "'" + word + "' is no '" + line.mWords[0] + "' setting");
        }
    }
    return true;
}

// Fills the node at `at` from tracks[index] and recurses into its children. A leaf gets mAnim and
// a blend gets mBlend; a stack gets neither, and no other mark of the kind is written. The
// recursion goes as deep as the source's nesting, which fCompileMotionMap caps at cMaxDepth.
void fWriteTrack(ImageWriter& writer, u32 at, const std::vector<tSourceTrack>& tracks, std::size_t index)
{
    using tTrack = tMotionMapFile::tTrack;
    const tSourceTrack& track = tracks[index];
    if (track.mKind == tSourceTrack::tKind::cLeaf)
    {
        using tData = tMotionMapFile::tAnimTrackData;
        const u32 data = writer.fRun<tData>();
        writer.fPoint(at + offsetof(tTrack, mAnim), data);
        writer.fWrite<f32>(data + offsetof(tData, mTimeScaleMin), track.mTimeScaleMin);
        writer.fWrite<f32>(data + offsetof(tData, mTimeScaleMax), track.mTimeScaleMax);
        writer.fWrite<u16>(data + offsetof(tData, mRandomGroupIndex), track.mRandomGroupIndex);
        writer.fWrite<u8>(data + offsetof(tData, mRandomGroupStart), track.mRandomGroupStart);
        writer.fWrite<u8>(data + offsetof(tData, mRandomGroupEnd), track.mRandomGroupEnd);
        writer.fPoint(data + offsetof(tData, mName), writer.fStringEntry(track.mName));
        // A leaf has no children to write: 'leaf' opens no node that could receive any.
        return;
    }
    if (track.mKind == tSourceTrack::tKind::cBlend)
    {
        using tData = tMotionMapFile::tBlendTrackData;
        const u32 data = writer.fRun<tData>();
        writer.fPoint(at + offsetof(tTrack, mBlend), data);
        writer.fWrite<f32>(data + offsetof(tData, mBlendInTime), track.mBlendInTime);
        writer.fWrite<f32>(data + offsetof(tData, mBlendOutStart), track.mBlendOutStart);
        writer.fWrite<f32>(data + offsetof(tData, mBlendOutTime), track.mBlendOutTime);
        writer.fWrite<f32>(data + offsetof(tData, mACurve), track.mACurve);
        writer.fWrite<f32>(data + offsetof(tData, mBCurve), track.mBCurve);
        writer.fWrite<f32>(data + offsetof(tData, mTimeScale), track.mTimeScale);
        writer.fWrite<f32>(data + offsetof(tData, mDigitalThresold), track.mDigitalThreshold);
        writer.fWrite<u8>(data + offsetof(tData, mDigital), track.mDigital);
        writer.fWrite<u8>(data + offsetof(tData, mOneShot), track.mOneShot);
        writer.fPoint(data + offsetof(tData, mName), writer.fStringEntry(track.mName));
    }
    // The children form an array of pointers, each to a record of its own. A child's record is
    // made when its pointer is written and is filled at once, so a subtree is complete before the
    // next sibling starts.
    fWriteArray<Ptr<tTrack>>(writer, at + offsetof(tTrack, mChildren), track.mChildren,
                             [&](u32 item, std::size_t child)
                             {
                                 const u32 node = writer.fRun<tTrack>();
                                 writer.fPoint(item, node);
                                 fWriteTrack(writer, node, tracks, child);
                             });
}

bool fCompileMotionMap(const std::vector<tLine>& lines, std::vector<u8>& image, std::string& error)
{
    tParser parser(error);
    std::vector<tSourceTrack> tracks;
    // The indices of the nodes not yet closed, outermost first; the last one receives new
    // children.
    std::vector<std::size_t> open;
    u32 groups = 0;
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tLine& line = lines[l];
        const std::string& directive = line.mWords[0];
        if (directive == "end")
        {
            if (line.mWords.size() != 1 || open.empty())
            {
                return parser.fFail(line, "'end' closes an open 'stack' or 'blend', alone on its line");
            }
            open.pop_back();
            continue;
        }
        if (directive != "stack" && directive != "blend" && directive != "leaf")
        {
            return parser.fFail(line, "'" + directive + "' is no motion-map directive");
        }
        // Nodes exist but none is open: the root has been closed, or it was a leaf. A further node
        // would be a second root.
        if (open.empty() && !tracks.empty())
        {
            return parser.fFail(line, "a motion map has one root node");
        }
        // open.size() counts the ancestors of the new node. The root has none and is at depth 1,
        // so a node at depth cMaxDepth is still accepted.
        if (open.size() >= tMotionMapFile::cMaxDepth)
        {
            return parser.fFail(line,
                                "nodes nest at most " + std::to_string(tMotionMapFile::cMaxDepth) + " deep");
        }
        tSourceTrack track;
        if (directive == "stack")
        {
            if (line.mWords.size() != 1)
            {
                return parser.fFail(line, "'stack' stands alone on its line");
            }
        }
        else if (line.mWords.size() < 2)
        {
            return parser.fFail(line, "'" + directive + "' needs a name");
        }
        else
        {
            track.mName = line.mWords[1];
        }
        if (directive == "blend")
        {
            track.mKind = tSourceTrack::tKind::cBlend;
            tSourceTrack& blend = track;
            if (!fReadSettings(parser, line, 2,
                               {{"in", {&blend.mBlendInTime}},
                                {"outstart", {&blend.mBlendOutStart}},
                                {"out", {&blend.mBlendOutTime}},
                                {"a", {&blend.mACurve}},
                                {"b", {&blend.mBCurve}},
                                {"timescale", {&blend.mTimeScale}},
                                {"threshold", {&blend.mDigitalThreshold}}},
                               {{"digital", &blend.mDigital}, {"oneshot", &blend.mOneShot}}))
            {
                return false;
            }
        }
        else if (directive == "leaf")
        {
            track.mKind = tSourceTrack::tKind::cLeaf;
            tSourceTrack& anim = track;
            std::size_t w = 2;
            // 'group' is accepted right after the name and nowhere else on the line. It is read
            // apart from the other settings because its number is a whole index and not an f32.
            if (w < line.mWords.size() && line.mWords[w] == "group")
            {
                const std::optional<u32> group =
                    parser.fWhole(line, w + 1, tMotionMapFile::cNoRandomGroup - 1);
                if (!group)
                {
                    return false;
                }
                anim.mRandomGroupIndex = static_cast<u16>(*group);
                // The count is the highest index plus one, whether or not the numbers below it are
                // used: groups 0 and 4 make 5.
                groups = std::max(groups, *group + 1);
                w += 2;
            }
            // Starts at word 2, or at word 4 behind a group. A leaf's 'timescale' takes two
            // numbers, minimum and maximum, where a blend's takes one.
            if (!fReadSettings(parser, line, w, {{"timescale", {&anim.mTimeScaleMin, &anim.mTimeScaleMax}}},
                               {{"start", &anim.mRandomGroupStart}, {"end", &anim.mRandomGroupEnd}}))
            {
                return false;
            }
            if ((anim.mRandomGroupStart != 0 || anim.mRandomGroupEnd != 0) &&
                anim.mRandomGroupIndex == tMotionMapFile::cNoRandomGroup)
            {
                return parser.fFail(line, "'start' and 'end' belong to a leaf of a group");
            }
        }
        // The index the node will have once it is pushed. The parent records it first, while the
        // list still has its old size.
        const std::size_t index = tracks.size();
        if (!open.empty())
        {
            tracks[open.back()].mChildren.push_back(index);
        }
        tracks.push_back(std::move(track));
        // A leaf stays closed, so it takes no 'end' and the next node becomes its sibling.
        if (directive != "leaf")
        {
            open.push_back(index);
        }
    }
    // Reported on the last line, as the source ended there with nodes still open.
    if (!open.empty())
    {
        return parser.fFail(lines.back(), std::to_string(open.size()) + " node(s) left without 'end'");
    }

    ImageWriter writer;
    writer.fRoot<tMotionMapFile>();
    writer.fFileHeader(FixedId::tMotionMapFile, cMotionMapFileVersion);
    u32 counts[3] = {};
    for (const tSourceTrack& track : tracks)
    {
        ++counts[static_cast<int>(track.mKind)];
    }
    writer.fWrite<u32>(offsetof(tMotionMapFile, mNumStackTracks), counts[0]);
    writer.fWrite<u32>(offsetof(tMotionMapFile, mNumBlendTracks), counts[1]);
    writer.fWrite<u32>(offsetof(tMotionMapFile, mNumAnimTracks), counts[2]);
    writer.fWrite<u32>(offsetof(tMotionMapFile, mNumRandomGroups), groups);
    // A source with nothing but 'motionmap' yields zero counts and no root. Otherwise track 0 is
    // the root: it was read first, and the one-root check put all others below it.
    if (!tracks.empty())
    {
        const u32 root = writer.fRun<tMotionMapFile::tTrack>();
        writer.fPoint(offsetof(tMotionMapFile, mRoot), root);
        fWriteTrack(writer, root, tracks, 0);
    }
    image = writer.fFinish();
    return true;
}

// ---- Anim maps ----

struct tSourceSwitch
{
    // Its meaning depends on the node. In one opened by 'when' it is the number of the context to
    // look at; in one opened by 'is' it is the value to match, 0xFFFFFFFF for 'unset'; in a
    // mapping's root it stays 0.
    u32 mIndex = 0;
    // Indices into the list of switches, as mLeaves holds indices into the list of candidates;
    // both lists grow while the tree is read.
    std::vector<std::size_t> mBranches;
    std::vector<std::size_t> mLeaves;
};

struct tSourceAnimRef
{
    std::string mPack;
    std::string mName;
    f32 mTimeScale = 1.0f;
    f32 mWeight = 1.0f;
};

struct tSourceMapping
{
    std::string mName;
    std::size_t mRoot = 0;
    // The contexts that the mapping's 'when' nodes read, at any depth, each listed once.
    std::vector<u32> mContexts;
};

// Writes the switch trees of all mappings. One object serves the whole file, so mPacks carries
// over from mapping to mapping and a pack named by several candidates gets a single resource
// entry. The references are to the compiler's own lists, which no longer change when writing
// begins.
struct tAniMapWriter
{
    ImageWriter& mWriter;
    const std::vector<tSourceSwitch>& mSwitches;
    const std::vector<tSourceAnimRef>& mRefs;
    std::map<std::string, u32> mPacks;

    // Fills the record at `at`, creating its branches depth first in listing order. That order is
    // part of the format's meaning, since the search takes the first case that yields candidates.
    void fWriteSwitch(u32 at, std::size_t index)
    {
        using tSwitch = tAniMapFile::tContextSwitch;
        using tRef = tAniMapFile::tAnimRef;
        const tSourceSwitch& node = mSwitches[index];
        mWriter.fWrite<u32>(at + offsetof(tSwitch, mIndex), node.mIndex);
        fWriteArray<Ptr<tSwitch>>(mWriter, at + offsetof(tSwitch, mBranches), node.mBranches,
                                  [this](u32 item, std::size_t branch)
                                  {
                                      const u32 child = mWriter.fRun<tSwitch>();
                                      mWriter.fPoint(item, child);
                                      fWriteSwitch(child, branch);
                                  });
        fWriteArray<Ptr<tRef>>(
            mWriter, at + offsetof(tSwitch, mLeaves), node.mLeaves,
            [this](u32 item, std::size_t leaf)
            {
                const tSourceAnimRef& source = mRefs[leaf];
                const u32 ref = mWriter.fRun<tRef>();
                mWriter.fPoint(item, ref);
                // The key is the path as fCompiledResourcePath gave it, so entries are shared by
                // resource and not by how the source spelled the path.
                auto pack = mPacks.find(source.mPack);
                if (pack == mPacks.end())
                {
                    pack = mPacks
                               .emplace(source.mPack,
                                        mWriter.fResourcePtrEntry(FixedId::tAnimPackFile, source.mPack))
                               .first;
                }
                mWriter.fPoint(ref + offsetof(tRef, mAnimPack), pack->second);
                mWriter.fPoint(ref + offsetof(tRef, mAnimName), mWriter.fStringEntry(source.mName));
                mWriter.fWrite<f32>(ref + offsetof(tRef, mTimeScale), source.mTimeScale);
                mWriter.fWrite<f32>(ref + offsetof(tRef, mSelectionWeight), source.mWeight);
            });
    }
};

bool fCompileAniMap(const std::vector<tLine>& lines, std::vector<u8>& image, std::string& error)
{
    tParser parser(error);
    std::vector<u32> contexts;
    std::vector<tSourceMapping> mappings;
    std::vector<tSourceSwitch> switches;
    std::vector<tSourceAnimRef> refs;
    // The open nodes of the current mapping: its root selector, then context and selector nodes
    // alternating.
    std::vector<std::size_t> open;
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tLine& line = lines[l];
        const std::string& directive = line.mWords[0];
        // Sizes alternate between the two kinds: 1 is the mapping's root, 2 a 'when', 3 an 'is', 4
        // a 'when' inside it. Size 0, before the first mapping, is even too, but directives that
        // use this value are turned away by then.
        const bool inContextNode = open.size() % 2 == 0;
        if (directive == "context")
        {
            const std::optional<u32> value =
                line.mWords.size() == 2 ? parser.fWhole(line, 1, 0xFFFFFFFF) : std::nullopt;
            if (!value)
            {
                return line.mWords.size() == 2 ? false
                                               : parser.fFail(line, "'context' takes an enumeration value");
            }
            // Contexts are numbered by their place in this list. They may also be listed between
            // mappings; a 'when' can name those above it.
            contexts.push_back(*value);
        }
        else if (directive == "mapping")
        {
            // A mapping has no 'end' of its own: the next 'mapping' or the end of the source
            // closes it. A size above 1 means that a 'when' or 'is' is still open.
            if (line.mWords.size() != 2 || open.size() > 1)
            {
                return parser.fFail(line, "'mapping LEAF' comes when every 'when' and 'is' has its 'end'");
            }
            // Forgets the previous mapping's root and opens the new one, whose index is the size
            // of the list just before it is added.
            open.assign(1, switches.size());
            switches.emplace_back();
            mappings.push_back({line.mWords[1], open[0], {}});
        }
        else if (open.empty())
        {
            return parser.fFail(line, "'" + directive + "' belongs to a mapping");
        }
        else if (directive == "when" || directive == "is")
        {
            // True for a 'when' directly under a 'when' and for an 'is' that is not under one.
            // Both are refused, which keeps the two kinds alternating.
            if ((directive == "when") == inContextNode)
            {
                return parser.fFail(line, directive == "when" ? "'when' opens under a mapping or an 'is'"
                                                              : "'is' opens under a 'when'");
            }
            // The mapping's root is counted in this depth.
            if (open.size() >= tAniMapFile::cMaxDepth)
            {
                return parser.fFail(line,
                                    "nodes nest at most " + std::to_string(tAniMapFile::cMaxDepth) + " deep");
            }
            if (line.mWords.size() != 2)
            {
                return parser.fFail(line, "'" + directive + "' takes one value");
            }
            tSourceSwitch node;
            if (directive == "is" && line.mWords[1] == "unset")
            {
                node.mIndex = 0xFFFFFFFF;
            }
            else
            {
                const std::optional<u32> value = parser.fWhole(line, 1, 0xFFFFFFFF);
                if (!value)
                {
                    return false;
                }
                // With two contexts listed so far, 'when' accepts 0 and 1. An 'is' value is an
                // enumeration value and has no such bound.
                if (directive == "when" && *value >= contexts.size())
                {
                    return parser.fFail(line, "context " + std::to_string(*value) + " is not listed before");
                }
                node.mIndex = *value;
            }
            if (directive == "when")
            {
                // Gathers the distinct contexts in order of first use: whens on 2, 0 and 2 again
                // leave 2 0.
                std::vector<u32>& read = mappings.back().mContexts;
                if (std::find(read.begin(), read.end(), node.mIndex) == read.end())
                {
                    read.push_back(node.mIndex);
                }
            }
            // The index is noted before the push, when it equals the list's size. The parent is
            // reached by index because its address may change as the list grows.
            switches[open.back()].mBranches.push_back(switches.size());
            open.push_back(switches.size());
            switches.push_back(node);
        }
        else if (directive == "end")
        {
            // The mapping's root sits at position 0 and is not closed by 'end', hence the test for
            // 2 rather than 1.
            if (line.mWords.size() != 1 || open.size() < 2)
            {
                return parser.fFail(line, "'end' closes an open 'when' or 'is', alone on its line");
            }
            open.pop_back();
        }
        else if (directive == "anim")
        {
            if (line.mWords.size() < 3)
            {
                return parser.fFail(line, "'anim' needs a pack and a name");
            }
            tSourceAnimRef ref;
            ref.mPack = fCompiledResourcePath(line.mWords[1]);
            ref.mName = line.mWords[2];
            if (!fReadSettings(parser, line, 3,
                               {{"timescale", {&ref.mTimeScale}}, {"weight", {&ref.mWeight}}}, {}))
            {
                return false;
            }
            // The candidate goes to the innermost open node, whichever kind it is: directly under
            // the mapping or a 'when' it is a default, under an 'is' it belongs to that case.
            switches[open.back()].mLeaves.push_back(refs.size());
            refs.push_back(ref);
        }
        else
        {
            return parser.fFail(line, "'" + directive + "' is no anim-map directive");
        }
    }
    // The mapping's root may stay open, so it is left out of the count in the message.
    if (open.size() > 1)
    {
        return parser.fFail(lines.back(), std::to_string(open.size() - 1) + " node(s) left without 'end'");
    }

    ImageWriter writer;
    writer.fRoot<tAniMapFile>();
    writer.fFileHeader(FixedId::tAniMapFile, cAniMapFileVersion);
    tAniMapWriter switchWriter{writer, switches, refs, {}};
    fWriteArray<tAniMapFile::tMapping>(
        writer, offsetof(tAniMapFile, mMappings), mappings,
        [&](u32 at, const tSourceMapping& mapping)
        {
            using tMapping = tAniMapFile::tMapping;
            writer.fPoint(at + offsetof(tMapping, mName), writer.fStringEntry(mapping.mName));
            const u32 root = writer.fRun<tAniMapFile::tContextSwitch>();
            writer.fPoint(at + offsetof(tMapping, mRoot), root);
            switchWriter.fWriteSwitch(root, mapping.mRoot);
            fWriteValues<u32>(writer, at + offsetof(tMapping, mContextsIndexed), mapping.mContexts);
        });
    fWriteValues<u32>(writer, offsetof(tAniMapFile, mContexts), contexts);
    image = writer.fFinish();
    return true;
}

// ---- Effects ----

struct tSourceFxGraph
{
    // The name of the array the graph goes to; fWriteGraphList picks graphs by this word.
    std::string mList;
    Effects::tGraphValueType mType = Effects::tGraphValueType::cF32;
    u8 mStep = 0;
    u8 mRandom = 0;
    // Baked into 128 samples (2 for one key) as the run time bakes its key-frame graphs.
    u8 mBaked = 0;
    u8 mHold = 0;
    // Read for baked graphs alone, as mHold is, while mStep and mRandom are read for the others.
    // fCompileFx refuses a mix, since a setting of the wrong kind would otherwise be dropped
    // without a word.
    f32 mRange[2] = {0.0f, 0.0f};
    std::vector<Effects::tKeyedSourceGraph::tKey> mKeys;
};

struct tSourceFxDef
{
    enum class tKind
    {
        cParticles,
        cMesh,
        cAttractor,
        cLight,
    };
    tKind mKind = tKind::cParticles;
    std::string mName;
    std::string mMesh;
    // A whole number held as f32 because fReadSettings writes to f32. The sort mode, type, id and
    // flags are held the same way, and fWholeSetting checks them before they are converted.
    f32 mEmitter = 0.0f;
    f32 mSort = 0.0f;
    f32 mType = 0.0f;
    f32 mId = 0.0f;
    u8 mLocalSpace = 0;
    f32 mFlags = 0.0f;
    f32 mGhosts[2] = {60.0f, 0.5f};
    u8 mInRadius = 0;
    u8 mDirection = 0;
    // Empty unless given.
    f32 mBox[6] = {1e10f, 1e10f, 1e10f, -1e10f, -1e10f, -1e10f};
    std::vector<tSourceFxGraph> mGraphs;
};

// A setting read as a number that must be whole and at most `maximum`.
bool fWholeSetting(tParser& parser, const tLine& line, f32 value, const char* what, u32 maximum)
{
    // 2.5 fails because it differs from its floor, and so does NaN, which is unequal even to
    // itself. Values that pass convert to an integer without loss.
    if (value < 0.0f || value > static_cast<f32>(maximum) || value != std::floor(value))
    {
        return parser.fFail(line, std::string("'") + what + "' takes a whole number from 0 to " +
                                      std::to_string(maximum));
    }
    return true;
}

// The graph's record in the image, built from its keys the way the effect runtime builds
// graphs from its editable ones; its offset.
template <u32 N, typename tRecord>
u32 fWriteVectorGraph(ImageWriter& writer, const Effects::tBinaryGraph& built)
{
    // The cast is right only when N matches the graph's value type; the switch in fWriteGraph
    // pairs the two.
    const auto& graph = static_cast<const Effects::tBinaryVectorGraph<N>&>(built);
    const u32 at = writer.fRecords<tRecord>();
    const u32 keys = graph.fKeyCount();
    // A graph without keys leaves both array fields untouched, while its flags and ranges are
    // still written.
    if (keys != 0)
    {
        // The record holds the key array at byte 32 and the value range from byte 40. These
        // offsets are literals, so the four record types that fWriteGraph passes as tRecord must
        // keep that layout for their N.
        const u32 run = writer.fArray<QuantizedVector<N>>(at + 32, keys);
        const u32 random = writer.fArray<tRandomKey>(at + offsetof(lip::tBinaryGraph, mRandomKeys), keys);
        for (u32 i = 0; i < keys; ++i)
        {
            for (u32 c = 0; c < N; ++c)
            {
                // Keys lie flat, N u16 to a key: with N = 3, component 1 of key 2 is value number
                // 7 and goes to byte 14 of the run.
                writer.fWrite<u16>(run + (i * N + c) * 2, graph.mKeys[i * N + c]);
            }
            // A random key is two u16 side by side, 4 bytes per key. There is one pair for the
            // whole key, however many channels it has.
            writer.fWrite<u16>(random + i * 4, graph.mRandomKeys[2 * i]);
            writer.fWrite<u16>(random + i * 4 + 2, graph.mRandomKeys[2 * i + 1]);
        }
    }
    writer.fWrite<Math::tVec2f>(at + offsetof(lip::tBinaryGraph, mRandomMin), graph.mRandomMin);
    writer.fWrite<Math::tVec2f>(at + offsetof(lip::tBinaryGraph, mRandomMax), graph.mRandomMax);
    writer.fWrite<u16>(at + offsetof(lip::tBinaryGraph, mUseLerp), graph.mUseLerp);
    writer.fWrite<u16>(at + offsetof(lip::tBinaryGraph, mUseRandom), graph.mUseRandom);
    for (u32 c = 0; c < N; ++c)
    {
        // N minimums, then N maximums of 4 bytes each: with N = 3 they start at bytes 40 and 52.
        writer.fWrite<f32>(at + 40 + 4 * c, graph.mMin[c]);
        writer.fWrite<f32>(at + 40 + 4 * N + 4 * c, graph.mMax[c]);
    }
    return at;
}

// The source of a baked graph: its keys baked into the sample table.
Effects::tSourceGraph* fBakedSource(const tSourceFxGraph& source)
{
    // The random range, the hold flag and the keys are all in place before fBake runs. The caller
    // gets a bare pointer and looks after the object's references.
    auto* baked = new Effects::tKeyframeGraph(source.mType);
    baked->fSetRandomRange(source.mRange[0], source.mRange[1]);
    baked->fSetHoldLast(source.mHold != 0);
    for (const Effects::tKeyedSourceGraph::tKey& key : source.mKeys)
    {
        baked->fAddKey({key.mTime, key.mValue});
    }
    baked->fBake();
    return baked;
}

u32 fWriteGraph(ImageWriter& writer, const tSourceFxGraph& source)
{
    // Both kinds of source go on through their common base, so the code after this treats them
    // alike. 'step' is handed over inverted: the constructor's flag is true when the setting is
    // absent.
    Effects::tSourceGraph* keyed =
        source.mBaked != 0 ? fBakedSource(source)
                           : new Effects::tKeyedSourceGraph(source.mType, source.mKeys, source.mStep == 0,
                                                            source.mRandom != 0);
    keyed->fAddRef();
    keyed->fAddRef();
    const std::unique_ptr<Effects::tBinaryGraph> graph = Effects::tBinaryGraph::fCreateForSource(keyed);
    graph->fBuildFrom(*keyed);
    keyed->fRelease();
    // Picks the channel count and the record type together. The default branch is v4, the one type
    // that 'graph' accepts besides the three above.
    switch (source.mType)
    {
        case Effects::tGraphValueType::cF32:
            return fWriteVectorGraph<1, tBinaryF32Graph>(writer, *graph);
        case Effects::tGraphValueType::cVec2:
            return fWriteVectorGraph<2, tBinaryV2Graph>(writer, *graph);
        case Effects::tGraphValueType::cVec3:
            return fWriteVectorGraph<3, tBinaryV3Graph>(writer, *graph);
        default:
            return fWriteVectorGraph<4, tBinaryV4Graph>(writer, *graph);
    }
}

// The definition's graphs of one list into the pointer array at `field`.
void fWriteGraphList(ImageWriter& writer, u32 field, const tSourceFxDef& def, const char* list)
{
    // Keeps the source order within the list. With no graph of that name the field stays a null
    // array. The name is compared as text, so it has to be spelled as fCompileFx accepts it.
    std::vector<const tSourceFxGraph*> graphs;
    for (const tSourceFxGraph& graph : def.mGraphs)
    {
        if (graph.mList == list)
        {
            graphs.push_back(&graph);
        }
    }
    fWriteArray<Ptr<lip::tBinaryGraph>>(writer, field, graphs,
                                        [&writer](u32 at, const tSourceFxGraph* graph)
                                        { writer.fPoint(at, fWriteGraph(writer, *graph)); });
}

// The particles' draw: the particle material (vertex colour) blended over what lies behind
// them by their alpha, depth tested without depth writes, both faces drawn.
void fWriteParticleMaterial(ImageWriter& writer, u32 def)
{
    constexpr u32 cFlags = Gfx::tRenderState::cNoCulling | Gfx::tRenderState::cBlend |
                           Gfx::tRenderState::cColorWrites | Gfx::tRenderState::cDepthTest;
    // Source alpha, inverse source alpha.
    constexpr u8 cBlend = 0x32;
    // The draw state is stored twice, in the definition and in its material, from the same two
    // constants. In the definition the blend byte is the second lowest of the word at offset 4
    // (0x32 << 8 is 0x3200); in the material it is a byte field of its own.
    const u32 state = def + offsetof(tParticleSystemDef, mRenderState);
    writer.fWrite<u32>(state, cFlags);
    writer.fWrite<u32>(state + 4, static_cast<u32>(cBlend) << 8);
    const u32 material = writer.fRecords<lip::tParticleMaterial>(1);
    writer.fPoint(def + offsetof(tParticleSystemDef, mMaterial), material);
    const Ekr::tResourceId file = fResourceIdFromPath(tFilePathPtr("shaders/engine/particle.mtlb"));
    writer.fPoint(material + offsetof(lip::tMaterial, mMaterialFile),
                  writer.fResourcePtrEntry(FixedId::tMaterialFile, file.mPath.fView()));
    const u32 materialState = material + offsetof(lip::tMaterial, mRenderState);
    writer.fWrite<u32>(materialState + offsetof(lip::tRenderState, mFlags), cFlags);
    writer.fWrite<u8>(materialState + offsetof(lip::tRenderState, mSrcDstBlend), cBlend);
}

template <typename tRecord>
u32 fWriteFxDefBase(ImageWriter& writer, const tSourceFxDef& def)
{
    // The part all four kinds share, in a record of the kind's own type, so that the caller can
    // add its fields behind it. mBounds is two vectors in a row: the maximum starts 3 * 4 = 12
    // bytes after the minimum.
    const u32 at = writer.fRecords<tRecord>();
    writer.fWrite<Math::tVec3f>(at + offsetof(tEntityDef, mBounds), {def.mBox[0], def.mBox[1], def.mBox[2]});
    writer.fWrite<Math::tVec3f>(at + offsetof(tEntityDef, mBounds) + 12,
                                {def.mBox[3], def.mBox[4], def.mBox[5]});
    writer.fWrite<tMat3f>(at + offsetof(tEntityDef, mObjectToLocal), tMat3f::cIdentity);
    writer.fWrite<tMat3f>(at + offsetof(tEntityDef, mLocalToObject), tMat3f::cIdentity);
    return at;
}

// Writes one definition with its graphs and returns its offset. The float settings were checked
// while reading against limits that fit their targets (an emitter up to 5 and a sort mode up to
// 255 go into a u8), so the casts here lose nothing.
u32 fWriteFxDef(ImageWriter& writer, const tSourceFxDef& def)
{
    switch (def.mKind)
    {
        case tSourceFxDef::tKind::cParticles:
        {
            using T = tParticleSystemDef;
            const u32 at = fWriteFxDefBase<T>(writer, def);
            writer.fPoint(at + offsetof(T, mParticleSystemName), writer.fStringEntry(def.mName));
            // The state is embedded in the definition, so the fields of its three graph lists are
            // addressed relative to it.
            const u32 state = at + offsetof(T, mState);
            fWriteGraphList(writer, state + offsetof(tBinaryParticleSystemState, mEmissionGraphs), def,
                            "emission");
            fWriteGraphList(writer, state + offsetof(tBinaryParticleSystemState, mPerParticleGraphs), def,
                            "particle");
            fWriteGraphList(writer, state + offsetof(tBinaryParticleSystemState, mMeshGraphs), def, "mesh");
            writer.fWrite<u32>(at + offsetof(T, mLocalSpace), def.mLocalSpace);
            writer.fWrite<f32>(at + offsetof(T, mUpdateSpeedMultiplier), 1.0f);
            writer.fWrite<f32>(at + offsetof(T, mLodFactor), 1.0f);
            writer.fWrite<f32>(at + offsetof(T, mGhostParticleFrequency), def.mGhosts[0]);
            writer.fWrite<f32>(at + offsetof(T, mGhostParticleLifetime), def.mGhosts[1]);
            // The flags are stored in the state and again in the definition; a change to one has
            // to reach the other.
            writer.fWrite<u32>(state + offsetof(tBinaryParticleSystemState, mSystemFlags),
                               static_cast<u32>(def.mFlags));
            writer.fWrite<u32>(at + offsetof(T, mSystemFlags), static_cast<u32>(def.mFlags));
            writer.fWrite<u8>(at + offsetof(T, mEmitterType), static_cast<u8>(def.mEmitter));
            writer.fWrite<u8>(at + offsetof(T, mSortMode), static_cast<u8>(def.mSort));
            fWriteParticleMaterial(writer, at);
            return at;
        }
        case tSourceFxDef::tKind::cMesh:
        {
            using T = tMeshSystemDef;
            const u32 at = fWriteFxDefBase<T>(writer, def);
            // Unlike the other kinds, a mesh system keeps its binary data in a record of its own
            // behind a pointer.
            const u32 data = writer.fRun<tBinaryFxMeshSystemData>();
            writer.fPoint(at + offsetof(T, mBinaryData), data);
            writer.fWrite<u8>(data + offsetof(tBinaryFxMeshSystemData, mEmitterType),
                              static_cast<u8>(def.mEmitter));
            writer.fWrite<u32>(data + offsetof(tBinaryFxMeshSystemData, mSystemFlags),
                               static_cast<u32>(def.mFlags));
            fWriteGraphList(writer, data + offsetof(tBinaryFxMeshSystemData, mGraphs), def, "graphs");
            writer.fPoint(at + offsetof(T, mFxMeshSystemName), writer.fStringEntry(def.mName));
            // The mesh path is stored as the source spells it, without passing through
            // fCompiledResourcePath as pack and skeleton paths do.
            writer.fPoint(at + offsetof(T, mMeshResourceFile), writer.fStringEntry(def.mMesh));
            return at;
        }
        case tSourceFxDef::tKind::cAttractor:
        {
            using T = tParticleAttractorDef;
            const u32 at = fWriteFxDefBase<T>(writer, def);
            const u32 data = at + offsetof(T, mBinaryData);
            writer.fWrite<u8>(data + offsetof(tBinaryAttractorData, mType), static_cast<u8>(def.mType));
            writer.fWrite<u32>(data + offsetof(tBinaryAttractorData, mId), static_cast<u32>(def.mId));
            writer.fWrite<u32>(data + offsetof(tBinaryAttractorData, mParticleMustBeInRadius), def.mInRadius);
            writer.fWrite<u32>(data + offsetof(tBinaryAttractorData, mAffectParticlesDirection),
                               def.mDirection);
            // The two switches, like the type and the id below, are kept both in the binary data
            // and in the definition, and both copies come from the same setting.
            writer.fWrite<u32>(at + offsetof(T, mParticleMustBeInRadius), def.mInRadius);
            writer.fWrite<u32>(at + offsetof(T, mAffectParticlesDirection), def.mDirection);
            fWriteGraphList(writer, data + offsetof(tBinaryAttractorData, mGraphs), def, "graphs");
            writer.fWrite<u8>(at + offsetof(T, mType), static_cast<u8>(def.mType));
            writer.fWrite<u32>(at + offsetof(T, mId), static_cast<u32>(def.mId));
            writer.fPoint(at + offsetof(T, mAttractorName), writer.fStringEntry(def.mName));
            return at;
        }
        // The light is the kind left over. It has no name, and nothing but its box and its graphs
        // comes from the source.
        default:
        {
            using T = tAnimatedLightDef;
            const u32 at = fWriteFxDefBase<T>(writer, def);
            fWriteGraphList(writer,
                            at + offsetof(T, mBinaryData) + offsetof(tBinaryAnimatedLightData, mGraphs), def,
                            "graphs");
            return at;
        }
    }
}

// Keeps no pointer to what is being read: a graph goes to the last definition, and a key to the
// last graph of that definition. A new definition starts without graphs, so a key right after it
// is refused instead of joining the previous definition's graph.
bool fCompileFx(const std::vector<tLine>& lines, std::vector<u8>& image, std::string& error)
{
    tParser parser(error);
    f32 lifetime = 1.0f;
    u8 randomStart = 0;
    std::vector<tSourceFxDef> defs;
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const tLine& line = lines[l];
        const std::string& directive = line.mWords[0];
        if (directive == "lifetime" || directive == "randomstart")
        {
            // Both directives concern the effect as a whole and are taken only while no definition
            // has been read.
            if (!defs.empty())
            {
                return parser.fFail(line, "'" + directive + "' comes before the first definition");
            }
            // Starts at word 0, so the directive itself is looked up as the setting or flag.
            // 'lifetime 2 randomstart' on one line therefore works as well.
            if (!fReadSettings(parser, line, 0, {{"lifetime", {&lifetime}}}, {{"randomstart", &randomStart}}))
            {
                return false;
            }
            continue;
        }
        if (directive == "particles" || directive == "mesh" || directive == "attractor" ||
            directive == "light")
        {
            tSourceFxDef def;
            // The word at which the settings start. It moves past the name and, for a mesh, past
            // the path: 1 for a light, 2 for particles and an attractor, 3 for a mesh.
            std::size_t w = 1;
            if (directive != "light")
            {
                if (line.mWords.size() < (directive == "mesh" ? 3u : 2u))
                {
                    return parser.fFail(line, directive == "mesh" ? "'mesh' needs a name and a mesh path"
                                                                  : "'" + directive + "' needs a name");
                }
                def.mName = line.mWords[w++];
            }
            // Holds pointers into this `def`, so it is built anew for each definition and used up
            // before `def` is moved into the list.
            const std::vector<tSetting> box = {
                {"box",
                 {&def.mBox[0], &def.mBox[1], &def.mBox[2], &def.mBox[3], &def.mBox[4], &def.mBox[5]}}};
            bool read = false;
            if (directive == "particles")
            {
                def.mKind = tSourceFxDef::tKind::cParticles;
                std::vector<tSetting> settings = box;
                settings.push_back({"emitter", {&def.mEmitter}});
                settings.push_back({"sort", {&def.mSort}});
                settings.push_back({"flags", {&def.mFlags}});
                settings.push_back({"ghosts", {&def.mGhosts[0], &def.mGhosts[1]}});
                // The chain stops at the first fault, so one message is written. 127 admits any
                // mix of the seven flag bits 1 to 64.
                read = fReadSettings(parser, line, w, settings, {{"localspace", &def.mLocalSpace}}) &&
                       fWholeSetting(parser, line, def.mEmitter, "emitter", 5) &&
                       fWholeSetting(parser, line, def.mSort, "sort", 255) &&
                       fWholeSetting(parser, line, def.mFlags, "flags", 127);
            }
            else if (directive == "mesh")
            {
                def.mKind = tSourceFxDef::tKind::cMesh;
                def.mMesh = line.mWords[w++];
                std::vector<tSetting> settings = box;
                settings.push_back({"emitter", {&def.mEmitter}});
                settings.push_back({"flags", {&def.mFlags}});
                // A mesh system has narrower limits: emitter shapes 0 to 4, and three flag bits, 1
                // + 2 + 4 = 7.
                read = fReadSettings(parser, line, w, settings, {}) &&
                       fWholeSetting(parser, line, def.mEmitter, "emitter", 4) &&
                       fWholeSetting(parser, line, def.mFlags, "flags", 7);
            }
            else if (directive == "attractor")
            {
                def.mKind = tSourceFxDef::tKind::cAttractor;
                std::vector<tSetting> settings = box;
                settings.push_back({"type", {&def.mType}});
                settings.push_back({"id", {&def.mId}});
                // The id passes through an f32, which holds whole numbers exactly up to 2^24 =
                // 16777216. Beyond that neighbours merge, 16777217 reading as 16777216, so the
                // limit stands there.
                read = fReadSettings(parser, line, w, settings,
                                     {{"inradius", &def.mInRadius}, {"direction", &def.mDirection}}) &&
                       fWholeSetting(parser, line, def.mType, "type", 3) &&
                       fWholeSetting(parser, line, def.mId, "id", 1u << 24);
            }
            else
            {
                def.mKind = tSourceFxDef::tKind::cLight;
                read = fReadSettings(parser, line, w, box, {});
            }
            if (!read)
            {
                return false;
            }
            defs.push_back(std::move(def));
            continue;
        }
        if (directive == "graph")
        {
            if (defs.empty())
            {
                return parser.fFail(line, "a graph belongs to a definition");
            }
            if (line.mWords.size() < 3)
            {
                return parser.fFail(line, "'graph' needs a list and a type");
            }
            tSourceFxDef& def = defs.back();
            tSourceFxGraph graph;
            graph.mList = line.mWords[1];
            const bool particles = def.mKind == tSourceFxDef::tKind::cParticles;
            // Checked against the kind of definition because fWriteFxDef asks for its lists by
            // name: a graph under another name would be left out of the image without notice.
            if (particles ? graph.mList != "emission" && graph.mList != "particle" && graph.mList != "mesh"
                          : graph.mList != "graphs")
            {
                return parser.fFail(
                    line, particles ? "a particle system's graphs go to 'emission', 'particle' or 'mesh'"
                                    : "this definition's graphs go to 'graphs'");
            }
            const std::string& type = line.mWords[2];
            if (type == "f32")
            {
                graph.mType = Effects::tGraphValueType::cF32;
            }
            else if (type == "v2" || type == "v3" || type == "v4")
            {
                // Turns the digit into the enumerator: v2 gives 1, v3 gives 2 and v4 gives 3. This
                // depends on the numbering of tGraphValueType.
                graph.mType = static_cast<Effects::tGraphValueType>(type[1] - '1');
            }
            else
            {
                return parser.fFail(line, "'" + type + "' is no graph type (f32, v2, v3 or v4)");
            }
            if (!fReadSettings(parser, line, 3, {{"range", {&graph.mRange[0], &graph.mRange[1]}}},
                               {{"step", &graph.mStep},
                                {"random", &graph.mRandom},
                                {"baked", &graph.mBaked},
                                {"hold", &graph.mHold}}))
            {
                return false;
            }
            // The test looks at the values, so 'range 0 0' passes without 'baked': it equals the
            // default and changes nothing.
            if (graph.mBaked == 0 && (graph.mHold != 0 || graph.mRange[0] != 0.0f || graph.mRange[1] != 0.0f))
            {
                return parser.fFail(line, "'hold' and 'range' belong to a baked graph");
            }
            if (graph.mBaked != 0 && (graph.mStep != 0 || graph.mRandom != 0))
            {
                return parser.fFail(line, "a baked graph takes neither 'step' nor 'random'");
            }
            def.mGraphs.push_back(std::move(graph));
            continue;
        }
        if (directive == "key")
        {
            if (defs.empty() || defs.back().mGraphs.empty())
            {
                return parser.fFail(line, "a key belongs to a graph");
            }
            tSourceFxGraph& graph = defs.back().mGraphs.back();
            const u32 channels = Effects::fGraphChannels(graph.mType);
            Effects::tKeyedSourceGraph::tKey key;
            // The word 'key', the time and one value per channel: at least 5 words for a v3. A
            // 'random' setting, if there is one, starts right behind them, at word 5 in that case.
            if (line.mWords.size() < 2 + channels)
            {
                return parser.fFail(line, "'key' needs a time and " + std::to_string(channels) + " value(s)");
            }
            const std::optional<f32> time = parser.fNumber(line, 1);
            if (!time)
            {
                return false;
            }
            if (*time < 0.0f || *time > 1.0f)
            {
                return parser.fFail(line, "a key's time lies from 0 to 1");
            }
            key.mTime = *time;
            f32* value = &key.mValue.x;
            for (u32 c = 0; c < channels; ++c)
            {
                const std::optional<f32> number = parser.fNumber(line, 2 + c);
                if (!number)
                {
                    return false;
                }
                value[c] = *number;
            }
            if (!fReadSettings(parser, line, 2 + channels,
                               {{"random", {&key.mRandomRange.x, &key.mRandomRange.y}}}, {}))
            {
                return false;
            }
            graph.mKeys.push_back(key);
            continue;
        }
        return parser.fFail(line, "'" + directive + "' is no effect directive");
    }

    ImageWriter writer;
    writer.fRoot<tFxFile>();
    writer.fFileHeader(FixedId::tFxFile, cFxFileVersion);
    writer.fWrite<f32>(offsetof(tFxFile, mLifetime), lifetime);
    writer.fWrite<u32>(offsetof(tFxFile, mFlags), randomStart != 0 ? tFxFile::cFlagRandomStart : 0u);
    // The stored box starts empty; loading grows it by the definitions'.
    writer.fWrite<Math::tVec3f>(offsetof(tFxFile, mBounds), {1e10f, 1e10f, 1e10f});
    // A minimum above the maximum marks the box as empty: joined with any real box it gives just
    // that box. A definition's own box starts the same way.
    writer.fWrite<Math::tVec3f>(offsetof(tFxFile, mBounds) + 12, {-1e10f, -1e10f, -1e10f});
    // The definitions differ in type and size, so the root holds an array of pointers to them, in
    // the order of the source, which is their spawn order.
    fWriteArray<Ptr<tEntityDef>>(writer, offsetof(tFxFile, mObjects), defs,
                                 [&writer](u32 at, const tSourceFxDef& def)
                                 { writer.fPoint(at, fWriteFxDef(writer, def)); });
    image = writer.fFinish();
    return true;
}
} // namespace

bool fCompileAnimSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    // The splitting is done once for all five forms. Each line keeps its number from the source,
    // so messages point to the right place although blank lines are gone.
    const std::vector<tLine> lines = fSourceLines(source);
    // Stays empty for a source without lines and for a first line of more than one word. Neither
    // matches a name below, so 'pack extra' is refused by the message at the end.
    const std::string first =
        lines.empty() || lines[0].mWords.size() != 1 ? std::string() : lines[0].mWords[0];
    if (first == "skeleton")
    {
        return fCompileSkeleton(lines, image, error);
    }
    if (first == "pack")
    {
        return fCompilePack(lines, image, error);
    }
    if (first == "motionmap")
    {
        return fCompileMotionMap(lines, image, error);
    }
    if (first == "animap")
    {
        return fCompileAniMap(lines, image, error);
    }
    if (first == "effect")
    {
        return fCompileFx(lines, image, error);
    }
    // The message begins with the line's number and a colon: 1 for an empty source, else the
    // number of the first line that holds words, which may be further down.
    error =
        std::to_string(lines.empty() ? 1 : lines[0].mNumber) +
        ": the source starts with 'skeleton', 'pack', 'motionmap', 'animap' or 'effect' alone on its line";
    return false;
}
} // namespace Ekr::Tools
