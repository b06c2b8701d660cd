/*
 * The three assignments share Apply and differ only in the lambda that combines the parsed value
 * with the variable; ToString widens the float to double for PrintText.
 */
#include "core/PFloatDator.h"

void CPFloatDator::Assign(const std::string& text)
{
    Apply(*m_variable, text, [](float& variable, float value) { variable = value; });
}

void CPFloatDator::AddAssign(const std::string& text)
{
    Apply(*m_variable, text, [](float& variable, float value) { variable += value; });
}

void CPFloatDator::SubAssign(const std::string& text)
{
    Apply(*m_variable, text, [](float& variable, float value) { variable -= value; });
}

std::string CPFloatDator::ToString() const { return PrintText(static_cast<double>(*m_variable)); }
