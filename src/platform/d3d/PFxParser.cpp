/*
 * A recursive-descent parser that turns .fx text into an SPFxDesc. A hand-written lexer with one
 * token of lookahead (Lex, Peek, Next) feeds ParseFile, which dispatches to parameter and
 * technique declarations; techniques hold passes, and passes hold state assignments looked up in
 * CPFxStateTable. Errors are appended to the caller's vector as "memory(line,column): error:"
 * lines, and Parse succeeds only when none were added. Structural errors stop the parse, while a
 * bad assignment is reported and skipped to its ';' so later ones are still checked. GLSL bodies
 * bypass the lexer and are copied raw by counting braces.
 */
#include "platform/d3d/PFxParser.h"

#include "base/PStringUtils.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct SPFxTypeName {
    const char*       name;
    EPFxParameterType type;
    size_t            floats;                    // values an initialiser gives
};

// floats is the exact count an initialiser must give; the 0 for texture makes any initialiser on a
// texture an error.
const SPFxTypeName kTypes[] = {
    {"texture", EPFxParameterType::Texture, 0}, {"float", EPFxParameterType::Float, 1},
    {"float2", EPFxParameterType::Float2, 2},   {"float3", EPFxParameterType::Float3, 3},
    {"float4", EPFxParameterType::Float4, 4},   {"float4x4", EPFxParameterType::Float4x4, 16},
};

const SPFxTypeName* FindType(const std::string& name)
{
    for (const SPFxTypeName& type : kTypes)
        if (name == type.name)
            return &type;
    return nullptr;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Integers (decimal, octal with a leading 0, hex with 0x) are read as integers; a number with
// a point or an exponent as a real number.
bool IsIntegerText(const std::string& text)
{
    // The '0x' test keeps hex text such as 0x1E an integer despite its 'e', while 1e5 or 2.0 go to
    // strtod.
    return text.find_first_of(".eE") == std::string::npos || text.compare(0, 2, "0x") == 0;
}

} // namespace

bool CPFxParser::Parse(const std::string& text, SPFxDesc& desc, std::vector<std::string>& errors)
{
    desc = SPFxDesc();
    const size_t before = errors.size();
    CPFxParser parser(text, desc, errors);
    parser.ParseFile();
    return errors.size() == before;
}

CPFxParser::CPFxParser(const std::string& text, SPFxDesc& desc, std::vector<std::string>& errors)
    : m_text(text), m_pos(ByteOrderMarkLength(text.data(), text.size())), m_desc(desc), m_errors(errors)
{
}

void CPFxParser::Error(const SPToken& at, const std::string& text)
{
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "memory(%d,%d): error: ", at.line, at.column);
    m_errors.push_back(prefix + text);
}

// ---- lexing ---------------------------------------------------------------------------------

void CPFxParser::SkipSpaceAndComments()
{
    auto advance = [this]() {
        // Every consumed character goes through here, so m_line and m_column stay in step with
        // m_pos.
        if (m_text[m_pos] == '\n') {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        ++m_pos;
    };
    while (m_pos < m_text.size()) {
        if (std::isspace(static_cast<unsigned char>(m_text[m_pos]))) {
            advance();
        } else if (m_text.compare(m_pos, 2, "//") == 0) {
            while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                advance();
        } else if (m_text.compare(m_pos, 2, "/*") == 0) {
            while (m_pos < m_text.size() && m_text.compare(m_pos, 2, "*/") != 0)
                advance();
            // An unclosed block comment simply runs to the end of the text.
            if (m_pos < m_text.size()) {
                advance();
                advance();
            }
        } else {
            return;
        }
    }
}

CPFxParser::SPToken CPFxParser::Lex()
{
    SkipSpaceAndComments();
    SPToken token;
    token.line = m_line;
    token.column = m_column;
    if (m_pos >= m_text.size())
        return token;
    const size_t start = m_pos;
    const char c = m_text[m_pos];
    // A sign starts a number only when a digit or '.' follows it directly: -1 and -.5 are one
    // token each, while - 1 is a symbol followed by a number.
    const bool signedNumber = (c == '-' || c == '+') && m_pos + 1 < m_text.size() &&
                              (IsDigit(m_text[m_pos + 1]) || m_text[m_pos + 1] == '.');
    if (IsIdentifierStart(c)) {
        token.kind = SPToken::Identifier;
        while (m_pos < m_text.size() && IsIdentifierChar(m_text[m_pos]))
            ++m_pos;
    } else if (IsDigit(c) || signedNumber || (c == '.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
        token.kind = SPToken::Number;
        ++m_pos;
        // Reads greedily: identifier characters, '.', and a sign after e or E. So 1e-3 and 0x1F
        // are single tokens, and 1.5f is one token that NumberValue later rejects.
        while (m_pos < m_text.size() && (IsIdentifierChar(m_text[m_pos]) || m_text[m_pos] == '.' ||
                                         ((m_text[m_pos] == '-' || m_text[m_pos] == '+') &&
                                          (m_text[m_pos - 1] == 'e' || m_text[m_pos - 1] == 'E'))))
            ++m_pos;
    } else {
        token.kind = SPToken::Symbol;
        ++m_pos;
    }
    token.text = m_text.substr(start, m_pos - start);
    // Tokens hold no newline, so the column just moves on by their length.
    m_column += int(m_pos - start);
    return token;
}

const CPFxParser::SPToken& CPFxParser::Peek()
{
    // One token of lookahead; Next hands it over and clears it.
    if (!m_hasPeeked) {
        m_peeked = Lex();
        m_hasPeeked = true;
    }
    return m_peeked;
}

CPFxParser::SPToken CPFxParser::Next()
{
    SPToken token = Peek();
    m_hasPeeked = false;
    return token;
}

bool CPFxParser::Accept(const char* symbol)
{
    if (Peek().kind == SPToken::End || Peek().text != symbol)
        return false;
    Next();
    return true;
}

bool CPFxParser::Expect(const char* symbol)
{
    if (Accept(symbol))
        return true;
    const SPToken& token = Peek();
    Error(token, std::string("'") + symbol + "' expected" +
                     (token.kind == SPToken::End ? " before the end" : " before '" + token.text + "'"));
    return false;
}

bool CPFxParser::ReadRawBlock(std::string& source, int& line)
{
    // The opening '{' was the last token read; nothing is peeked.
    line = m_line;
    const size_t start = m_pos;
    int depth = 1;
    for (; m_pos < m_text.size(); ++m_pos) {
        const char c = m_text[m_pos];
        if (c == '\n') {
            ++m_line;
            m_column = 0;
        }
        ++m_column;
        // Every brace counts, including any inside GLSL comments.
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (depth == 0) {
            // The source excludes the closing brace, which is consumed.
            source = m_text.substr(start, m_pos - start);
            ++m_pos;
            return true;
        }
    }
    // When the braces are unbalanced, m_pos is left at the end of the text.
    return false;
}

// ---- numbers --------------------------------------------------------------------------------

bool CPFxParser::NumberValue(const SPToken& token, double& value)
{
    value = 0;
    if (token.kind != SPToken::Number) {
        Error(token, "a number expected");
        return false;
    }
    const char* text = token.text.c_str();
    char* end = nullptr;
    // Reset so that an ERANGE below can only come from this conversion.
    errno = 0;
    // With base 0, strtoll reads a leading 0 as octal and 0x as hex, so 010 reads as 8.
    const double read = IsIntegerText(token.text) ? double(std::strtoll(text, &end, 0)) : std::strtod(text, &end);
    // The whole token must convert; a trailing suffix such as the f of 1.5f fails here.
    if (end != text + token.text.size()) {
        Error(token, "'" + token.text + "' is not a number");
        return false;
    }
    if (errno == ERANGE || !std::isfinite(read)) {
        Error(token, "'" + token.text + "' is out of range");
        return false;
    }
    value = read;
    return true;
}

bool CPFxParser::FloatValue(const SPToken& token, float& value)
{
    double read;
    value = 0;
    if (!NumberValue(token, read))
        return false;
    // Catches values that are finite as a double but too large for a float, such as 1e39.
    if (std::fabs(read) > FLT_MAX) {
        Error(token, "'" + token.text + "' is out of range");
        return false;
    }
    value = float(read);
    return true;
}

bool CPFxParser::StateValue(const SPToken& token, DWORD& value)
{
    double read;
    value = 0;
    if (!NumberValue(token, read))
        return false;
    // Accepts both signed and unsigned 32-bit values: -1 becomes 0xFFFFFFFF, 4294967295 stays as
    // it is, and 2.7 becomes 2.
    if (read < double(INT32_MIN) || read >= 4294967296.0) {
        Error(token, "'" + token.text + "' is out of range");
        return false;
    }
    value = static_cast<DWORD>(static_cast<int64_t>(read)); // negative values wrap, fractions truncate
    return true;
}

// ---- parsing --------------------------------------------------------------------------------

void CPFxParser::ParseFile()
{
    // A failing declaration ends the parse of the file, so the no-technique check below only runs
    // once the whole text has been read.
    while (Peek().kind != SPToken::End) {
        const SPToken& token = Peek();
        bool ok;
        if (token.kind == SPToken::Identifier && token.text == "technique")
            ok = ParseTechnique();
        else if (token.kind == SPToken::Identifier && FindType(token.text))
            ok = ParseParameter();
        else {
            Error(token, "unexpected '" + token.text + "'");
            ok = false;
        }
        if (!ok)
            return;
    }
    if (m_desc.techniques.empty())
        Error(Peek(), "the effect has no technique");
}

bool CPFxParser::ParseParameter()
{
    // ParseFile only comes here on a type keyword, so FindType cannot fail.
    const SPFxTypeName* type = FindType(Next().text);
    const SPToken name = Next();
    if (name.kind != SPToken::Identifier) {
        Error(name, "a parameter name expected");
        return false;
    }
    // A duplicate is reported but still appended; name lookups keep finding the first declaration.
    if (FindParameter(name.text) >= 0)
        Error(name, "parameter '" + name.text + "' declared twice");
    SPFxParameter parameter;
    parameter.name = name.text;
    parameter.type = type->type;
    parameter.line = name.line;
    if (Accept("=")) {
        std::vector<float> values;
        const SPToken at = Peek();
        // A single number needs no braces, as in float f = 2; a bad number is reported and 0 is
        // kept in its place.
        if (at.kind == SPToken::Number) {
            float value;
            FloatValue(Next(), value);
            values.push_back(value);
        } else if (!ParseNumbers(values)) {
            return false;
        }
        // The count must match exactly, so float3 c = {1, 2} is an error, but the values given are
        // still stored, up to 16 of them.
        if (type->floats == 0 || values.size() != type->floats)
            Error(at, "parameter '" + name.text + "' takes " + std::to_string(type->floats) + " values");
        for (size_t i = 0; i < values.size() && i < 16; ++i)
            parameter.value[i] = values[i];
    }
    m_parameterIndex.emplace(parameter.name, int(m_desc.parameters.size()));   // the first declaration counts
    m_desc.parameters.push_back(parameter);
    return Expect(";");
}

bool CPFxParser::ParseTechnique()
{
    Next();
    SPFxTechnique technique;
    // The name is optional; an unnamed technique has an empty name.
    if (Peek().kind == SPToken::Identifier)
        technique.name = Next().text;
    if (!Expect("{"))
        return false;
    while (!Accept("}")) {
        const SPToken& token = Peek();
        if (token.kind != SPToken::Identifier || token.text != "pass") {
            Error(token, token.kind == SPToken::End ? "the technique is not closed" : "'pass' expected");
            return false;
        }
        if (!ParsePass(technique))
            return false;
    }
    // Reported, yet the empty technique is still added.
    if (technique.passes.empty())
        Error(Peek(), "technique '" + technique.name + "' has no pass");
    m_desc.techniques.push_back(std::move(technique));
    return true;
}

bool CPFxParser::ParsePass(SPFxTechnique& technique)
{
    Next();
    SPFxPass pass;
    if (Peek().kind == SPToken::Identifier)
        pass.name = Next().text;
    if (!Expect("{"))
        return false;
    while (!Accept("}")) {
        if (Peek().kind == SPToken::End) {
            Error(Peek(), "the pass is not closed");
            return false;
        }
        if (!ParseAssignment(pass))
            return false;
    }
    technique.passes.push_back(std::move(pass));
    return true;
}

bool CPFxParser::ParseAssignment(SPFxPass& pass)
{
    const SPToken name = Next();
    const SPFxStateInfo* info = name.kind == SPToken::Identifier ? CPFxStateTable::Find(name.text) : nullptr;
    // Unknown states are reported and skipped to the next ';', and true is returned so later
    // assignments are still checked.
    if (!info) {
        Error(name, "unknown state '" + name.text + "'");
        SkipStatement();
        return true;
    }
    SPFxAssignment assignment;
    assignment.kind = info->kind;
    assignment.state = info->state;
    assignment.line = name.line;
    const bool indexed = info->kind == EPFxStateKind::Stage || info->kind == EPFxStateKind::Sampler ||
                         info->kind == EPFxStateKind::Texture;
    if (Accept("[")) {
        const SPToken index = Next();
        // Starts out of range, so an index that is not an integer number, such as [x] or [1.5],
        // fails the check below.
        DWORD value = kD3DTextureStages;
        if (index.kind == SPToken::Number && IsIntegerText(index.text) && !StateValue(index, value)) {
            SkipStatement();                      // reported
            return true;
        }
        // Sampler[8] fails the range check, and any index on a kind other than Stage, Sampler or
        // Texture is refused.
        if (!indexed || value >= kD3DTextureStages) {
            Error(index, indexed ? "stage index 0 to 7 expected" : "state '" + name.text + "' takes no index");
            SkipStatement();
            return true;
        }
        assignment.index = DWORD(value);
        if (!Expect("]"))
            return false;
    }
    if (!Expect("="))
        return false;
    if (!ParseValue(*info, assignment, pass)) {
        SkipStatement();
        return true;
    }
    // Pixel shader assignments leave no entry; ParseValue has already put their source in
    // pass.glsl.
    if (info->kind != EPFxStateKind::PixelShader)
        pass.assignments.push_back(assignment);
    return Expect(";");
}

bool CPFxParser::ParseValue(const SPFxStateInfo& info, SPFxAssignment& assignment, SPFxPass& pass)
{
    const SPToken at = Peek();
    switch (info.domain) {
    case EPFxDomain::TextureRef: {
        if (!Expect("<"))
            return false;
        const SPToken name = Next();
        const int parameter = FindParameter(name.text);
        if (parameter < 0 || m_desc.parameters[size_t(parameter)].type != EPFxParameterType::Texture) {
            Error(name, "'" + name.text + "' is not a texture parameter");
            return false;
        }
        assignment.parameter = parameter;
        return Expect(">");
    }
    case EPFxDomain::Colour: {
        std::vector<float> values;
        if (!ParseNumbers(values))
            return false;
        if (values.size() < 3 || values.size() > 4) {
            Error(at, "a colour takes 3 or 4 values");
            return false;
        }
        // Three values get an alpha of 1: {1, 0.5, 0} becomes {1, 0.5, 0, 1}.
        values.resize(4, 1.0f);
        std::memcpy(assignment.values, values.data(), sizeof(assignment.values));
        return true;
    }
    case EPFxDomain::Glsl: {
        const SPToken keyword = Next();
        if (keyword.text != "glsl") {
            Error(keyword, "'glsl' expected");
            return false;
        }
        // Reported, but the later block then replaces the earlier source and line.
        if (!pass.glsl.empty())
            Error(keyword, "the pass has a pixel shader already");
        if (Peek().text != "{") {
            Error(Peek(), "'{' expected");
            return false;
        }
        // Consuming the '{' with Next leaves no token peeked, as ReadRawBlock requires.
        Next();
        if (!ReadRawBlock(pass.glsl, pass.glslLine)) {
            Error(keyword, "the shader's braces are not balanced");
            return false;
        }
        return true;
    }
    default:
        if (info.kind == EPFxStateKind::Material) {
            // Material states outside the domains above take a single number into values[0].
            return FloatValue(Next(), assignment.values[0]);
        }
        return ParseSymbols(info.domain, assignment.value);
    }
}

bool CPFxParser::ParseSymbols(EPFxDomain domain, DWORD& value)
{
    value = 0;
    // Parts are OR-ed together: names from the state's domain and plain numbers can be mixed,
    // joined by '|'.
    do {
        const SPToken token = Next();
        DWORD part = 0;
        if (token.kind == SPToken::Number) {
            if (!StateValue(token, part))
                return false;
        } else if (token.kind != SPToken::Identifier || !CPFxStateTable::FindSymbol(domain, token.text, part)) {
            Error(token, "'" + token.text + "' is not a value of this state");
            return false;
        }
        value |= part;
    } while (Accept("|"));
    return true;
}

bool CPFxParser::ParseNumbers(std::vector<float>& values)
{
    if (!Expect("{"))
        return false;
    do {
        const SPToken token = Next();
        if (token.kind != SPToken::Number) {
            Error(token, "a number expected");
            return false;
        }
        float value;
        // A bad number is reported and stored as 0, and parsing continues.
        FloatValue(token, value);
        values.push_back(value);
    } while (Accept(","));
    return Expect("}");
}

int CPFxParser::FindParameter(const std::string& name) const
{
    const auto found = m_parameterIndex.find(name);
    return found == m_parameterIndex.end() ? -1 : found->second;
}

void CPFxParser::SkipStatement()
{
    // Stops before a '}' so the enclosing pass still sees its closing brace; a ';' is consumed.
    while (Peek().kind != SPToken::End && Peek().text != "}") {
        if (Next().text == ";")
            return;
    }
}
