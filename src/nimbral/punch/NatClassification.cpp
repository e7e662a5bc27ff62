#include "nimbral/punch/NatClassification.hpp"

#include "nimbral/base/TextUtil.hpp"

namespace nimbral::punch::NatClassification
{
S32 GetNatType(S32 mapping, S32 filtering) noexcept
{
    if (mapping == Behaviour_EI)
        return filtering == Behaviour_EI ? Type_Open : Type_Moderate;
    if (mapping == Behaviour_EAD || mapping == Behaviour_EAPD)
        return Type_Strict;
    return Type_Unknown;
}

Vorn::String GetDetailText(S32 mapping, S32 filtering) noexcept
{
    static const char* const letters[] = {"-", "s", "m", "o"};
    static const char* const behaviours[] = {"", "ei", "ead", "eapd"};
    Vorn::String text;
    text << "v(0)wk(" << letters[GetNatType(mapping, filtering)] << ")";
    if (filtering >= Behaviour_EI && filtering <= Behaviour_EAPD)
        text << "ft(" << behaviours[filtering] << ")";
    if (mapping >= Behaviour_EI && mapping <= Behaviour_EAPD)
        text << "mt(" << behaviours[mapping] << ")";
    return text;
}

const char* GetBehaviourName(S32 behaviour) noexcept
{
    static const char* const names[] = {"Unknown", "EI", "EAD", "EAPD"};
    return behaviour >= 0 && behaviour <= Behaviour_EAPD ? names[behaviour] : "Invalid";
}

const char* GetTypeName(S32 type) noexcept
{
    static const char* const names[] = {"Unknown", "Strict", "Moderate", "Open"};
    return type >= 0 && type <= Type_Open ? names[type] : "Invalid";
}
} // namespace nimbral::punch::NatClassification
