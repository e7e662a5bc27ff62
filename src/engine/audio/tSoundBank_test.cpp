/*
 * Tests the bank manager against a started sound engine that reads bank files from memory, with a
 * probe counting engine calls and able to hold the bank thread. The manager is one shared
 * instance, so each test's clean-up must empty its lists before the next test counts them.
 */
#include "engine/audio/tSoundBank.hpp"

#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Ekr
{
namespace
{
namespace Sound = Platform::Sound;
namespace Probe = Platform::Sound::Test;

// Builds a small bank file with one two-sample sound and one event.
std::vector<std::uint8_t> fBankBytes(u32 bankId)
{
    Sound::tBankFile bank;
    bank.mBankId = bankId;
    bank.mMedia.push_back({1, Sound::fEncodeWav({100, 200}, 1)});
    bank.mEvents.push_back({Sound::fIdFromString("Play_One"), {{Sound::cActionPlay, 1, 0, 0}}});
    return Sound::fWriteBankFile(bank);
}

class SoundBanks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::fReset();
        mIo.mFiles[u"init.bnk"] = fBankBytes(1);
        mIo.mFiles[u"mainbank.bnk"] = fBankBytes(2);
        // Five bytes that exist as a file but do not load, unlike "missing.bnk", which has no file
        // at all.
        mIo.mFiles[u"bad.bnk"] = {'S', 'B', 'N', 'K', 1};
        ASSERT_TRUE(Sound::Testing::fStartForTests(&mIo));
    }
    void TearDown() override
    {
        tSoundBankManager& manager = tSoundBankManager::fInstance();
        // `fUnloadAll` looks only at loaded banks, so running loads must finish first. The first
        // call starts the unloads and the second releases the banks whose unloads completed.
        fWaitIdle();
        manager.fUnloadAll();
        fWaitIdle();
        manager.fUnloadAll();
        Probe::fReset();
    }
    // Until every asynchronous load and unload has completed, or the test's waits give up.
    static void fWaitIdle()
    {
        tSoundBankManager& manager = tSoundBankManager::fInstance();
        const auto until = TestSupport::fTestDeadline();
        // Running out of time is not reported here; the checks that follow a wait show it.
        while ((manager.fLoadingCount() != 0 || manager.fUnloadingCount() != 0) &&
               TestSupport::tTestClock::now() < until)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Sound::Testing::tMemoryIo mIo;
};

TEST_F(SoundBanks, OnePathIsOneBankLoadedOnce)
{
    tSoundBankManager& manager = tSoundBankManager::fInstance();
    const tFilePathPtr path("Init.bnk");
    const tSoundBankPtr first = manager.fLoadBank(path);
    // Taken as a baseline, so the later check sees just the one reference that `second` adds,
    // despite the different letter case of its path.
    const s32 count = first->fRefCount();
    const tSoundBankPtr second = manager.fLoadBank(tFilePathPtr("init.bnk"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->fRefCount(), count + 1);
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cLoadBank), 1u);
    // The id comes from the file name, not from the 1 written into the bank's bytes.
    EXPECT_EQ(first->fBankId(), Sound::fIdFromString("init"));
    EXPECT_FALSE(manager.fLoadBank(tFilePathPtr("")));
}

TEST_F(SoundBanks, FailedLoadKeepsIdZeroAndSendsNoUnload)
{
    tSoundBankManager& manager = tSoundBankManager::fInstance();
    {
        const tSoundBankPtr bad = manager.fLoadBank(tFilePathPtr("bad.bnk"));
        const tSoundBankPtr missing = manager.fLoadBank(tFilePathPtr("missing.bnk"));
        EXPECT_EQ(bad->fBankId(), 0u);
        EXPECT_EQ(missing->fBankId(), 0u);
    }
    manager.fUnloadAll();
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cUnloadBank), 0u);
    EXPECT_EQ(manager.fLoadedCount(), 0u);
}

TEST_F(SoundBanks, UnloadAllKeepsBanksHeldElsewhere)
{
    tSoundBankManager& manager = tSoundBankManager::fInstance();
    const tSoundBankPtr held = manager.fLoadBank(tFilePathPtr("init.bnk"));
    // The returned pointer is dropped at once, leaving this bank to the manager alone, while
    // `held` keeps the other one loaded.
    manager.fLoadBank(tFilePathPtr("mainbank.bnk"));
    manager.fUnloadAll();
    fWaitIdle();
    EXPECT_EQ(manager.fLoadedCount(), 1u);
    EXPECT_TRUE(Probe::fIsBankLoaded(held->fBankId()));
    EXPECT_FALSE(Probe::fIsBankLoaded(Sound::fIdFromString("mainbank")));
}

TEST_F(SoundBanks, AsyncLoadOfAnUnloadingBankReturnsItToLoading)
{
    tSoundBankManager& manager = tSoundBankManager::fInstance();
    tSoundBank* raw = nullptr;
    {
        const tSoundBankPtr bank = manager.fLoadBankAsync(tFilePathPtr("mainbank.bnk"));
        ASSERT_TRUE(bank);
        raw = bank.fGetRawPtr();
        fWaitIdle();
        EXPECT_FALSE(manager.fIsBusy());
        EXPECT_EQ(manager.fLoadedCount(), 1u);
    }
    // Held only by the manager: its unload starts, and a load of the same path takes it back.
    Probe::fHoldBankThread(true);
    // With the bank thread held, the unload cannot complete, so the bank is sure to be in the
    // unloading list when it is requested again.
    manager.fUnloadAll();
    EXPECT_EQ(manager.fUnloadingCount(), 1u);
    const tSoundBankPtr again = manager.fLoadBankAsync(tFilePathPtr("mainbank.bnk"));
    EXPECT_EQ(again.fGetRawPtr(), raw);
    EXPECT_EQ(manager.fLoadingCount(), 1u);
    EXPECT_EQ(manager.fUnloadingCount(), 0u);
    Probe::fHoldBankThread(false);
    fWaitIdle();
    EXPECT_EQ(manager.fLoadedCount(), 1u);
    // One load is the original and one is the reload; taking the bank back does not cancel the
    // need to load it again.
    EXPECT_EQ(Probe::fCallCount(Probe::eCall::cLoadBank), 2u);
    EXPECT_TRUE(Probe::fIsBankLoaded(again->fBankId()));
}

TEST_F(SoundBanks, FileIdsCutTheExtension)
{
    EXPECT_EQ(fSoundIdFromName(u"MainBank.bnk"), Sound::fIdFromString("mainbank"));
    EXPECT_EQ(fSoundIdFromName(u"a.b.c"), Sound::fIdFromString("a.b"));
    EXPECT_EQ(fSoundIdFromName(u"plain"), Sound::fIdFromString("plain"));
}
} // namespace
} // namespace Ekr
