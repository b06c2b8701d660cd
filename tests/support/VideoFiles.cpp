#include "support/VideoFiles.h"

#include "platform/video/PVideoWriter.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace video_files {
namespace {

constexpr size_t kNone = std::string::npos;

uint32_t Get32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

void Set16(std::string& b, size_t at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}

void Set32(std::string& b, size_t at, uint32_t v)
{
    Set16(b, at, v & 0xFFFF);
    Set16(b, at + 2, v >> 16);
}

void Add32(std::string& b, size_t at, int64_t change) { Set32(b, at, uint32_t(int64_t(Get32(b, at)) + change)); }

// The chunk headers of an AVI file: the RIFF header at 0, then chunks of a four-letter id, a
// 32-bit size and the data (padded to an even length); a "LIST" holds a four-letter type and
// chunks.
bool IsAvi(const std::string& b) { return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "AVI ") == 0; }

// Where the chunk `id` (of list type `type`, for a "LIST") begins in [begin, end), not looking
// into lists; kNone when there is none or the chunks run past the end.
size_t FindChunk(const std::string& b, size_t begin, size_t end, const char* id, const char* type = nullptr)
{
    for (size_t at = begin; at + 8 <= end;) {
        const size_t size = Get32(b, at + 4);
        if (size > end - at - 8)
            return kNone;
        if (b.compare(at, 4, id) == 0 && (!type || (size >= 4 && b.compare(at + 8, 4, type) == 0)))
            return at;
        at += 8 + size + (size & 1);
    }
    return kNone;
}

size_t ChunkEnd(const std::string& b, size_t chunk) { return chunk + 8 + Get32(b, chunk + 4); }

// Inserts bytes at `at`, inside the lists that begin at the offsets given (their sizes grow).
void Insert(std::string& b, size_t at, const std::string& bytes, std::initializer_list<size_t> lists)
{
    b.insert(at, bytes);
    for (size_t list : lists)
        Add32(b, list + 4, int64_t(bytes.size()));
}

// Bits of a byte string from a position on, most significant first; reads past the end give 0
// and writes past it are dropped, each clearing IsOk.
class CPBits {
public:
    CPBits(std::string& bytes, size_t from) : m_bytes(bytes), m_bit(from * 8) {}

    uint32_t Get(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_bit)
            value = value << 1 | (InRange() ? uint8_t(m_bytes[m_bit / 8]) >> (7 - m_bit % 8) & 1u : 0u);
        return value;
    }
    void Put(int count, uint32_t value)
    {
        for (int i = count - 1; i >= 0; --i, ++m_bit) {
            if (!InRange())
                continue;
            const auto mask = char(0x80 >> (m_bit % 8));
            m_bytes[m_bit / 8] = char(value >> i & 1 ? m_bytes[m_bit / 8] | mask : m_bytes[m_bit / 8] & ~mask);
        }
    }
    void Skip(int count) { Get(count); }
    bool IsOk() const { return m_ok; }

private:
    bool InRange()
    {
        m_ok &= m_bit / 8 < m_bytes.size();
        return m_ok;
    }

    std::string& m_bytes;
    size_t       m_bit;
    bool         m_ok = true;
};

// The size fields of the video object layer header whose start code ends at `from`: the fields
// before them are walked as the header's syntax lays them out. false for a shape other than a
// rectangle, which states no size.
bool PatchVolHeader(std::string& bytes, size_t from, int width, int height)
{
    CPBits bits(bytes, from);
    bits.Skip(1 + 8);                            // random access, object type
    if (bits.Get(1))
        bits.Skip(4 + 3);                        // layer version and priority
    if (bits.Get(4) == 15)
        bits.Skip(8 + 8);                        // the pixel aspect's width and height
    if (bits.Get(1)) {                           // layer control: chroma, low delay, buffer model
        bits.Skip(2 + 1);
        if (bits.Get(1))
            bits.Skip(79);
    }
    if (bits.Get(2) != 0)
        return false;
    bits.Skip(1);
    const uint32_t resolution = bits.Get(16);    // time increments a second
    bits.Skip(1);
    if (bits.Get(1)) {                           // a fixed increment, in as many bits as one takes
        int length = 1;
        while ((1u << length) < resolution)
            ++length;
        bits.Skip(length);
    }
    bits.Skip(1);
    bits.Put(13, uint32_t(width));
    bits.Skip(1);
    bits.Put(13, uint32_t(height));
    return bits.IsOk();
}

// Every video object layer header (start codes 00 00 01 20 to 2F) in [begin, end).
bool PatchPictures(std::string& b, size_t begin, size_t end, int width, int height)
{
    for (size_t at = begin; at + 4 <= end; ++at) {
        if (b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 1 && (uint8_t(b[at + 3]) & 0xF0) == 0x20 &&
            !PatchVolHeader(b, at + 4, width, height))
            return false;
    }
    return true;
}

// The header list and, in it, the picture stream's list ("strl" whose "strh" is of "vids").
struct SPHeader {
    size_t hdrl = kNone;
    size_t strl = kNone;
};

SPHeader FindHeader(const std::string& b)
{
    SPHeader header;
    header.hdrl = FindChunk(b, 12, b.size(), "LIST", "hdrl");
    if (header.hdrl == kNone)
        return header;
    const size_t end = ChunkEnd(b, header.hdrl);
    for (size_t at = header.hdrl + 12; (at = FindChunk(b, at, end, "LIST", "strl")) != kNone; at = ChunkEnd(b, at)) {
        const size_t strh = FindChunk(b, at + 12, ChunkEnd(b, at), "strh");
        if (strh != kNone && b.compare(strh + 8, 4, "vids") == 0) {
            header.strl = at;
            break;
        }
    }
    return header;
}

} // namespace

std::string GreyClip(int width, int height, int frames)
{
    CPVideoWriter writer;
    if (!writer.Open(width, height, 10))
        return {};
    for (int i = 0; i < frames; ++i) {
        const uint32_t grey = 0x40u + uint32_t(i * 0x30 % 0x80);
        if (!writer.WriteFrame(std::vector<uint32_t>(size_t(width) * size_t(height), 0xFF000000u | grey * 0x010101u)))
            return {};
    }
    std::string bytes;
    return writer.Finish(bytes) ? bytes : std::string();
}

std::string Claiming(const std::string& clip, int width, int height, bool inContainer)
{
    std::string b = clip;
    const SPHeader header = IsAvi(b) ? FindHeader(b) : SPHeader{};
    const size_t movi = header.strl == kNone ? kNone : FindChunk(b, 12, b.size(), "LIST", "movi");
    if (movi == kNone || !PatchPictures(b, movi + 12, ChunkEnd(b, movi), width, height))
        return {};
    if (inContainer) {
        const size_t avih = FindChunk(b, header.hdrl + 12, ChunkEnd(b, header.hdrl), "avih");
        const size_t strh = FindChunk(b, header.strl + 12, ChunkEnd(b, header.strl), "strh");
        const size_t strf = FindChunk(b, header.strl + 12, ChunkEnd(b, header.strl), "strf");
        if (avih == kNone || strf == kNone)
            return {};
        Set32(b, avih + 8 + 32, uint32_t(width));   // the main header's width and height
        Set32(b, avih + 8 + 36, uint32_t(height));
        Set16(b, strh + 8 + 52, uint32_t(width));   // the frame rectangle's right and bottom
        Set16(b, strh + 8 + 54, uint32_t(height));
        Set32(b, strf + 8 + 4, uint32_t(width));    // the bitmap header's width and height
        Set32(b, strf + 8 + 8, uint32_t(height));
    }
    return b;
}

std::string WithTinyPictures(const std::string& clip, int count)
{
    std::string b = clip;
    const SPHeader header = IsAvi(b) ? FindHeader(b) : SPHeader{};
    const size_t avih = header.strl == kNone ? kNone : FindChunk(b, header.hdrl + 12, ChunkEnd(b, header.hdrl), "avih");
    const size_t strh = avih == kNone ? kNone : FindChunk(b, header.strl + 12, ChunkEnd(b, header.strl), "strh");
    const size_t movi = strh == kNone ? kNone : FindChunk(b, 12, b.size(), "LIST", "movi");
    if (movi == kNone)
        return {};
    Set32(b, avih + 8, 1);                       // microseconds a picture
    Set32(b, strh + 8 + 20, 1);                  // the stream's rate: one picture ...
    Set32(b, strh + 8 + 24, 1000000);            // ... in a millionth of a second
    const size_t idx1 = FindChunk(b, ChunkEnd(b, movi), b.size(), "idx1");
    if (idx1 != kNone) {
        Add32(b, 4, -int64_t(ChunkEnd(b, idx1) - idx1));
        b.erase(idx1, ChunkEnd(b, idx1) - idx1);
    }
    const std::string tiny("00dc\x01\0\0\0\0\0", 10);   // one byte, padded to two
    std::string chunks;
    for (int i = 0; i < count; ++i)
        chunks += tiny;
    Insert(b, movi + 12, chunks, {0, movi});
    return b;
}

std::string WithExtraStreams(const std::string& clip, int count)
{
    std::string b = clip;
    const SPHeader header = IsAvi(b) ? FindHeader(b) : SPHeader{};
    const size_t avih = header.strl == kNone ? kNone : FindChunk(b, header.hdrl + 12, ChunkEnd(b, header.hdrl), "avih");
    if (avih == kNone)
        return {};
    const std::string strl = b.substr(header.strl, ChunkEnd(b, header.strl) - header.strl);
    for (int i = 0; i < count; ++i)
        Insert(b, ChunkEnd(b, header.hdrl), strl, {0, header.hdrl});   // after every stream
    Add32(b, avih + 8 + 24, count);              // the main header's stream count
    return b;
}

} // namespace video_files
