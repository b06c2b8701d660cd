// IPFlameList.h - the prepared flames ("Data\flames.dat", one particle system per line) that
// burning scene nodes receive clones of.
//
// The particle manager provides it; constructing an implementation makes it the one that
// GetInstance answers, destroying it clears that. Code that reaches it checks for null.
#pragma once
#include "core/IPTask.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"

class IPFlameList : public CPSingleton<IPFlameList> {
public:
    virtual ~IPFlameList() = default;

    // Number of prepared flames; valid indices run from 0 to this minus 1.
    virtual int GetFlameCount() const = 0;
    // A new, not yet running clone of flame number index (0 = first line): a particle system,
    // which is a task and an IPNodeDrawable. The caller gives it its owner and priority. index
    // must be valid (callers check it against GetFlameCount).
    virtual CPPtr<IPTask> GetFlame(int index) = 0;
};
