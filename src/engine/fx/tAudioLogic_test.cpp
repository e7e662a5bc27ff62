#include "engine/fx/tAudioLogic.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tSoundListener.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "platform/sound/SoundEngine.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

// An audio system with one listener, a scene graph to spawn into, and the events the sound
// engine was asked to post, by name, on the sources they went to.
class AudioLogic : public tEntityScriptTestVm
{
protected:
    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        Probe::fReset();
        tAudioSettings settings;
        settings.mBaseFolder = mTemp.fString() + "/";
        mAudio = new tAudioSystem(settings);
        ASSERT_TRUE(mAudio->fStartup(settings));
        mListener = new tSoundListener();
        mListener->fRegisterAudioListener();
        fMoveListener(Math::tVec3f(100.0f, 0.0f, 0.0f));
        tAudioLogic::fExportScriptInterface(fVm());
    }
    void TearDown() override
    {
        mSceneGraph->fClear();
        mListener->fUnregisterAudioListener();
        mListener.fRelease();
        mAudio.fRelease();
        tAudioSystem::fInstance().fRelease();
        Probe::fReset();
        tEntityScriptTestVm::TearDown();
    }

    void fMoveListener(const Math::tVec3f& position)
    {
        Math::tMat3f transform = Math::tMat3f::cIdentity;
        transform.fSetTranslation(position);
        mListener->fSetAudioListener(transform, 0);
    }

    // An event that posts the named sound event on the logic's own source.
    static void fNamed(tAudioLogicEvent* event, const char* name) { event->mEvent = tStringPtr(name); }

    // A logic with a sound event named after each of its events, on the entity, spawned; held
    // by the test as well, so that it can be read after the entity let go of it.
    tAudioLogicPtr fAttach(tEntity* owner, const std::string& prefix, bool alwaysInVolume)
    {
        tAudioLogic* logic = new tAudioLogic();
        fNamed(logic->fOnSpawnEvent(), (prefix + "spawn").c_str());
        fNamed(logic->fOnDeleteEvent(), (prefix + "delete").c_str());
        fNamed(logic->fOnVolumeEnteredEvent(), (prefix + "entered").c_str());
        fNamed(logic->fOnVolumeExitedEvent(), (prefix + "exited").c_str());
        fNamed(logic->fStateEvents(0)->fOnEnter(), (prefix + "enter0").c_str());
        fNamed(logic->fStateEvents(0)->fOnExit(), (prefix + "exit0").c_str());
        fNamed(logic->fStateEvents(1)->fOnEnter(), (prefix + "enter1").c_str());
        logic->fSetAlwaysInVolume(alwaysInVolume);
        owner->fAcquireLogic(logic);
        owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return tAudioLogicPtr(logic);
    }

    static tBoxEntity* fBox(f32 half)
    {
        return new tBoxEntity(Math::tAabbf(Math::tVec3f(-half), Math::tVec3f(half)), false);
    }

    // The names among `names` that were posted, in order, with the object each went to.
    struct tPost
    {
        std::string mName;
        u64 mObject;
        bool operator==(const tPost&) const = default;
    };
    static std::vector<tPost> fPosts(const std::vector<std::string>& names)
    {
        std::vector<tPost> posts;
        for (const Probe::tCall& call : Probe::fCalls())
        {
            if (call.mCall != Probe::eCall::cPostEvent)
            {
                continue;
            }
            for (const std::string& name : names)
            {
                if (call.mA == Sound::fIdFromString(name.c_str()))
                {
                    posts.push_back({name, call.mB});
                }
            }
        }
        return posts;
    }
    static std::vector<std::string> fPostedNames(const std::vector<std::string>& names)
    {
        std::vector<std::string> posted;
        for (const tPost& post : fPosts(names))
        {
            posted.push_back(post.mName);
        }
        return posted;
    }

    TestSupport::tTempFolder mTemp{"gavrolt-audiologic"};
    tAudioSystemPtr mAudio;
    tRefCounterPtr<tSoundListener> mListener;
    tRefCounterPtr<tSceneGraph> mSceneGraph{new tSceneGraph(new tLogicThreadPool(0))};
};

const std::vector<std::string> cAll = {"spawn", "delete", "entered", "exited", "enter0", "exit0", "enter1"};

// Whatever "AlwaysInVolume" says, an entity without a volume never fires the volume events; with
// a volume the entered event fires on the first frame and the exited event only at delete,
// before the delete event. State changes leave the old state, then enter the new one.
TEST_F(AudioLogic, TheEntitysLifeFiresItsEvents)
{
    struct tCase
    {
        bool mVolume;
        std::vector<std::string> mExpected;
    };
    const tCase cases[] = {
        {false, {"spawn", "enter0", "exit0", "enter1", "delete"}},
        {true, {"spawn", "enter0", "entered", "exit0", "enter1", "exited", "delete"}},
    };
    for (const tCase& c : cases)
    {
        Probe::fClearCalls();
        tRefCounterPtr<tEntity> owner(c.mVolume ? fBox(1.0f) : new tEntity());
        const tAudioLogicPtr logic = fAttach(owner.fGetRawPtr(), "", true);
        ASSERT_TRUE(logic->fSource());
        const u64 own = logic->fSource()->fGameObjectId();
        mSceneGraph->fTick(0.1f);
        EXPECT_EQ(fPostedNames(cAll).size(), c.mVolume ? 3u : 2u)
            << "the volume is entered on the first frame";
        mSceneGraph->fTick(0.1f);
        logic->fSetState(1, 0xFFFF);
        EXPECT_EQ(logic->fInVolume(), c.mVolume);
        owner->fDeleteImmediate();
        EXPECT_EQ(fPostedNames(cAll), c.mExpected) << "volume " << c.mVolume;
        for (const tPost& post : fPosts(cAll))
        {
            EXPECT_EQ(post.mObject, own) << post.mName << ": on the logic's own source";
        }
        EXPECT_FALSE(logic->fSource()) << "the source goes at delete";
        EXPECT_EQ(mListener->fZones().fCount(), 0u);
    }
}

// The listener enters A, then B inside A (a volume that is off); leaving B fires B's exited event
// and applies A again.
TEST_F(AudioLogic, LeavingAnInnerVolumeEntersTheEnclosingOneAgain)
{
    tRefCounterPtr<tEntity> a(fBox(10.0f));
    tRefCounterPtr<tEntity> b(fBox(2.0f));
    const tAudioLogicPtr inA = fAttach(a.fGetRawPtr(), "a-", false);
    const tAudioLogicPtr inB = fAttach(b.fGetRawPtr(), "b-", false);
    // A volume that is off (it stops nothing) is a zone all the same.
    static_cast<tBoxEntity&>(*b).fSetEnabled(false);
    const std::vector<std::string> names = {"a-entered", "a-exited", "b-entered", "b-exited"};
    Probe::fClearCalls();
    mSceneGraph->fTick(0.1f);
    EXPECT_TRUE(fPostedNames(names).empty()) << "the listener is outside both";

    fMoveListener(Math::tVec3f(5.0f, 0.0f, 0.0f));
    mSceneGraph->fTick(0.1f);
    fMoveListener(Math::tVec3f(0.0f, 0.0f, 0.0f));
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(fPostedNames(names), (std::vector<std::string>{"a-entered", "b-entered"}));
    ASSERT_EQ(mListener->fZones().fCount(), 2u);
    EXPECT_EQ(mListener->fZones()[0], inA->fZone());
    EXPECT_EQ(mListener->fZones()[1], inB->fZone());

    Probe::fClearCalls();
    fMoveListener(Math::tVec3f(5.0f, 0.0f, 0.0f));
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(fPostedNames(names), (std::vector<std::string>{"b-exited", "a-entered"}));
    ASSERT_EQ(mListener->fZones().fCount(), 1u);
    EXPECT_EQ(mListener->fZones()[0], inA->fZone());
}

// Source 2 posts on the global source although the logic has its own; each child picks its
// own target by its own source (0: the logic's source, 1: the master source).
TEST_F(AudioLogic, EachEventPostsOnTheSourceItNames)
{
    tRefCounterPtr<tEntity> owner(new tEntity());
    tAudioLogic* logic = new tAudioLogic();
    tAudioLogicEvent* spawn = logic->fOnSpawnEvent();
    fNamed(spawn, "global");
    spawn->mSource = AUDIO_SOURCE_GLOBAL;
    fNamed(spawn->fAddEvent(), "local");
    tAudioLogicEvent* master = spawn->fAddEvent();
    fNamed(master, "master");
    master->fSetMasterRtpc(tStringPtr("Volume"), 0.5f, 1.0f);
    Probe::fClearCalls();
    owner->fAcquireLogic(logic);
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    const u64 own = logic->fSource()->fGameObjectId();
    EXPECT_EQ(fPosts({"global", "local", "master"}),
              (std::vector<tPost>{{"global", Sound::cGlobalGameObject},
                                  {"local", own},
                                  {"master", mAudio->fMasterSource()->fGameObjectId()}}));
    f32 volume = 0.0f;
    EXPECT_TRUE(
        Probe::fRtpcValue(Sound::fIdFromString("Volume"), mAudio->fMasterSource()->fGameObjectId(), volume));
    EXPECT_EQ(volume, 0.5f);
}

// The script classes: "SetRTPC" with no time snaps the values and a later timed one leaves
// them snapped; "StateEvents"(5) grows the array to six, five of them empty; the events read
// back as the same records.
TEST_F(AudioLogic, ScriptBuildsTheRecords)
{
    ASSERT_TRUE(fRun("local e = AudioLogicEvent();"
                     "e.SetRTPC(\"x\", 1.0, 0.0); snapFirst <- e.SnapValues;"
                     "e.SetRTPC(\"x\", 1.0, 2.0); snapLater <- e.SnapValues;"
                     "event <- e;"
                     "e.SetGlobalRTPC(\"y\", 3.0, -1.0); source <- e.Source;"
                     "child <- e.AddEvent(); child.Event = \"Play\";"
                     "logic <- AudioLogic(); logic.AlwaysInVolume = 1;"
                     "logic.StateEvents(5).OnEnter.Event = \"Five\";"
                     "logic.OnSpawnEvent.Event = \"Spawned\";"
                     "same <- logic.OnSpawnEvent.Event;"
                     "constants <- [AUDIO_SOURCE_LOCAL, AUDIO_SOURCE_MASTER, AUDIO_SOURCE_GLOBAL];"));
    EXPECT_TRUE(fEval<bool>("snapFirst"));
    EXPECT_TRUE(fEval<bool>("snapLater"));
    EXPECT_EQ(fEval<std::string>("event.RTPCToSet"), "y");
    EXPECT_EQ(fEval<f32>("event.RTPCValue"), 3.0f);
    EXPECT_EQ(fEval<f32>("event.RTPCChangeTotalTime"), -1.0f);
    EXPECT_EQ(fEval<s32>("source"), AUDIO_SOURCE_GLOBAL);
    EXPECT_EQ(fEval<std::string>("child.Event"), "Play");
    EXPECT_EQ(fEval<std::string>("same"), "Spawned");
    EXPECT_EQ(fEval<s32>("constants[1] * 10 + constants[2]"), 12);
    EXPECT_EQ(fEval<s32>("logic.AlwaysInVolume"), 1);

    tAudioLogic* logic = fEval<tAudioLogic*>("logic");
    ASSERT_NE(logic, nullptr);
    ASSERT_EQ(logic->fStateEventCount(), 6u);
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(logic->fStateEventsAt(i)) << i;
    }
    ASSERT_TRUE(logic->fStateEventsAt(5));
    EXPECT_EQ(logic->fStateEventsAt(5)->fEnterEvent()->mEvent, tStringPtr("Five"));
    EXPECT_FALSE(logic->fStateEventsAt(5)->fExitEvent()) << "made only when read";

    // Given to an entity through the logic machinery, the script-made logic plays its spawn.
    tRefCounterPtr<tEntity> owner(new tEntity());
    fVm().fRootTable().fSetInstance("owner", owner.fGetRawPtr());
    ASSERT_TRUE(fRun("owner.Logic = logic;"));
    EXPECT_EQ(owner->fLogic(), logic);
    Probe::fClearCalls();
    owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_EQ(fPostedNames({"Spawned"}), std::vector<std::string>{"Spawned"});
}
} // namespace
} // namespace Ekr
