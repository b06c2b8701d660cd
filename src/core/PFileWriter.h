// PFileWriter.h - builds a data file in memory and saves it whole, plain or scrambled.
//
// Saving never loses the previous good file: the bytes go to a temporary file beside the
// target, every write is checked, and only then is it renamed over the target.
#pragma once
#include "base/PWinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CPFileWriter {
public:
    // name: a game path, kept as given ("DATA\Saves\save1.sav"); an existing file or folder of
    // another case is reused, parts that do not exist are created in this case.
    explicit CPFileWriter(const std::string& name, bool scrambled = false)
        : m_name(name), m_scrambled(scrambled) {}

    HRESULT Write(const void* bytes, int count); // appends count bytes; nothing for count <= 0
    HRESULT WriteInt(int32_t value);             // 4 bytes, little-endian
    HRESULT WriteString(const std::string& text); // 32-bit length, then the bytes, no terminator

    // Writes the collected bytes (scrambled when the flag is set; the collected bytes stay as
    // they are, so a second Save writes the same file). 0, or E_FAIL when the name is refused
    // or the file cannot be written, a read-only one included (logged); the previous file is
    // then left as it was. The folders on the way must exist.
    HRESULT Save();

    const std::vector<uint8_t>& GetBuffer() const { return m_buffer; } // unscrambled

private:
    std::vector<uint8_t> m_buffer;
    std::string          m_name;
    bool                 m_scrambled;
};
