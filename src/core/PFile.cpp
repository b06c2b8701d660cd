#include "core/PFile.h"

#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"
#include "base/PLog.h"
#include "core/PScramble.h"
#include "core/PTextDecoding.h"
#include "core/PUtilities.h"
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

} // namespace

CPFile::CPFile(const std::string& name, bool scrambled)
    : m_name(name), m_scrambled(scrambled)
{
    ToLowerString(m_name);
    Forget();
}

bool CPFile::Allocate(uint32_t length)
{
    if (!m_charge.TakeFromBuilder(size_t(length) + 1)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files,
                        "Files: [%s] is %u bytes, more than the memory left to the script that reads it: not read",
                        m_name.c_str(), length);
        throw std::bad_alloc();                  // as every refused charge: the load's out-of-memory path
    }
    // A script's step pays (a builder took the charge): the heap's refusal ends its load too.
    // Elsewhere (the game's own start) the file reads as one that cannot be read.
    const bool stepPays = m_charge.GetBytes() > 0;
    m_data.reset(new (std::nothrow) uint8_t[size_t(length) + 1]);
    if (m_data)
        return true;
    Forget();
    if (stepPays)
        throw std::bad_alloc();
    return false;
}

bool CPFile::IsTooLong(uint64_t length) const
{
    if (length <= m_maxLength)
        return false;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, "Files: [%s] is %llu bytes, more than the %u a file of its kind may hold: not read",
                    m_name.c_str(), static_cast<unsigned long long>(length), m_maxLength);
    return true;
}

void CPFile::Attach(uint32_t length)
{
    m_data[length] = 0;
    m_length = length;
    m_reader = CPByteReader(m_data.get(), m_length, m_reader.GetPosition());
}

void CPFile::Forget()
{
    m_charge = CPMemoryCharge();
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

bool CPFile::Exists() const
{
    std::string path;
    CPDiskFile loose;
    if (IsAcceptableGamePath(m_name) && ResolveExistingPath(m_name, path) && loose.Open(path))
        return true;
    const CPArchiveSet& archives = GetArchiveSet();
    for (size_t i = 0; i < archives.GetCount(); ++i)
        if (archives.Get(i).Find(m_name))
            return true;
    return false;
}

HRESULT CPFile::LoadText()
{
    m_unreadableLines = 0;
    const HRESULT hr = Load();
    if (FAILED(hr))
        return hr;
    const SPDecodedText decoded = DecodeText(GetData(), m_length, EPTextSource::File);
    if (decoded.notText) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Files, kNotTextFormat, m_name.c_str());
        Forget();
        return E_FAIL;
    }
    LogLostLines(decoded, m_name);
    m_unreadableLines = int(decoded.unreadableLines.size() + decoded.strayLines.size());
    if (decoded.changed) {
        // Never longer than the bytes: half of them for UTF-16, and a line emptied loses more
        // than the one blank that may stand in its place.
        std::memcpy(m_data.get(), decoded.text.data(), decoded.text.size());
        Attach(uint32_t(decoded.text.size()));
    }
    return S_OK;
}

CPFile::EPFound CPFile::LoadLoose(const std::string& path)
{
    CPDiskFile file;
    if (!file.Open(path))
        return EPFound::Missing;                 // a folder of that name: try the archives
    const uint64_t size = file.GetSize();
    if (IsTooLong(size))
        return EPFound::Damaged;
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
        if (IsTooLong(entry->size))
            return EPFound::Damaged;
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
