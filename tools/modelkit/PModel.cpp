/*
 * Linear search by name: the first match wins, and -1 means none.
 */
#include "PModel.h"

int SPModel::FindNode(const std::string& name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return int(i);
    return -1;
}
