#pragma once

// The documents of the JSON benchmarks and the work every form of them shares: each side's
// scan, the engine's tree of a document, and the values of a document recorded for the
// writers. JsonBench.cpp makes them; JsonOnce.cpp times them once each among other work.

#include "engine/base/json/tJsonObject.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace JsonBench
{
// The realistic documents by benchmark argument: 0 the player records, 1 the unit records as a
// bare array, 2 the same records in an object, 3 an object holding an array of 2,260 records of
// short strings, 4 a scene of nodes whose values are mostly fractions.
constexpr std::int64_t cDocumentCount = 5;
// Their names in the figures.
inline const char* const cDocumentNames[cDocumentCount] = {"players", "units", "units in an object",
                                                           "short-string records", "float scene"};
inline bool fIsArrayDocument(std::int64_t index)
{
    return index == 1;
}
// The document, checked once on first use: every reader takes it whole, the scans agree, the
// engine's tree holds what RapidJSON's holds, also after a round trip through the engine's writer.
const std::string& fCheckedRealisticDocument(std::int64_t index);

// What a scan met: both sides' handlers add up the same things.
struct tScanTally
{
    std::uint64_t mTextBytes = 0;
    std::uint64_t mTexts = 0;
    std::uint64_t mNumbers = 0;
    double mNumberSum = 0.0;
    std::uint64_t mOthers = 0;
    std::uint64_t mContainers = 0;
};
// The engine's token cursor and RapidJSON's SAX reader over the whole text, each text taken
// (escapes decoded) and each number converted.
tScanTally fEngineScan(std::string_view document);
tScanTally fSaxScan(std::string_view document);

// The engine's tree of a document: an object at the top of the player document, an array at
// the top of the unit records.
struct tEngineTree
{
    bool fRead(std::string_view text, bool array);
    void fReset()
    {
        mObject.reset();
        mArray.reset();
    }

    std::unique_ptr<Ekr::tJsonObject> mObject;
    std::unique_ptr<Ekr::tJsonArray> mArray;
};

// A document's values in order, recorded once, for the writers to write.
struct tWriteEvent
{
    enum eKind : std::uint8_t
    {
        cBeginObject,
        cEndObject,
        cBeginArray,
        cEndArray,
        cKey,
        cString,
        cInteger,
        cFraction,
        cBool,
        cNull,
    };
    eKind mKind;
    bool mFlag = false;
    double mNumber = 0.0;
    std::string mText;
};
const std::vector<tWriteEvent>& fRealisticEvents(std::int64_t index);
// The values written to text by each side; the length of the text.
std::size_t fEngineWrite(const std::vector<tWriteEvent>& events);
std::size_t fRapidJsonWrite(const std::vector<tWriteEvent>& events);

// The figures of the once-among-other-work form, printed after the benchmarks ran.
void fPrintOnceFigures();
} // namespace JsonBench
