// PFxParser.h - reads our .fx effect text (docs/effects.md) into an SPFxDesc.
//
// A byte-order mark at the start of the text is skipped (base/PStringUtils.h). Errors read like
// a compiler's, one a line: "memory(line,column): error: text". A bad assignment is reported
// and skipped so later ones are checked too; a broken structure (a missing brace, the end of
// the text inside a block) ends the reading.
#pragma once
#include "platform/d3d/PFxStateTable.h"

#include <string>
#include <unordered_map>
#include <vector>

class CPFxParser {
public:
    // True when the text is a valid effect; desc then holds it. errors gets every problem.
    static bool Parse(const std::string& text, SPFxDesc& desc, std::vector<std::string>& errors);

private:
    struct SPToken {
        enum EKind { End, Identifier, Number, Symbol } kind = End;
        std::string text;
        int line = 1;
        int column = 1;
    };

    CPFxParser(const std::string& text, SPFxDesc& desc, std::vector<std::string>& errors);

    // Lexing.
    void    SkipSpaceAndComments();
    SPToken Lex();
    const SPToken& Peek();
    SPToken Next();
    bool    Accept(const char* symbol);           // consumes the symbol when it comes next
    bool    Expect(const char* symbol);           // consumes it, or reports and answers false
    bool    ReadRawBlock(std::string& source, int& line); // after '{': up to the matching '}'

    // Parsing.
    void ParseFile();
    bool ParseParameter();
    bool ParseTechnique();
    bool ParsePass(SPFxTechnique& technique);
    bool ParseAssignment(SPFxPass& pass);          // false: the pass cannot go on
    bool ParseValue(const SPFxStateInfo& info, SPFxAssignment& assignment, SPFxPass& pass);
    bool ParseSymbols(EPFxDomain domain, DWORD& value);
    bool ParseNumbers(std::vector<float>& values); // { a, b, ... }
    // The value of a number token read whole; false (reported, value 0) when something follows
    // the number ("12abc") or the value is out of range: of a double, of a float, or of a
    // 32-bit state value (-2^31 to 2^32 - 1).
    bool NumberValue(const SPToken& token, double& value);
    bool FloatValue(const SPToken& token, float& value);
    bool StateValue(const SPToken& token, DWORD& value);
    int  FindParameter(const std::string& name) const;   // -1: not declared
    void SkipStatement();                          // to the next ';' (consumed) or '}' (kept)
    void Error(const SPToken& at, const std::string& text);

    const std::string&        m_text;
    size_t                    m_pos;         // past the byte-order mark, if any
    int                       m_line = 1;
    int                       m_column = 1;
    SPToken                   m_peeked;
    bool                      m_hasPeeked = false;
    SPFxDesc&                 m_desc;
    std::vector<std::string>& m_errors;
    // The parameters' indices by name: a text of many parameters reads in time to its length.
    std::unordered_map<std::string, int> m_parameterIndex;
};
