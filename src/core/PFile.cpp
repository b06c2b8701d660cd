#include "core/PFile.h"

#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"
#include "base/PLog.h"
#include "core/PScramble.h"
#include "core/PTextReader.h"
#include "core/PUtilities.h"
#include "platform/PCodePage.h"
#include "platform/PPathResolver.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// Scrambled bytes are unscrambled on their way from the read buffer to the file's.
void UnscramblePiece(uint8_t* to, const uint8_t* piece, size_t count, size_t start)
{
    UnscrambleCopy(to, piece, count, start);
}

// The same for a file of more than one piece: its buffer is larger than the processor's nearer
// caches could keep anyway, so the bytes go straight to memory.
void UnscrambleLargePiece(uint8_t* to, const uint8_t* piece, size_t count, size_t start)
{
    UnscrambleCopyToMemory(to, piece, count, start);
}

CPDiskFile::PieceFn UnscrambleFor(uint64_t size)
{
    return size > CPDiskFile::kPieceSize ? UnscrambleLargePiece : UnscramblePiece;
}

// The number of the line (from 1) that the end of text lies on, its line ends counted as the
// text readers count them.
int LineAtEnd(const std::string& text)
{
    int line = 1;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = LineEndLength(text.data(), text.size(), pos);
        line += end ? 1 : 0;
        pos += end ? end : 1;
    }
    return line;
}

} // namespace

CPFile::CPFile(const std::string& name, bool scrambled)
    : m_name(name), m_scrambled(scrambled)
{
    ToLowerString(m_name);
    Forget();
}

bool CPFile::Allocate(uint32_t length)
{
    m_data.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    return m_data != nullptr;
}

void CPFile::Attach(uint32_t length)
{
    m_data[length] = 0;
    m_length = length;
    m_reader = CPByteReader(m_data.get(), m_length, m_reader.GetPosition());
}

void CPFile::Forget()
{
    m_data.reset(new uint8_t[1]);
    Attach(0);
}

HRESULT CPFile::Load()
{
    Forget();
    if (!IsAcceptableGamePath(m_name))
        return E_FAIL;
    std::string path;
    EPFound found = ResolveExistingPath(m_name, path) ? LoadLoose(path) : EPFound::Missing;
    if (found == EPFound::Missing)
        found = LoadArchived();
    if (found != EPFound::Loaded)
        Forget();
    return found == EPFound::Loaded ? S_OK : E_FAIL;
}

HRESULT CPFile::LoadText()
{
    const HRESULT hr = Load();
    if (FAILED(hr) || !Utf16MarkLength(GetData(), m_length))
        return hr;
    std::string text;
    if (!Utf16ToCp1251(GetData(), m_length, text)) {
        const int line = LineAtEnd(text);
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files,
                        "Files: [%s] is UTF-16 text with a character on line %d that the game's code page (Windows-1251) lacks, or half a character at its end; it is not read",
                        m_name.c_str(), line);
        Forget();
        return E_FAIL;
    }
    std::memcpy(m_data.get(), text.data(), text.size());   // half the UTF-16 bytes at most: it fits
    Attach(uint32_t(text.size()));
    return S_OK;
}

CPFile::EPFound CPFile::LoadLoose(const std::string& path)
{
    CPDiskFile file;
    if (!file.Open(path))
        return EPFound::Missing;                 // a folder of that name: try the archives
    const uint64_t size = file.GetSize();
    if (size > std::numeric_limits<uint32_t>::max() || !Allocate(uint32_t(size)) ||
        !file.ReadInto(0, size_t(size), m_data.get(), m_scrambled ? UnscrambleFor(size) : nullptr)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "Unknown error in file - %s\n", m_name.c_str());
        return EPFound::Damaged;
    }
    Attach(uint32_t(size));
    return EPFound::Loaded;
}

CPFile::EPFound CPFile::LoadArchived()
{
    const CPArchiveSet& archives = GetArchiveSet();
    for (size_t i = 0; i < archives.GetCount(); ++i) {
        const CPArchive& archive = archives.Get(i);
        const SPArchiveEntry* entry = archive.Find(m_name);
        if (!entry)
            continue;
        CPDiskFile file;
        if (!file.Open(archive.GetPath())) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "File - %s not found\n", archive.GetPath().c_str());
            continue;
        }
        // Archived bytes are always scrambled. The range is checked before anything is sized.
        if (!file.HasRange(entry->offset, entry->size) || !Allocate(entry->size) ||
            !file.ReadInto(entry->offset, entry->size, m_data.get(), UnscrambleFor(entry->size))) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "Unknown error in file - %s\n", m_name.c_str());
            return EPFound::Damaged;
        }
        Attach(entry->size);
        return EPFound::Loaded;
    }
    return EPFound::Missing;
}

HRESULT CPFile::Read(void* dest, uint32_t count)
{
    return m_reader.Read(dest, count) ? S_OK : E_FAIL;
}

int32_t CPFile::ReadInt() { return m_reader.ReadInt(); }
float CPFile::ReadFloat() { return m_reader.ReadFloat(); }
std::string CPFile::ReadString() { return m_reader.ReadString(); }
