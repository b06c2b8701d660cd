// PShotParams.h - reads a weapons.dat line's parameter list by position, the one reader every
// shot kind uses in its Init.
//
// Positions count from 1, as the parameter tables of the kinds number them; the last one is
// always the sound parameter (CPShot::Init). The factory refuses a line shorter than its kind's
// full list, so a kind may read every position up to its count; a position beyond the list is
// our own mistake (assert) and reads as empty / 0.
//
// Numbers are read the C library's way in the "C" locale: a leading number is taken and the
// rest ignored, a text without one reads as 0 (as the file format always has).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

class CPShotParams {
public:
    // A view of list, which the caller keeps alive while reading.
    explicit CPShotParams(const std::vector<std::string>& list) : m_list(list) {}

    // The parameter string of a line split at ";" (double quotes group and are dropped); blanks
    // around each parameter are trimmed. An empty string gives an empty list.
    static std::vector<std::string> Split(const std::string& parameterString);

    size_t GetCount() const { return m_list.size(); }
    const std::string& GetString(size_t number) const;   // number from 1
    float GetFloat(size_t number) const;
    int   GetInt(size_t number) const;
    // The side word of the kinds that have one: true for "enemy", false for any other word.
    bool  IsEnemy(size_t number) const { return GetString(number) == "enemy"; }

private:
    const std::vector<std::string>& m_list;
};
