// PObjectCollector.h - the visitor that appends each object handed to it, counted, to a list:
// the level questions that answer with a list are their visiting forms with this visitor.
#pragma once
#include "core/PPtr.h"
#include "scene/PGameObject.h"
#include "world/level/PObjectVisitor.h"

#include <list>

class CPObjectCollector final : public IPObjectVisitor {
public:
    explicit CPObjectCollector(std::list<CPPtr<CPGameObject>>& out) : m_out(out) {}
    void Visit(CPGameObject& object) override { m_out.push_back(CPPtr<CPGameObject>(&object)); }

private:
    std::list<CPPtr<CPGameObject>>& m_out;
};
