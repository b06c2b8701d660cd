/*
 * Reads little-endian values from a borrowed buffer through one bounds check, Take, which every
 * read passes before it copies. A failed Take calls Fail, which pins the position at the end and
 * sets a flag that stays set, so every later read fails too. The fixed-width readers build on Read
 * and assemble bytes low first, and ReadString builds on ReadInt and ReadChars.
 */
#include "base/PByteReader.h"

#include <cstring>

bool CPByteReader::Take(size_t count)
{
    // The flag is tested first because a failed reader sits at the end with 0 remaining, where a
    // zero-byte read would otherwise pass.
    if (!m_failed && count <= GetRemaining())
        return true;
    Fail();
    return false;
}

void CPByteReader::Fail()
{
    m_failed = true;
    m_position = m_size;
}

bool CPByteReader::Read(void* dest, size_t count)
{
    if (!Take(count)) {
        if (dest && count)
            std::memset(dest, 0, count);
        return false;
    }
    if (count)
        std::memcpy(dest, m_data + m_position, count);
    m_position += count;
    return true;
}

uint8_t CPByteReader::ReadU8()
{
    uint8_t byte = 0;
    Read(&byte, 1);
    return byte;
}

uint16_t CPByteReader::ReadU16()
{
    uint8_t bytes[2];
    Read(bytes, sizeof(bytes));
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t CPByteReader::ReadUInt()
{
    uint8_t bytes[4];
    Read(bytes, sizeof(bytes));
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

int32_t CPByteReader::ReadInt()
{
    return static_cast<int32_t>(ReadUInt());
}

float CPByteReader::ReadFloat()
{
    const uint32_t bits = ReadUInt();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string CPByteReader::ReadChars(size_t count)
{
    if (!Take(count))
        return std::string();
    std::string text(reinterpret_cast<const char*>(m_data + m_position), count);
    m_position += count;
    return text;
}

std::string CPByteReader::ReadString()
{
    const int32_t length = ReadInt();
    if (length < 0) {
        Fail();                                  // a negative length is damage
        return std::string();
    }
    std::string text = ReadChars(static_cast<size_t>(length));
    // The cut happens after all n bytes are taken, so a length of 8 holding "ab", a zero and
    // padding yields "ab" while the position still moves 8.
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.erase(zero);
    return text;
}
