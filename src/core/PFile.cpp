#include "core/PFile.h"

#include "core/PArchiveSet.h"
#include "core/PDiskFile.h"
#include "base/PLog.h"
#include "core/PScramble.h"
#include "core/PUtilities.h"
#include "platform/PPathResolver.h"

#include <limits>

CPFile::CPFile(const std::string& name, bool scrambled)
    : m_data(1, 0), m_name(name), m_scrambled(scrambled)
{
    ToLowerString(m_name);
    Attach(0);
}

void CPFile::Attach(uint32_t length)
{
    if (m_data.empty())
        m_data.assign(1, 0);
    m_length = length;
    m_reader = CPByteReader(m_data.data(), m_length, m_reader.GetPosition());
}

HRESULT CPFile::Load()
{
    Attach(0);
    if (!IsAcceptableGamePath(m_name))
        return E_FAIL;
    std::string path;
    EPFound found = ResolveExistingPath(m_name, path) ? LoadLoose(path) : EPFound::Missing;
    if (found == EPFound::Missing)
        found = LoadArchived();
    if (found != EPFound::Loaded) {
        m_data.assign(1, 0);
        Attach(0);
    }
    return found == EPFound::Loaded ? S_OK : E_FAIL;
}

CPFile::EPFound CPFile::LoadLoose(const std::string& path)
{
    CPDiskFile file;
    if (!file.Open(path))
        return EPFound::Missing;                 // a folder of that name: try the archives
    if (file.GetSize() > std::numeric_limits<uint32_t>::max() || !file.ReadAt(0, file.GetSize(), m_data, 1)) {
        GetLog().Printf(0, "Unknown error in file - %s\n", m_name.c_str());
        return EPFound::Damaged;
    }
    const uint32_t length = static_cast<uint32_t>(file.GetSize());
    if (m_scrambled)
        UnscrambleBuffer(m_data.data(), length);
    Attach(length);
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
            GetLog().Printf(0, "File - %s not found\n", archive.GetPath().c_str());
            continue;
        }
        if (!file.ReadAt(entry->offset, entry->size, m_data, 1)) {
            GetLog().Printf(0, "Unknown error in file - %s\n", m_name.c_str());
            return EPFound::Damaged;
        }
        UnscrambleBuffer(m_data.data(), entry->size);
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
