#include "core/PUtilities.h"

#include "platform/IPPlatform.h"

void OpenDocument(const std::string& directory, const std::string& file, const std::string& parameters)
{
    GetPlatform().OpenDocument(directory, file, parameters);
}
