// PIntDator.h - a dator bound to a signed 32-bit variable.
//
// Text is read as a stream reads an int: leading blanks, an optional sign, the digits up to the
// first other character ("800x600" gives 800). Text without a number (or one out of range)
// leaves the variable as it was, with a log line. Printed as a stream prints an int.
#pragma once
#include "core/PDator.h"

#include <cstdint>

class CPIntDator : public CPDator {
public:
    explicit CPIntDator(int32_t* variable) : m_variable(variable) {}

    void Assign(const std::string& text) override;
    void AddAssign(const std::string& text) override;
    void SubAssign(const std::string& text) override;
    std::string ToString() const override;
    int GetSize() const override { return sizeof(*this); }

private:
    int32_t* m_variable;                         // not owned
};
