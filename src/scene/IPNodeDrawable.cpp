/*
 * The default animation name: a static empty string, so the returned reference stays valid.
 */
#include "scene/IPNodeDrawable.h"

const std::string& IPNodeDrawable::GetCurrentAnimationName() const
{
    static const std::string none;
    return none;
}
