/*
 * Turns a script's text into a script-file image in two passes over the same text. The first
 * gathers the directive lines into a tDirectives, the second compiles the whole text, where those
 * lines are plain comments. ImageWriter then lays out the root record, and the code, imports and
 * exports are hung on its fields by offset. The caller's image is assigned only at the very end,
 * so a failure in either pass leaves it as it was and sets the error text instead.
 */
#include "scriptc/ScriptCompiler.hpp"

#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/script/ScriptFiles.hpp"
#include "engine/script/tScriptVm.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cstdlib>
#include <optional>

namespace Ekr::Tools
{
// Has to stay in step with fParseDirectives, which refuses every directive word not handled there
// and every standard slot outside 0 to 2.
const char* const cScriptSourceHelp =
    "A script names what its file exports in comment lines of their own, anywhere in the script:\n"
    "\n"
    "  //@export Name             exports the global function Name under its own name\n"
    "  //@export Shown = Callable exports the global function Callable under the name Shown\n"
    "  //@standard 0 Callable     fills a standard export slot: 0 creation, 1 placement,\n"
    "                             2 second pass\n"
    "  //@variable Name           lists an exported variable (the engine binds none)\n"
    "  //@import path/other.nut   another script file this one needs (stored as .nutb)\n"
    "  //@class Name              the script class the file stands for\n"
    "  //@id 1234                 the file's unique id\n"
    "\n"
    "Blanks may follow the '//'. Exports are bound after the script's code has run, to the\n"
    "global functions it defined; an export whose function the script does not define is null.\n";

namespace
{
using namespace lip;
using tExport = tScriptFile::tExportedFunction;

// Both names are filled even when the directive gives just one: "@export Area" yields Area twice,
// "@export Area = getArea" yields getArea as callable and Area as exported.
struct tNamePair
{
    std::string mCallable;
    std::string mExported;
};

// The two lists and the imports keep source order and duplicates, while a repeated @class, @id or
// @standard slot replaces the earlier value.
struct tDirectives
{
    std::vector<tNamePair> mFunctions;
    std::vector<tNamePair> mVariables;
    // An empty optional marks a slot no directive named; its record in the image is then left
    // alone.
    std::optional<std::string> mStandard[tScriptFile::cStandardExportedFunctionCount];
    std::vector<std::string> mImports;
    std::string mClass;
    u32 mId = 0;
};

std::string_view fTrim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    // The carriage return is dropped at the end only, which lets files with CRLF line ends parse
    // like those with plain newlines.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts ASCII letters, digits and underscores with no leading digit, so "_a1" passes while "1a",
// "a.b" and the empty text do not.
bool fIsName(std::string_view text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
    {
        return false;
    }
    for (const char c : text)
    {
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
        {
            return false;
        }
    }
    return true;
}

// Works line by line without knowing the script's syntax, so a directive line inside a block
// comment counts too. It stops at the first bad directive, with a message such as "12: @class
// takes a name".
bool fParseDirectives(std::string_view text, tDirectives& directives, std::string& error)
{
    u32 lineNumber = 0;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = fTrim(text.substr(0, end));
        // The last line may lack a newline; find then gives npos, and taking the whole rest is
        // what ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.starts_with("//"))
        {
            continue;
        }
        // Trimming again after the slashes is what allows "//   @export Name".
        line = fTrim(line.substr(2));
        if (!line.starts_with("@"))
        {
            continue;
        }
        line.remove_prefix(1);
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, space);
        // A directive without an argument gets an empty one, which each branch below checks for
        // itself.
        const std::string_view argument = space == std::string_view::npos ? "" : fTrim(line.substr(space));
        const auto fail = [&](const std::string& message)
        {
            error = std::to_string(lineNumber) + ": " + message;
            return false;
        };
        if (word == "export" || word == "variable")
        {
            tNamePair pair;
            // Splits at the first '='. A second one stays in the callable's part, where fIsName
            // refuses it.
            const std::size_t equals = argument.find('=');
            pair.mExported = std::string(fTrim(argument.substr(0, equals)));
            pair.mCallable = equals == std::string_view::npos
                                 ? pair.mExported
                                 : std::string(fTrim(argument.substr(equals + 1)));
            if (!fIsName(pair.mExported) || !fIsName(pair.mCallable))
            {
                return fail("@" + std::string(word) + " takes Name or Shown = Callable");
            }
            (word == "export" ? directives.mFunctions : directives.mVariables).push_back(pair);
        }
        else if (word == "standard")
        {
            const std::size_t split = argument.find_first_of(" \t");
            const std::string_view slot = argument.substr(0, split);
            const std::string_view name =
                split == std::string_view::npos ? "" : fTrim(argument.substr(split));
            // Runs before the digit becomes an index: exactly one character from '0' to '2' gives
            // 0 to 2, so "10" or "3" never reaches the array.
            if (slot.size() != 1 || slot[0] < '0' || slot[0] > '2' || !fIsName(name))
            {
                return fail("@standard takes a slot 0, 1 or 2 and a function name");
            }
            directives.mStandard[slot[0] - '0'] = std::string(name);
        }
        else if (word == "import")
        {
            if (argument.empty())
            {
                return fail("@import takes a path");
            }
            std::string path(argument);
            // Imports refer to the compiled file: "lib/math.nut" is stored as "lib/math.nutb", and
            // a path with another ending is stored as written.
            if (path.ends_with(".nut"))
            {
                path += "b";
            }
            directives.mImports.push_back(path);
        }
        else if (word == "class")
        {
            if (!fIsName(argument))
            {
                return fail("@class takes a name");
            }
            directives.mClass = std::string(argument);
        }
        else if (word == "id")
        {
            char* end = nullptr;
            const std::string number(argument);
            // Base 0 takes the number's form from its prefix: "0x10" is 16, "010" is 8 and "10" is
            // 10. Anything left after the digits makes *end nonzero and is refused.
            const unsigned long value = std::strtoul(number.c_str(), &end, 0);
            if (number.empty() || *end != 0 || value > 0xFFFFFFFFul)
            {
                return fail("@id takes a 32-bit number");
            }
            directives.mId = static_cast<u32>(value);
        }
        else
        {
            // A mistyped directive fails the compile instead of being ignored, which also means an
            // ordinary comment line cannot begin with '@'.
            return fail("unknown directive @" + std::string(word));
        }
    }
    return true;
}

// The record is an offset into the image, not an address, so the same code serves array items and
// the records embedded in the root.
void fNames(ImageWriter& writer, u32 record, const std::string& callable, const std::string& exported)
{
    writer.fPoint(record + offsetof(tExport, mCallableName), writer.fStringEntry(callable));
    writer.fPoint(record + offsetof(tExport, mExportedName), writer.fStringEntry(exported));
}

void fExports(ImageWriter& writer, u32 field, const std::vector<tNamePair>& pairs)
{
    // With nothing to list, no array is made and the field keeps what the root record started
    // with.
    if (pairs.empty())
    {
        return;
    }
    const u32 items = writer.fArray<tExport>(field, static_cast<u32>(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        fNames(writer, items + static_cast<u32>(i * sizeof(tExport)), pairs[i].mCallable, pairs[i].mExported);
    }
}
} // namespace

bool fCompileScriptSource(std::string_view text, const char* sourceName, const tScriptCompileOptions& options,
                          std::vector<u8>& image, std::string& error)
{
    tDirectives directives;
    if (!fParseDirectives(text, directives, error))
    {
        return false;
    }
    std::vector<u8> code;
    // Runs even when the text is to be kept, so a script that does not compile is refused in both
    // modes.
    if (!fCompileScriptToByteCode(text, sourceName, options.mSwapBytes, code))
    {
        error = std::to_string(tScriptVm::fLastCompileErrorLine()) + ":" +
                std::to_string(tScriptVm::fLastCompileErrorColumn()) + ": " +
                tScriptVm::fLastCompileErrorMessage();
        return false;
    }
    // The text replaces the byte code just made, so mSwapBytes has no effect here. The added zero
    // byte marks where the text ends for readers.
    if (options.mKeepText)
    {
        code.assign(text.begin(), text.end());
        code.push_back(0);
    }

    ImageWriter writer;
    writer.fRoot<tScriptFile>();
    writer.fFileHeader(Rtti::FixedId::tScriptFile, cScriptFileVersion);
    // This flag is how a reader tells byte code from text, so it must agree with what the code
    // buffer now holds.
    writer.fWrite<u32>(offsetof(tScriptFile, mFlags), options.mKeepText ? 0u : tScriptFile::cFlagByteCode);
    writer.fWrite<u32>(offsetof(tScriptFile, mUniqueId), directives.mId);
    if (!directives.mClass.empty())
    {
        writer.fPoint(offsetof(tScriptFile, mScriptClass), writer.fStringEntry(directives.mClass));
    }
    if (!code.empty())
    {
        const u32 bytes = writer.fArray<u8>(offsetof(tScriptFile, mByteCode), static_cast<u32>(code.size()));
        for (std::size_t i = 0; i < code.size(); ++i)
        {
            writer.fWrite<u8>(bytes + static_cast<u32>(i), code[i]);
        }
    }
    if (!directives.mImports.empty())
    {
        const u32 imports = writer.fArray<Ptr<tLoadInPlaceResourcePtr>>(
            offsetof(tScriptFile, mScriptImports), static_cast<u32>(directives.mImports.size()));
        for (std::size_t i = 0; i < directives.mImports.size(); ++i)
        {
            // Each pointer takes four bytes in the image, so import 2 has its pointer at imports +
            // 8.
            writer.fPoint(imports + static_cast<u32>(4 * i),
                          writer.fResourcePtrEntry(Rtti::FixedId::tScriptFile, directives.mImports[i]));
        }
    }
    fExports(writer, offsetof(tScriptFile, mExportedFunctions), directives.mFunctions);
    fExports(writer, offsetof(tScriptFile, mExportedVariables), directives.mVariables);
    for (u32 slot = 0; slot < tScriptFile::cStandardExportedFunctionCount; ++slot)
    {
        if (directives.mStandard[slot])
        {
            // These records lie inside the root itself, so the offset is computed from the slot
            // and no array is allocated.
            const u32 record =
                static_cast<u32>(offsetof(tScriptFile, mStandardExportedFunctions) + slot * sizeof(tExport));
            fNames(writer, record, *directives.mStandard[slot], *directives.mStandard[slot]);
        }
    }
    image = writer.fFinish();
    return true;
}
} // namespace Ekr::Tools
