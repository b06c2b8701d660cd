/*
 * Field splitting and number reading shared by the interface's text parsers; unlike the table
 * version, the split always returns exactly count entries, empty past the line's end.
 */
#include "interface/PFields.h"

#include "base/PStringUtils.h"
#include "core/PTokenizer.h"

std::vector<std::string> SplitFields(const std::string& line, const char* delimiter, bool quotes, size_t count)
{
    std::vector<std::string> fields(count);
    CPTokenizer tokens(line, delimiter, quotes);
    for (std::string& field : fields)
        if (!tokens.NextToken(field))
            break;
    return fields;
}

float FieldFloat(const std::string& text)
{
    float value = 0.0f;
    ReadFloat32(text, value);
    return value;
}

int32_t FieldInt(const std::string& text)
{
    int32_t value = 0;
    ReadInt32(text, value);
    return value;
}
