// PFloatDator.h - a dator bound to a 32-bit float variable.
//
// Text is read as a stream reads a float ("0.75", "1e-3", "2.5abc" gives 2.5); text without a
// number leaves the variable as it was, with a log line. Printed as a stream prints a double by
// default: six significant digits, general format ("0.5", "1", "22.25", "1e-07").
#pragma once
#include "core/PDator.h"

class CPFloatDator : public CPDator {
public:
    explicit CPFloatDator(float* variable) : m_variable(variable) {}

    void Assign(const std::string& text) override;
    void AddAssign(const std::string& text) override;
    void SubAssign(const std::string& text) override;
    std::string ToString() const override;
    int GetSize() const override { return sizeof(*this); }

private:
    float* m_variable;                           // not owned
};
