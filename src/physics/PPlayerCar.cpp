/*
 * A single replaceable callback, kept in a function-local static, yields the player's car; an
 * empty callback yields null.
 */
#include "physics/PPlayerCar.h"

#include <utility>

namespace {

PlayerCarSource& Source()
{
    static PlayerCarSource source;
    return source;
}

}   // namespace

void SetPlayerCarSource(PlayerCarSource source)
{
    Source() = std::move(source);
}

CPPtr<CPGameObject> GetPlayerCar()
{
    return Source() ? Source()() : CPPtr<CPGameObject>();
}
