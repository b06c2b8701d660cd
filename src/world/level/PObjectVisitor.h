// PObjectVisitor.h - what a level question hands each object it finds, one at a time, instead
// of gathering them into a list of counted pointers (a node and a count each).
//
// The object is held by the level while it is handed over; a visitor must not add objects to
// the level or remove any from it, nor ask the level another question meanwhile (the enemy
// grid's answer being visited is the buffer the next question fills).
#pragma once

class CPGameObject;

class IPObjectVisitor {
public:
    virtual void Visit(CPGameObject& object) = 0;

protected:
    ~IPObjectVisitor() = default;
};
