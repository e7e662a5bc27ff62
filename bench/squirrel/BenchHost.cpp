// The library behind the smallest host: runs the script file named by its argument in a VM of 1024
// slots, prints what it returns. The yardstick for what sqrun adds to a run of the same script.

#include "squirrel/squirrel.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::ifstream file(argv[1], std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    HSQUIRRELVM v = sq_open(1024);
    int status = 1;
    if (SQ_SUCCEEDED(
            sq_compilebuffer(v, source.data(), static_cast<SQInteger>(source.size()), argv[1], SQFalse)))
    {
        sq_pushroottable(v);
        if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)))
        {
            const SQChar* text = nullptr;
            sq_tostring(v, -1);
            sq_getstring(v, -1, &text);
            std::printf("%s\n", text != nullptr ? text : "");
            status = 0;
        }
    }
    sq_close(v);
    return status;
}
