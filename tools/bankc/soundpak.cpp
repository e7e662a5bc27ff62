// soundpak OUTPUT.pck FILE...: packs banks (".bnk") and media (".wem") into a file package of
// the sound engine's I/O. A bank's id is its name's (the name without its extension hashed, or
// the number a name of digits spells); a medium's is its external id.

#include "engine/audio/tAudioFileIo.hpp"
#include "engine/audio/tSoundBank.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "platform/file/FileSystem.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: soundpak OUTPUT.pck FILE...\n");
        return 2;
    }
    Ekr::tAudioPackageSource package;
    for (int i = 2; i < argc; ++i)
    {
        const std::string path = argv[i];
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "soundpak: cannot read %s\n", path.c_str());
            return 1;
        }
        Ekr::tAudioPackageSource::tFile file;
        file.mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string name = Ekr::StringUtil::fGetFileName(path, false);
        const std::u16string wide = Ekr::StringUtil::fUtf8ToWide(name);
        if (Ekr::StringUtil::fHasExtension(name, ".wem"))
        {
            file.mId = Ekr::fAudioFileId64(wide);
            package.mExternal.push_back(std::move(file));
            continue;
        }
        const std::string stem = Ekr::StringUtil::fStripExtension(name);
        const bool digits =
            !stem.empty() && stem.size() <= 9 && stem.find_first_not_of("0123456789") == std::string::npos;
        file.mId = digits ? std::stoul(stem) : Ekr::fSoundIdFromName(wide);
        package.mBanks.push_back(std::move(file));
    }
    const std::vector<Ekr::u8> bytes = Ekr::fWriteAudioFilePackage(package);
    std::string error;
    if (!Platform::fWriteWholeFileAt(argv[1], bytes.data(), bytes.size(), error))
    {
        std::fprintf(stderr, "soundpak: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
