/*
 * Implements the integer dator's assignments and printing: each hands the variable, the text and
 * an operation to Apply, and sums and differences stop at the int32 limits instead of wrapping.
 */
#include "core/PIntDator.h"

#include <algorithm>

namespace {

// a + sign * b, held to the range of the variable.
int32_t AddClamped(int32_t a, int32_t b, int sign)
{
    // Widened to 64 bits so the sum cannot overflow: INT32_MAX plus 1 gives 2147483648, which is
    // clamped back to 2147483647.
    const int64_t sum = int64_t(a) + sign * int64_t(b);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

void CPIntDator::Assign(const std::string& text)
{
    Apply(*m_variable, text, [](int32_t& variable, int32_t value) { variable = value; });
}

void CPIntDator::AddAssign(const std::string& text)
{
    Apply(*m_variable, text, [](int32_t& variable, int32_t value) { variable = AddClamped(variable, value, 1); });
}

void CPIntDator::SubAssign(const std::string& text)
{
    Apply(*m_variable, text, [](int32_t& variable, int32_t value) { variable = AddClamped(variable, value, -1); });
}

std::string CPIntDator::ToString() const { return PrintText(*m_variable); }
