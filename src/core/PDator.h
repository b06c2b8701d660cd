// PDator.h - a typed value bound to a program variable, read and written as text.
//
// The configuration registry keeps one dator per setting; the dator does not own its variable.
// Text is always read and printed in the "C" locale.
#pragma once
#include "core/IPMMObject.h"

#include <locale>
#include <sstream>
#include <string>

class CPDator : public IPMMObject {
public:
    virtual void Assign(const std::string& text) = 0;    // variable = value of text
    virtual void AddAssign(const std::string& text) = 0; // variable += value of text
    virtual void SubAssign(const std::string& text) = 0; // variable -= value of text
    virtual bool Equals(const std::string& text) const;  // ToString() == text exactly
    virtual bool NotEquals(const std::string& text) const; // the opposite
    virtual bool IsList() const { return false; }        // a list splits its value at ";"
    virtual std::string ToString() const = 0;            // the variable as text

    std::string GetClassName() const override { return "CPDator"; }

protected:
    // Stream extraction of a T in the "C" locale; false (value untouched) without a number.
    template <class T> static bool ParseText(const std::string& text, T& value)
    {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        T parsed;
        if (!(stream >> parsed))
            return false;
        value = parsed;
        return true;
    }
    // Stream insertion of value in the "C" locale, default format.
    template <class T> static std::string PrintText(T value)
    {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << value;
        return stream.str();
    }
    // op(variable, value of text) when text holds a number; otherwise a log line.
    template <class T, class Op> void Apply(T& variable, const std::string& text, Op op)
    {
        T value;
        if (ParseText(text, value))
            op(variable, value);
        else
            LogNotANumber(text);
    }
    void LogNotANumber(const std::string& text) const;
};
