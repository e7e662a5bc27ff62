#include "ContentDepot.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tSoundBankMapping.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "platform/sound/SoundBankFile.hpp"
#include "platform/sound/SoundTestSupport_test.hpp"

namespace Ekr::Testing
{
namespace
{
namespace Sound = Platform::Sound;

// The bank names rows of the mapping's own table; a row of another table does not count.
constexpr std::string_view cMapping = R"(
[table Levels]
row         | Path:f
Battle      | audio/levels/battle.bnk
[table SoundBankMapping]
row         | Path:f
StartScreen | Audio/FrontEnd/StartScreen.bnk
Silent      |
)";

class SoundBankMapping : public tContentDepot
{
protected:
    void TearDown() override
    {
        tSoundBankMapping::fInstance().fUnload();
        Sound::Test::fReset();
    }
};

TEST_F(SoundBankMapping, BankNamesFindTheirFilesOnceTheTableHasLoaded)
{
    fWriteTable("datatables/soundbankmapping.tabb", cMapping);
    tSoundBankMapping mapping;
    const tStringPtr startScreen("StartScreen");
    EXPECT_TRUE(mapping.fFindPath(startScreen).fNull()) << "nothing loaded";

    // Queued into a load list: found once the list is done.
    tResourceLoadList list(mDepot);
    mapping.fLoad(mDepot, &list);
    if (!mapping.fIsLoaded())
    {
        EXPECT_TRUE(mapping.fFindPath(startScreen).fNull()) << "a queued load is not waited for";
    }
    ASSERT_TRUE(fEventually(
        [&]
        {
            mDepot.fUpdateLoads();
            return list.fIsDone();
        }));
    ASSERT_TRUE(mapping.fIsLoaded());
    EXPECT_EQ(mapping.fFindPath(startScreen), tFilePathPtr("audio\\frontend\\startscreen.bnk"));
    EXPECT_TRUE(mapping.fFindPath(tStringPtr("Silent")).fEmpty());
    EXPECT_TRUE(mapping.fFindPath(tStringPtr("Battle")).fNull());
    EXPECT_TRUE(mapping.fFindPath(tStringPtr("Nowhere")).fNull());
    mapping.fUnload();
    EXPECT_TRUE(mapping.fFindPath(startScreen).fNull());

    // Without a list it loads at once.
    mapping.fLoad(mDepot);
    EXPECT_EQ(mapping.fFindPath(startScreen), tFilePathPtr("audio\\frontend\\startscreen.bnk"));
}

TEST_F(SoundBankMapping, TheBankLoaderLoadsTheFileTheMappingNames)
{
    fWriteTable("datatables/soundbankmapping.tabb", cMapping);
    Sound::Test::fReset();
    Sound::Testing::tMemoryIo io;
    Sound::tBankFile bank;
    bank.mBankId = 77;
    const std::vector<u8> bytes = Sound::fWriteBankFile(bank);
    io.mFiles[u"audio\\frontend\\startscreen.bnk"] = bytes;
    ASSERT_TRUE(Sound::Testing::fStartForTests(&io));

    tSoundBankManager& banks = tSoundBankManager::fInstance();
    EXPECT_FALSE(banks.fLoadMappedBank(tStringPtr("StartScreen"))) << "no mapping loaded yet";
    tSoundBankMapping::fInstance().fLoad(mDepot);
    {
        const tSoundBankPtr loaded = banks.fLoadMappedBank(tStringPtr("StartScreen"));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->fPath(), tFilePathPtr("audio\\frontend\\startscreen.bnk"));
        EXPECT_NE(loaded->fBankId(), 0u);
        EXPECT_TRUE(Sound::Test::fIsBankLoaded(loaded->fBankId()));
        EXPECT_FALSE(banks.fLoadMappedBank(tStringPtr("Silent"))) << "a row without a file";
        EXPECT_FALSE(banks.fLoadMappedBankAsync(tStringPtr("Nowhere")));
    }
    // Let go first: the manager unloads only the banks that nobody else holds, and a bank left
    // behind would answer the next load of its path.
    banks.fUnloadAll();
}
} // namespace
} // namespace Ekr::Testing
