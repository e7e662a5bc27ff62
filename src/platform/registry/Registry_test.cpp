#include "platform/registry/Registry.hpp"

#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <unistd.h>

namespace Platform
{
namespace
{
struct tKeyCloser
{
    void operator()(tRegistryKey* key) const noexcept { fRegCloseKey(key); }
};
using tKey = std::unique_ptr<tRegistryKey, tKeyCloser>;

class Registry : public ::testing::Test
{
protected:
    void SetUp() override { fSetRegistryFolder(mFolder + "/store"); }
    void TearDown() override { fSetRegistryFolder(""); }

    static tKey fOpen(std::string_view path, bool create = true,
                      eRegistryRoot root = eRegistryRoot::cCurrentUser)
    {
        return tKey(fRegOpenKey(root, path, create));
    }
    static bool fSet(const tKey& key, std::string_view name, std::uint32_t type, std::string_view bytes)
    {
        return fRegSetValue(key.get(), name, type, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    // The value's bytes and type; "<missing>" when there is none.
    static std::string fGet(const tKey& key, std::string_view name, std::uint32_t* type = nullptr)
    {
        std::uint32_t kind = 0, size = 0;
        if (fRegQueryValue(key.get(), name, kind, nullptr, size) == eRegQuery::cMissing)
        {
            return "<missing>";
        }
        std::string bytes(size, '\0');
        EXPECT_EQ(fRegQueryValue(key.get(), name, kind, bytes.data(), size), eRegQuery::cOk);
        if (type != nullptr)
        {
            *type = kind;
        }
        return bytes;
    }
    std::string fFileBytes(const std::string& name) const
    {
        std::ifstream file(mFolder + "/store/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void fWriteFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(mFolder + "/store/" + name, std::ios::binary) << bytes;
    }

    const TestSupport::tTempFolder mTemp{"gavrolt-registry"};
    const std::string mFolder = mTemp.fString();
};

TEST_F(Registry, ValuesKeepTypeAndBytesUnderNamesOfAnyCase)
{
    const tKey key = fOpen("Software\\Quorvel\\Tool");
    ASSERT_NE(key, nullptr);
    const std::string multi("a\0bc\0\0", 6);
    ASSERT_TRUE(fSet(key, "Path", cRegExpandString, std::string_view("%A%;x\0", 6)));
    ASSERT_TRUE(fSet(key, "List", cRegMultiString, multi));
    ASSERT_TRUE(fSet(key, "", cRegString, std::string_view("default\0", 8)));
    ASSERT_TRUE(fSet(key, "Count", cRegNumber, std::string_view("\x14\0\0\0", 4)));

    // Another handle, the key and the names in other cases.
    const tKey again = fOpen("SOFTWARE\\quorvel\\TOOL", false);
    ASSERT_NE(again, nullptr);
    std::uint32_t type = 0;
    EXPECT_EQ(fGet(again, "path", &type), std::string("%A%;x\0", 6));
    EXPECT_EQ(type, cRegExpandString);
    EXPECT_EQ(fGet(again, "LIST", &type), multi);
    EXPECT_EQ(type, cRegMultiString);
    EXPECT_EQ(fGet(again, ""), std::string("default\0", 8));
    EXPECT_EQ(fGet(again, "count", &type), std::string("\x14\0\0\0", 4));
    EXPECT_EQ(type, cRegNumber);
    EXPECT_EQ(fGet(again, "Other"), "<missing>");
    // The other root is a store of its own.
    EXPECT_EQ(fOpen("Software\\Quorvel\\Tool", false, eRegistryRoot::cLocalMachine), nullptr);

    // A buffer too small says how much the value needs.
    char small[3];
    std::uint32_t size = sizeof small;
    EXPECT_EQ(fRegQueryValue(again.get(), "List", type, small, size), eRegQuery::cMoreData);
    EXPECT_EQ(size, 6u);

    // The values are read back from the file by a store that starts afresh.
    fSetRegistryFolder(mFolder + "/store");
    EXPECT_EQ(fGet(fOpen("software\\quorvel\\tool", false), "PATH"), std::string("%A%;x\0", 6));
    EXPECT_FALSE(std::filesystem::exists(mFolder + "/store/machine.store"));
    // Written through a temporary file renamed over the store: none is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder + "/store"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(Registry, KeysAreOpenedMadeAndRefused)
{
    EXPECT_EQ(fOpen("Environment", false), nullptr);
    const tKey parent = fOpen("A\\B");
    ASSERT_NE(parent, nullptr);
    // The keys above a new key exist too.
    EXPECT_NE(fOpen("a", false), nullptr);
    const tKey child(fRegOpenKey(parent.get(), "C", true));
    ASSERT_TRUE(fSet(child, "v", cRegString, std::string_view("1", 2)));
    EXPECT_EQ(fGet(fOpen("a\\b\\c", false), "V"), std::string("1", 2));
    EXPECT_NE(fOpen(""), nullptr);

    const std::string longPart(256, 'k');
    for (const std::string& path :
         {std::string("\\Lead"), std::string("Trail\\"), std::string("A\\\\B"), longPart,
          std::string(cRegMaxPathLength / 2, 'a') + "\\" + std::string(cRegMaxPathLength / 2, 'b')})
    {
        EXPECT_EQ(fOpen(path), nullptr) << path;
    }
    EXPECT_EQ(tKey(fRegOpenKey(nullptr, "A", true)), nullptr);
    EXPECT_FALSE(fRegSetValue(nullptr, "v", cRegString, "", 1));
    EXPECT_FALSE(fSet(parent, std::string(cRegMaxNameLength + 1, 'n'), cRegString, "x"));
}

TEST_F(Registry, ChangesOfAnotherProgramAreSeenAndAFailedWriteKeepsTheOldValue)
{
    const tKey key = fOpen("Environment");
    ASSERT_TRUE(fSet(key, "v", cRegString, "old"));
    const std::string before = fFileBytes("user.store");
    ASSERT_TRUE(fSet(key, "v", cRegString, "new"));
    EXPECT_EQ(fGet(key, "v"), "new");
    // Another program puts the earlier file in place, as a rename would.
    fWriteFile("user.store.other", before);
    std::filesystem::rename(mFolder + "/store/user.store.other", mFolder + "/store/user.store");
    EXPECT_EQ(fGet(key, "v"), "old");

    // The folder can no longer be written.
    std::filesystem::rename(mFolder + "/store", mFolder + "/moved");
    std::ofstream(mFolder + "/store") << "a file where the folder was";
    fSetRegistryFolder(mFolder + "/store/inner");
    EXPECT_EQ(fOpen("Environment"), nullptr);
    fSetRegistryFolder(mFolder + "/moved");
    const tKey moved = fOpen("Environment", false);
    ASSERT_NE(moved, nullptr);
    // The temporary file cannot be made: a folder has its name.
    std::filesystem::create_directory(mFolder + "/moved/user.store." + std::to_string(::getpid()) + ".tmp");
    EXPECT_FALSE(fSet(moved, "v", cRegString, "newer"));
    EXPECT_EQ(fGet(moved, "v"), "old");
}

TEST_F(Registry, DamagedStoreFilesLoadAsEmptyAndAreKeptAside)
{
    {
        const tKey key = fOpen("Software\\Quorvel\\ProjectProfiles");
        ASSERT_TRUE(fSet(key, "", cRegString, "Main;Other;"));
        ASSERT_TRUE(fSet(key, "Count", cRegNumber, std::string_view("\x02\0\0\0", 4)));
        const tKey sub = fOpen("Software\\Quorvel\\ProjectProfiles\\Main");
        ASSERT_TRUE(fSet(sub, "EnginePath", cRegString, std::string(300, 'e')));
    }
    const std::string good = fFileBytes("user.store");
    ASSERT_GT(good.size(), 40u);

    // Truncations, flipped bytes, lying lengths and counts: every load ends without a fault and
    // gives either the store or nothing.
    std::uint32_t opened = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed)
    {
        std::mt19937 random(seed);
        std::string bytes = good;
        switch (seed % 4)
        {
            case 0:
                bytes.resize(random() % bytes.size());
                break;
            case 1:
                for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i)
                {
                    bytes[random() % bytes.size()] = static_cast<char>(random());
                }
                break;
            case 2:
            {
                // A length or count field made huge.
                const std::size_t at = 8 + (random() % (bytes.size() - 12));
                for (int i = 0; i < 4; ++i)
                {
                    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(0xFF - (random() % 2));
                }
                break;
            }
            default:
                bytes.insert(random() % bytes.size(),
                             std::string(1 + random() % 16, static_cast<char>(random())));
                break;
        }
        fWriteFile("user.store", bytes);
        fSetRegistryFolder(mFolder + "/store");
        if (const tKey key = fOpen("Software\\Quorvel\\ProjectProfiles\\Main", false))
        {
            ++opened;
            EXPECT_LE(fGet(key, "EnginePath").size(), bytes.size()) << seed;
        }
    }
    // Both outcomes are met: damage past the key's records leaves it readable.
    EXPECT_GT(opened, 0u);
    EXPECT_LT(opened, 400u);

    fWriteFile("user.store", good.substr(0, good.size() - 1));
    fSetRegistryFolder(mFolder + "/store");
    EXPECT_EQ(fOpen("Software\\Quorvel\\ProjectProfiles", false), nullptr);
    // The next write keeps the damaged file for a person to look at.
    ASSERT_NE(fOpen("Environment"), nullptr);
    EXPECT_EQ(fFileBytes("user.store.corrupt"), good.substr(0, good.size() - 1));
    EXPECT_NE(fOpen("Environment", false), nullptr);
}

TEST_F(Registry, BroadcastsAreRecordedInOrder)
{
    fClearSettingChanges();
    fBroadcastSettingChange("Environment");
    fBroadcastSettingChange("Policy");
    EXPECT_EQ(fSettingChanges(), (std::vector<std::string>{"Environment", "Policy"}));
    fClearSettingChanges();
    EXPECT_TRUE(fSettingChanges().empty());
}
} // namespace
} // namespace Platform
