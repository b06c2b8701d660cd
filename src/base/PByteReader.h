// PByteReader.h - bounded little-endian reading from a byte buffer it does not own.
//
// A read that would pass the end of the buffer fails: it copies nothing, answers zero values,
// moves the position to the end and sets the failure flag, which stays set. Every later read
// then fails the same way, so a loader may read a whole record and test HasFailed() once.
// Lengths read from the data are checked against the bytes remaining before anything is sized
// from them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CPByteReader {
public:
    CPByteReader() = default;
    // A view of size bytes at data, reading from position (a position past the end fails the
    // first read).
    CPByteReader(const uint8_t* data, size_t size, size_t position = 0)
        : m_data(data), m_size(size), m_position(position) {}

    // Copies count bytes to dest and advances; false on failure (dest is then zero-filled).
    bool Read(void* dest, size_t count);
    uint8_t  ReadU8();                           // 1 byte; 0 on failure
    uint16_t ReadU16();                          // 2 bytes, little-endian; 0 on failure
    int32_t  ReadInt();                          // 4 bytes, little-endian; 0 on failure
    uint32_t ReadUInt();                         // 4 bytes, little-endian; 0 on failure
    float    ReadFloat();                        // 4 bytes, IEEE single, little-endian; 0 on failure
    // count raw bytes as a string (zero bytes kept); empty on failure.
    std::string ReadChars(size_t count);
    // A signed 32-bit length n, then n bytes; the string ends at the first zero byte among them
    // while the position still advances by n. Empty on failure (n negative or beyond the end).
    std::string ReadString();

    // Moves over count bytes / to an absolute offset; past the end fails.
    void Skip(size_t count) { if (Take(count)) m_position += count; }
    void Seek(size_t offset) { if (offset > m_size) Fail(); else if (!m_failed) m_position = offset; }

    bool   HasFailed() const { return m_failed; }
    size_t GetPosition() const { return m_position; }
    size_t GetRemaining() const { return m_position < m_size ? m_size - m_position : 0; }

private:
    bool Take(size_t count);                     // true when count bytes remain; fails otherwise
    void Fail();                                 // sets the flag, moves to the end

    const uint8_t* m_data = nullptr;
    size_t         m_size = 0;
    size_t         m_position = 0;
    bool           m_failed = false;
};
