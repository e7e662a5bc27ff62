// sqrun_image FILE: writes the code that the script-file image FILE holds (byte code or a script's text)
// to standard output and exits 0; when the engine's loader refuses the file, writes why and exits 1; a
// file that is no image or cannot be read exits 2. sqrun runs it for image files, so that running a
// script or a closure stream neither links nor starts the engine.

#include "ScriptFileImage.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::ifstream file(argv[1], std::ios::binary);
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
