#include "engine/user/tCloudProfileStore.hpp"

#include "engine/base/files/tTempFolder_test.hpp"
#include "platform/steam/SteamUser.hpp"
#include "support/FileSwapper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Ekr
{
// Another game on the same user folder renames its new profile over the stored one while this
// one reads it: every read gives one of the two whole and valid, never a profile read to the
// other's length (which the load would refuse and replace with a new profile), and the copy kept
// aside is one of them whole.
TEST(CloudProfileStore, AProfileRenamedOverTheFileWhileItIsReadIsReadWhole)
{
    tTempFolder folder;
    Platform::Steam::fSetRemoteStorageFolder(folder.mFolder);
    // Each file ends with its check byte, the exclusive-or of the bytes before it: 'a' ^ 'b' is
    // 0x03; an even count of one letter folds to 0.
    const std::string shortProfile = "ab";
    const std::string shortFile = shortProfile + '\x03';
    const std::string longProfile(64 * 1024, 'L');
    const std::string longFile = longProfile + '\0';
    const std::string stored = folder.mFolder + "/profile";
    std::ofstream(stored, std::ios::binary) << shortFile;
    tCloudProfileStore store;
    std::size_t torn = 0;
    {
        const TestSupport::tFileSwapper swapper(stored, longFile, shortFile);
        for (int read = 0; read < 4000; ++read)
        {
            std::vector<u8> bytes;
            const tCloudProfileStore::eRead result = store.fReadFile(bytes);
            const std::string text(bytes.begin(), bytes.end());
            if (result != tCloudProfileStore::eRead::cValid || (text != shortProfile && text != longProfile))
            {
                ++torn;
            }
        }
        for (int copy = 0; copy < 200; ++copy)
        {
            std::string aside;
            if (!store.fKeepAside(aside))
            {
                break;
            }
            std::ifstream file(folder.mFolder + "/" + aside, std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            torn += kept != shortFile && kept != longFile ? 1 : 0;
            std::filesystem::remove(folder.mFolder + "/" + aside);
        }
    }
    Platform::Steam::fSetRemoteStorageFolder("");
    EXPECT_EQ(torn, 0u);
}
} // namespace Ekr
