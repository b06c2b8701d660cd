// PShotParams.cpp - positional reading of a shot kind's parameters.
#include "world/shots/PShotParams.h"

#include "base/PStringUtils.h"
#include "core/PTokenizer.h"

#include <cassert>
#include <cstdint>

namespace {
// GetString returns a reference, so the empty answer for a bad position needs an object that
// outlives every call.
const std::string kEmpty;
}

std::vector<std::string> CPShotParams::Split(const std::string& parameterString)
{
    return CPTokenizer::Split(parameterString, ";");
}

const std::string& CPShotParams::GetString(size_t number) const
{
    assert(number >= 1 && number <= m_list.size());
    // In builds without asserts, position 0 or any position past the list reads as the empty
    // string.
    if (number < 1 || number > m_list.size())
        return kEmpty;
    return m_list[number - 1];
}

float CPShotParams::GetFloat(size_t number) const
{
    // value starts at 0, so the result is defined before ReadFloat32 runs.
    float value = 0.0f;
    ReadFloat32(GetString(number), value);
    return value;
}

int CPShotParams::GetInt(size_t number) const
{
    int32_t value = 0;
    ReadInt32(GetString(number), value);
    return value;
}
