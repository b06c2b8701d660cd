/*
 * Collects bytes in m_buffer through the Write calls and hands them to CPDiskFile::Replace only in
 * Save, so nothing reaches the disk before Save.
 */
#include "core/PFileWriter.h"

#include "core/PDiskFile.h"
#include "core/PScramble.h"
#include "platform/PPathResolver.h"

HRESULT CPFileWriter::Write(const void* bytes, int count)
{
    // A null pointer or a non-positive count appends nothing, yet still reports success.
    if (count > 0 && bytes) {
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        m_buffer.insert(m_buffer.end(), first, first + count);
    }
    return S_OK;
}

HRESULT CPFileWriter::WriteInt(int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    // Built with shifts, so the order is little-endian on any host: 0x01020304 is written as 04 03
    // 02 01.
    const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    return Write(bytes, sizeof(bytes));
}

HRESULT CPFileWriter::WriteString(const std::string& text)
{
    // WriteInt's result is not checked, since Write always returns S_OK.
    WriteInt(static_cast<int32_t>(text.size()));
    return Write(text.data(), static_cast<int>(text.size()));
}

HRESULT CPFileWriter::Save()
{
    std::string path;
    if (!ResolveWritePath(m_name, path))
        return E_FAIL;
    std::vector<uint8_t> scrambled;               // a copy: the collected bytes stay plain
    if (m_scrambled) {
        scrambled = m_buffer;
        ScrambleBuffer(scrambled.data(), scrambled.size());
    }
    const std::vector<uint8_t>& bytes = m_scrambled ? scrambled : m_buffer;
    return CPDiskFile::Replace(path, bytes.data(), bytes.size()) ? S_OK : E_FAIL;
}
