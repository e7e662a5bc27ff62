// The engine's side of sqrun, which links neither the engine nor its platform layer itself.
// sqrun_image FILE: writes the code that the script-file image FILE holds (byte code or a script's text)
// to standard output and exits 0; when the engine's loader refuses the file, writes why and exits 1; a
// file that is no image or cannot be read exits 2. sqrun runs it for image files, so that running a
// script or a closure stream neither links nor starts the engine.
// sqrun_image -o FILE SIZE: writes the SIZE bytes read from standard input to FILE, whole or not at
// all (a shorter or longer input writes nothing); exits 0, or 2 with the reason on standard error.
// sqrun -c hands the closure stream it compiled to it.

#include "ScriptFileImage.hpp"
#include "platform/file/FileSystem.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace
{

int readImage(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 2;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return 2;
    std::string code;
    std::string message;
    switch (SqRun::readScriptFileImage(bytes, code, message))
    {
        case SqRun::ImageKind::Code:
            return std::fwrite(code.data(), 1, code.size(), stdout) == code.size() && std::fflush(stdout) == 0
                       ? 0
                       : 2;
        case SqRun::ImageKind::Refused:
            std::fputs(message.c_str(), stdout);
            return 1;
        case SqRun::ImageKind::None:
            break;
    }
    return 2;
}

int writeWhole(const char* path, const char* sizeText)
{
    std::size_t size = 0;
    const char* sizeEnd = sizeText + std::strlen(sizeText);
    const auto [end, error] = std::from_chars(sizeText, sizeEnd, size);
    if (error != std::errc() || end != sizeEnd)
        return 2;
    // The bytes come from sqrun, which has them in memory already: one more than announced is enough
    // to tell a longer input.
    std::string bytes;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > size)
        {
            std::fprintf(stderr, "sqrun: cannot write %s: more bytes than announced\n", path);
            return 2;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (bytes.size() != size)
    {
        std::fprintf(stderr, "sqrun: cannot write %s: the stream was cut\n", path);
        return 2;
    }
    std::string message;
    if (!Platform::fWriteWholeFileAt(path, bytes.data(), bytes.size(), message))
    {
        std::fprintf(stderr, "sqrun: %s\n", message.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return readImage(argv[1]);
    if (argc == 4 && std::strcmp(argv[1], "-o") == 0)
        return writeWhole(argv[2], argv[3]);
    return 2;
}
