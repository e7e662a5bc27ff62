#pragma once

// Sets a dev variable by name from a text for the life of the object and puts its old value
// back afterwards.

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
class tScopedDevVar
{
public:
    tScopedDevVar(const char* name, const std::string& value)
        : mVariable(tDevMenu::fInstance().fFindVariable(name))
    {
        EXPECT_NE(mVariable, nullptr) << name;
        if (mVariable != nullptr)
        {
            mVariable->fValueText(mOld, 0);
            mVariable->fSetItemFromText(0, value);
        }
    }
    ~tScopedDevVar() { fRestore(); }
    tScopedDevVar(const tScopedDevVar&) = delete;
    tScopedDevVar& operator=(const tScopedDevVar&) = delete;

    void fRestore()
    {
        if (mVariable != nullptr)
        {
            mVariable->fSetItemFromText(0, mOld);
            mVariable = nullptr;
        }
    }

private:
    tDevVarBase* mVariable;
    std::string mOld;
};
} // namespace Ekr
