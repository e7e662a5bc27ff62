#pragma once

// The script interfaces of the engine's foundation, which lies below the script layer and so
// cannot bind itself: the log constants and functions, "LocString", the "StringUtil" and
// "OsUtil" namespaces, "LocMgr" with the language, region, locale and font constants, and the
// publishing of enumeration names as constants.

#include "engine/base/text/tEnumNames.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"

namespace Ekr
{
class tScriptObject;
class tScriptTable;
class tScriptVm;

// One constant per log group that has an enumeration name (its id), and the script log
// functions "LogOutput", "LogWarning" and "BreakPoint", which accept their arguments and do
// nothing.
void fExportScriptLog(tScriptVm& vm);
// The class "LocString" over `tLocalizedString`, in the root table.
void fExportLocString(tScriptVm& vm);
// "FloatToString" and "AddCommaEvery3Digits" in the namespace "StringUtil".
void fExportStringUtil(tScriptVm& vm);
// "OpenUrl" in the namespace "OsUtil": opens a web address (http: or https: only), returning
// nothing.
void fExportOsUtil(tScriptVm& vm);
// The class "LocMgr", bound in the root table and then replaced there by the one manager; and
// the language, region, locale and font-slot constants.
void fExportLocMgr(tScriptVm& vm);

// The display text of a script number: an integer or a float in the current locale's
// separators; any other value gives the marker "(null) loc string".
tLocalizedString fLocalizeNumber(const tScriptObject& value);

// Publishes each full name of the enumeration with its value as an integer in the table.
void fPublishEnumNames(const tEnumNames& names, tScriptTable& table);
// The names of the three enumerations, the counts included, as constants of the VM.
void fRegisterLanguageConstants(tScriptVm& vm);
void fRegisterRegionConstants(tScriptVm& vm);
void fRegisterLocaleConstants(tScriptVm& vm);
} // namespace Ekr
