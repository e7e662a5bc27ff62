#pragma once

// The per-session table of 128 elements and the routing of events and calls to the element of their
// session. The table owns its elements (made and ended by its rule) and is used on the thread of
// the half that owns it.

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral::sonvel
{
// The session reference id that object reference ids carry in bits 21 to 27; -1 for none.
constexpr S32 SessionRefIdOfObject(S32 objectRefId) noexcept
{
    return objectRefId == -1 ? -1 : S32((U32(objectRefId) >> 21) & 127u);
}

// One element per session, in 128 slots indexed by the session reference id, and the routing of
// events and calls to the element of their session. What an element is, and how an event names its
// session, is the Rule's (a table holds its own rule object, so a rule may carry state, such as the
// factory its elements come from; the functions may also be static):
//   using Element = ...;
//   static Element* Create(S32 sessionRefId) noexcept;           // null when it cannot be made
//   static void Destroy(Element* element, bool final) noexcept;  // ends and frees the element
//   static Handler& GetHandler(Element& element) noexcept;       // what events and calls go to
//   static EResult Update(Element& element) noexcept;            // the per-tick update
//   static S32 GetEventSessionIndex(const Event& event) noexcept;
//   static S32 GetFunctionSessionIndex(const CallRecord& call, void* data) noexcept;
// A rule whose elements may have to outlive their session also has
//   static void Mark(Element& element) noexcept;                 // marks it for removal
//   static bool IsDue(const Element& element) noexcept;          // marked and free to go
// Used on the thread of its owner's dispatcher only.
template <class Rule>
class SessionDemux
{
public:
    using Element = typename Rule::Element;
    static constexpr U32 SESSION_COUNT = 128;

    explicit SessionDemux(LogContext* log = nullptr, Rule rule = Rule()) noexcept : mRule(rule), mLog(log) {}
    // The owner ends its sessions first; whatever is left goes here.
    ~SessionDemux() { RemoveAllElements(); }
    SessionDemux(const SessionDemux&) = delete;
    SessionDemux& operator=(const SessionDemux&) = delete;

    void SetLog(LogContext* log) noexcept { mLog = log; }
    Rule& GetRule() noexcept { return mRule; }

    // "Invalid session reference id" when the event names no session, Failed when its session has
    // no element, else the element's answer.
    EResult InvokeEvent(Event& event) noexcept
    {
        const S32 index = mRule.GetEventSessionIndex(event);
        if (!IsValid(index))
            return EResult::InvalidSessionReferenceId;
        Element* element = GetElement(index);
        return element ? mRule.GetHandler(*element).OnEvent(event) : EResult(EResult::Failed);
    }
    EResult InvokeFunction(const CallRecord& call, void* data) noexcept
    {
        const S32 index = mRule.GetFunctionSessionIndex(call, data);
        if (!IsValid(index))
            return EResult::InvalidSessionReferenceId;
        Element* element = GetElement(index);
        return element ? mRule.GetHandler(*element).OnSyncEvent(call, data) : EResult(EResult::Failed);
    }

    // Failed, keeping what is there, for an id out of range or a slot already held.
    EResult AddElement(S32 sessionRefId) noexcept
    {
        Log("SessionDemux adding element. (SessionRefId ", sessionRefId);
        if (!IsValid(sessionRefId) || mElements[sessionRefId])
            return EResult::Failed;
        mElements[sessionRefId] = mRule.Create(sessionRefId);
        return mElements[sessionRefId] ? EResult(EResult::Ok) : EResult(EResult::Failed);
    }
    // Ok for any valid id, also an empty slot; Failed out of range.
    EResult RemoveElement(S32 sessionRefId) noexcept
    {
        Log("SessionDemux removing element. (SessionRefId ", sessionRefId);
        if (!IsValid(sessionRefId))
            return EResult::Failed;
        if (Element* element = mElements[sessionRefId])
        {
            mElements[sessionRefId] = nullptr;
            mRule.Destroy(element, false);
        }
        return EResult::Ok;
    }
    // Marks the element and removes it when it is free to go; else the update that finds it free
    // removes it. Without the two marking functions of the rule, RemoveElement.
    EResult RemoveElementMarked(S32 sessionRefId) noexcept
    {
        if constexpr (HasMarks)
        {
            Element* element = GetElement(sessionRefId);
            if (element)
            {
                mRule.Mark(*element);
                if (!mRule.IsDue(*element))
                {
                    Log("SessionDemux keeping a marked element in use. (SessionRefId ", sessionRefId);
                    return EResult::Ok;
                }
            }
        }
        return RemoveElement(sessionRefId);
    }
    EResult RemoveAllElements() noexcept
    {
        for (U32 i = 0; i < SESSION_COUNT; ++i)
            if (Element* element = mElements[i])
            {
                mElements[i] = nullptr;
                mRule.Destroy(element, true);
            }
        return EResult::Ok;
    }

    // Null for an id out of range or an empty slot.
    Element* GetElement(S32 sessionRefId) const noexcept
    {
        return IsValid(sessionRefId) ? mElements[sessionRefId] : nullptr;
    }
    // Updates the elements in session order and stops at the first answer other than Ok (Ok_Async
    // included), which it gives back; the elements after it wait for the next run.
    EResult UpdateElements() noexcept
    {
        for (U32 i = 0; i < SESSION_COUNT; ++i)
            if (Element* element = mElements[i])
            {
                const EResult result = mRule.Update(*element);
                if (result.GetCode() != EResult::Ok)
                    return result;
                if constexpr (HasMarks)
                    if (mRule.IsDue(*element))
                        RemoveElement(S32(i));
            }
        return EResult::Ok;
    }

private:
    static constexpr bool HasMarks = requires(Rule& rule, Element& element) {
        rule.Mark(element);
        rule.IsDue(element);
    };
    static bool IsValid(S32 sessionRefId) noexcept { return U32(sessionRefId) < SESSION_COUNT; }
    void Log(const char* text, S32 sessionRefId) const noexcept
    {
        WriteLogLine(mLog, LogChannel(LOG_SESSION), LOG_INFO,
                     [&](Vorn::String& line) { line << text << sessionRefId << ")"; });
    }

    Rule mRule;
    LogContext* mLog;
    Element* mElements[SESSION_COUNT] = {};
};
} // namespace nimbral::sonvel
