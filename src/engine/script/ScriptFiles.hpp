#pragma once

// Script files as resources. A ".nutb" file holds a script's byte code (or its text), the
// script files it imports and the names of the functions it exports. The imported files load
// first, as the file's sub-resources (each runs once, however many files import it; a file
// whose imports fail to load fails without running). Then the file's code runs once in the VM
// (a file whose path and time stamp already ran is not run again), and each export is bound to
// the global function of its callable name; native code then finds exports by name, or the
// three standard ones by slot. A load whose code fails to compile or run fails: observers hear
// 0, nothing is bound, and the next load of the file tries again.

#include "engine/base/core/Types.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/script/tScriptFunction.hpp"

#include <string_view>
#include <vector>

namespace Ekr
{
// Makes script files run in the VM when they load, and bind their exports. The VM installs it
// when it is made.
void fInstallScriptFileType() noexcept;

// Binds every export of a file that has run to the global of its callable name (a null
// function when the script defines none), releasing what the exports held.
void fBindExports(lip::tScriptFile& file);
// Releases the function of every export.
void fReleaseExports(lip::tScriptFile& file) noexcept;
// The function of a standard export (slots 0 to 2), or the null function.
const tScriptFunction& fStandardExport(const lip::tScriptFile& file, u32 slot) noexcept;

// The export of that name of a loaded script file; false, with the null function, when the
// resource holds no loaded script file or no export has the name or its function is null.
bool fFindScriptExport(const tResourcePtr& resource, const tStringPtr& exportedName,
                       tScriptFunction& function);

// The compiled-closure stream of a script's text, in this machine's byte order or the other;
// false (with the compile error's line and column recorded) when the text does not compile.
bool fCompileScriptToByteCode(std::string_view text, const char* sourceName, bool swapBytes,
                              std::vector<u8>& byteCode);
} // namespace Ekr
