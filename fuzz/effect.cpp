// The effect format (.fx): the bytes as an effect's text.
#include "FuzzSupport.h"

#include "platform/d3d/PFxParser.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    SPFxDesc desc;
    std::vector<std::string> errors;
    const bool valid = CPFxParser::Parse(text, desc, errors);
    FuzzCheck(valid == errors.empty(), "an effect is valid exactly when it has no error");
    return 0;
}
