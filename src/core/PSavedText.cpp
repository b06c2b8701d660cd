/*
 * Writes a settings file's text, noting it before writing, so a failed write is not retried for
 * the same text.
 */
#include "core/PSavedText.h"

#include "core/PFileWriter.h"

HRESULT CPSavedText::Write(const std::string& fileName, const std::string& text)
{
    Note(text);
    CPFileWriter writer(fileName, false);
    writer.Write(text.data(), static_cast<int>(text.size()));
    return writer.Save();
}

HRESULT CPSavedText::WriteChanged(const std::string& fileName, const std::string& text)
{
    return Differs(text) ? Write(fileName, text) : S_FALSE;
}
