/*
 * Binds logging, localised text, string helpers, address opening and the localisation manager into
 * a script VM. The small functions in the unnamed namespace adapt native calls to the binder:
 * truth values become 0 or 1, and a script value of unknown type is told apart by its tag before
 * it is read. The export functions then put classes, functions and namespaces in the root table
 * and named numbers in the constant table. Enumeration names take a path of their own: the
 * enumeration calls a setter that writes into the table it was given.
 */
#include "engine/script/BaseScriptExports.hpp"

#include "engine/base/localisation/Languages.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/os/OsUtil.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
// Script lines are written like the engine's own: only while their group is enabled. A warning
// carries "WARNING" so that the on-screen warning lines pick it up.
void fLogOutput(s32 group, const char* text, bool)
{
    // The range is tested before the cast, because -1 would otherwise become 4294967295 as a group
    // id.
    if (group >= 0 && group < static_cast<s32>(cMaxLogGroups) && fLogGroupEnabled(static_cast<u32>(group)))
    {
        // The text is an argument and not the format, so a percent sign in it is printed as it
        // stands. A null text gives an empty line.
        fLogPrint(group, "%s\n", text != nullptr ? text : "");
    }
}
void fLogWarning(s32 group, const char* text, bool)
{
    if (group >= 0 && group < static_cast<s32>(cMaxLogGroups) && fLogGroupEnabled(static_cast<u32>(group)))
    {
        fLogPrint(group, "WARNING: %s\n", text != nullptr ? text : "");
    }
}
void fBreakPoint(const char*) {}

// The LocString members that change the text return a copy of the changed text.
tLocalizedString fModulo(tLocalizedString& self, const tScriptObject& operand)
{
    const HSQOBJECT value = operand.fGetObject();
    if (value._type == OT_STRING)
    {
        // The string is read through the VM stack: pushed, fetched from the top, and popped again
        // so that the stack ends as it began.
        sq_pushobject(operand.fVm(), value);
        const SQChar* text = "";
        sq_getstring(operand.fVm(), -1, &text);
        self.fJoinWithCString(text);
        // The text points into the VM's string, so the pop comes after the join has used it.
        sq_pop(operand.fVm(), 1);
    }
    else if (const tLocalizedString* other = fScriptInstancePointer<tLocalizedString>(operand))
    {
        self.fJoinWithLocString(*other);
    }
    // An operand that is neither a string nor a LocString takes neither branch, and the text comes
    // back unchanged.
    return self;
}

tLocalizedString fJoinWithLocString(tLocalizedString& self, const tLocalizedString& other)
{
    return self.fJoinWithLocString(other);
}

tLocalizedString fJoinWithCString(tLocalizedString& self, const char* text)
{
    return self.fJoinWithCString(text);
}

s32 fCompare(const tLocalizedString& self, const tLocalizedString& other)
{
    return self.fCompare(other) ? 1 : 0;
}

tLocalizedString fConstructTimeString(f32 seconds, bool showHundredths)
{
    return tLocalizedString::fConstructTimeString(seconds, showHundredths);
}

u32 fLength(const tLocalizedString& self)
{
    // The count is one more than the visible characters: "abc" gives 4 and the empty string 1.
    // Only a default-constructed text gives 0.
    return self.fCount();
}

tLocalizedString fReplace(tLocalizedString& self, const char* name, const tScriptObject& value)
{
    const HSQOBJECT object = value.fGetObject();
    // The value's script type picks the replacement. Numbers are formatted, and a string is taken
    // as the id of a localised text, not as the text itself; literal text goes through
    // fReplaceCString.
    switch (object._type)
    {
        case OT_INTEGER:
            self.fReplaceCString(name, static_cast<s32>(object._unVal.nInteger));
            break;
        case OT_FLOAT:
            self.fReplaceCString(name, static_cast<f32>(object._unVal.fFloat));
            break;
        case OT_STRING:
        {
            sq_pushobject(value.fVm(), object);
            const SQChar* id = "";
            sq_getstring(value.fVm(), -1, &id);
            self.fReplaceLocId(name, id);
            sq_pop(value.fVm(), 1);
            break;
        }
        default:
            // A value of another type that is no LocString instance is ignored, so the text is
            // returned as it was.
            if (const tLocalizedString* other = fScriptInstancePointer<tLocalizedString>(value))
            {
                self.fReplace(name, *other);
            }
            break;
    }
    return self;
}

tLocalizedString fReplaceCString(tLocalizedString& self, const char* name, const char* value)
{
    return self.fReplaceCString(name, value);
}

s32 fLocStringExists(const tLocMgr& manager, const tStringPtr& id)
{
    return manager.fLocStringExists(id) ? 1 : 0;
}

s32 fIsWideLanguage(const tLocMgr& manager)
{
    return manager.fIsWideLanguage() ? 1 : 0;
}

s32 fIsAsianLanguage(const tLocMgr& manager)
{
    return manager.fIsAsianLanguage() ? 1 : 0;
}

std::string fAddCommaEvery3Digits(const char* digits)
{
    // The separator is fetched at each call, so a change of locale takes effect at once: "1234567"
    // gives 1,234,567 for the United States and 1.234.567 for Germany.
    return StringUtil::fAddSeparatorEvery3Digits(digits, nullptr, nullptr,
                                                 tLocMgr::fInstance().fThousandsSeparator());
}

void fSetConstant(void* table, const tStringPtr& name, s32 value)
{
    // The cast checks nothing, so the context has to be a tScriptTable, as fPublishEnumNames
    // passes it.
    static_cast<tScriptTable*>(table)->fSetInt(name.fCStr(), value);
}
} // namespace

// Squirrel looks constants up while it compiles, so this has to run before a script that uses the
// group names is compiled.
void fExportScriptLog(tScriptVm& vm)
{
    for (u32 id = 0; id < fLogGroupCount(); ++id)
    {
        const tLogGroupDesc& group = fLogGroup(id);
        // A group without a name gets no constant but still takes up its id. If group 1 were
        // nameless, group 2 would still be published as 2.
        if (group.mEnumName != nullptr)
        {
            vm.fConstTable().fSetInt(group.mEnumName, static_cast<s32>(id));
        }
    }
    vm.fRootTable()
        .fFunc("LogOutput", &fLogOutput)
        .fFunc("LogWarning", &fLogWarning)
        .fFunc("BreakPoint", &fBreakPoint);
}

void fExportLocString(tScriptVm& vm)
{
    tScriptClass<tLocalizedString> binder(vm.fVm());
    // Names with a leading underscore are Squirrel metamethods: `a % b` calls "_modulo", and the
    // ordering operators call "_cmp".
    binder.fFunc("_modulo", &fModulo)
        .fStaticFunc("ConstructMoneyString", &tLocalizedString::fConstructMoneyString)
        .fStaticFunc("ConstructTimeString", &fConstructTimeString)
        .fStaticFunc("LocalizeNumber", &fLocalizeNumber)
        .fFunc("JoinWithLocString", &fJoinWithLocString)
        .fFunc("JoinWithCString", &fJoinWithCString)
        .fFunc("_cmp", &fCompare)
        .fFunc("Clone", &tLocalizedString::fClone)
        .fFunc("ToCString", &tLocalizedString::fToCString)
        .fStaticFunc("EmptyString", &tLocalizedString::fEmptyString)
        .fStaticFunc("FromCString", &tLocalizedString::fFromCString)
        .fFunc("Slice", &tLocalizedString::fSlice)
        .fFunc("Length", &fLength)
        .fFunc("IsWhiteSpace", &tLocalizedString::fIsWhiteSpace)
        .fFunc("Replace", &fReplace)
        .fFunc("ReplaceCString", &fReplaceCString)
        .fFunc("StripNewlines", &tLocalizedString::fStripNewlines);
    vm.fRootTable().fBind("LocString", binder);
}

void fExportStringUtil(tScriptVm& vm)
{
    vm.fNamespace("StringUtil")
        .fFunc("FloatToString", &StringUtil::fFloatToString)
        .fFunc("AddCommaEvery3Digits", &fAddCommaEvery3Digits);
}

void fExportOsUtil(tScriptVm& vm)
{
    // The unary plus turns the lambda into a plain function pointer, as the other bindings use.
    // The lambda returns nothing, so script receives null.
    vm.fNamespace("OsUtil").fFunc(
        "OpenUrl", +[](const char* url) { OsUtil::fOpenUrl(url); });
}

void fExportLocMgr(tScriptVm& vm)
{
    // The class has no constructor for script, so a script cannot make a second manager.
    tScriptClass<tLocMgr, tScriptNoConstructor<tLocMgr>> binder(vm.fVm());
    binder.fFunc("LocString", &tLocMgr::fLocString)
        .fFunc("LocStringExists", &fLocStringExists)
        .fFunc("Language", &tLocMgr::fLanguage)
        .fFunc("Region", &tLocMgr::fRegion)
        .fFunc("Locale", &tLocMgr::fLocale)
        .fFunc("IsWideLanguage", &fIsWideLanguage)
        .fFunc("IsAsianLanguage", &fIsAsianLanguage);
    vm.fRootTable().fBind("LocMgr", binder);
    // This takes over the slot that the class had, so scripts write LocMgr.Language() on the
    // instance. In the opposite order the class would replace the manager.
    vm.fRootTable().fSetInstance("LocMgr", &tLocMgr::fInstance());

    fRegisterLanguageConstants(vm);
    fRegisterRegionConstants(vm);
    fRegisterLocaleConstants(vm);
    static const char* const cFontNames[] = {"FONT_FIXED_SMALL", "FONT_SIMPLE_SMALL", "FONT_SIMPLE_MED",
                                             "FONT_FANCY_MED",   "FONT_FANCY_LARGE",  "FONT_COUNT"};
    // The value is the position in the list, so the closing "FONT_COUNT" comes out as 5, the
    // number of slots before it. The bound has to follow the length of the list.
    for (s32 slot = 0; slot < 6; ++slot)
    {
        vm.fConstTable().fSetInt(cFontNames[slot], slot);
    }
}

tLocalizedString fLocalizeNumber(const tScriptObject& value)
{
    const HSQOBJECT object = value.fGetObject();
    switch (object._type)
    {
        case OT_INTEGER:
            return tLocalizedString::fFromInt(object._unVal.nInteger);
        case OT_FLOAT:
            return tLocalizedString::fFromFloat(object._unVal.fFloat);
        default:
            // Text is not converted, even when it looks like a number: the string "12" ends here.
            return tLocalizedString::fNullLocString();
    }
}

void fPublishEnumNames(const tEnumNames& names, tScriptTable& table)
{
    // The address of the table travels as an untyped pointer and is cast back in fSetConstant, so
    // both places must agree on its type.
    names.fPublish(&fSetConstant, &table);
}

void fRegisterLanguageConstants(tScriptVm& vm)
{
    fPublishEnumNames(fLanguageNames(), vm.fConstTable());
}

void fRegisterRegionConstants(tScriptVm& vm)
{
    fPublishEnumNames(fRegionNames(), vm.fConstTable());
}

void fRegisterLocaleConstants(tScriptVm& vm)
{
    fPublishEnumNames(fLocaleNames(), vm.fConstTable());
}
} // namespace Ekr
