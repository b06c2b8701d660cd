// PFile.h - a data file read whole into memory, then read as bytes, numbers and strings.
//
// Load takes a loose file (the name resolved under the working directory) when there is one,
// otherwise the file stored under the same lower-case key in the game archives, highest number
// first. Archived files are always unscrambled; a loose file only when the scrambled flag is set
// (save games and the score table). Keys use "\": a name written with "/" is found only loose.
// The typed reads never leave the loaded bytes (see CPByteReader): a read past the end gives
// zero values and sets a failure flag that stays set.
//
// The loaded bytes count in the memory of whoever reads them (CPMemoryCharge: the script whose
// step loads) while they are held: a file larger than the memory that script has left is not
// read, logged, and Load throws std::bad_alloc as every refused charge does (so does a heap
// that cannot hold a step's file), so the loading call ends through its out-of-memory path
// instead of going on as if the file were missing (a screen without its file or texture, an
// enemy type without its attacks).
#pragma once
#include "base/PByteReader.h"
#include "base/PMemoryCharge.h"
#include "base/PWinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CPFile {
public:
    // name: a game path ("Data\Meshes\car.rdf"); it is lower-cased.
    explicit CPFile(const std::string& name, bool scrambled = false);
    CPFile(const CPFile&) = delete;              // the reader points into the buffer
    CPFile& operator=(const CPFile&) = delete;

    // Reads the file whole. 0, or E_FAIL: a refused name (logged by the resolver), a loose or
    // archived file that cannot be read (logged), or a name found nowhere (silent). On failure
    // nothing stays loaded. The read position is not changed. Throws std::bad_alloc (nothing
    // loaded then either) when the builder's caps refuse the bytes (logged), or when the heap
    // cannot hold them while a builder pays; a file the heap cannot hold outside a script's
    // step is one that cannot be read (logged).
    HRESULT Load();
    // Whether Load would find the file, a loose one or one in the archives; nothing is read.
    bool Exists() const;
    // Load for a text file (every settings file and text data file of the game), read as
    // core/PTextDecoding.h says: a text saved as UTF-16, with its byte-order mark or plainly
    // without one, comes back in the game's code page, as the same text saved in the code page
    // would. A UTF-16 line with a character the code page lacks, and a line with a zero byte or
    // a control character, comes back empty, logged with its number: the other lines are read.
    // A DOS end mark (0x1A) ends the text. A file none of whose lines is good (binary junk) is
    // not read: E_FAIL, logged, nothing loaded. Any other bytes stay as they are (the text
    // readers skip UTF-8 marks themselves). Scripts are not read so: the script loader compiles
    // what Load gave, and refuses a line it cannot read rather than skip it.
    HRESULT LoadText();
    // The most bytes a file of this kind may hold, set by its loader before Load: a longer one
    // is not read (E_FAIL, logged with the name, its length and the limit), so a giant file a
    // mod wrote costs no memory. No limit unless set.
    void SetMaxLength(uint32_t bytes) { m_maxLength = bytes; }
    // The lines the last LoadText read as empty because they could not be read or held a stray
    // byte.
    int GetUnreadableLineCount() const { return m_unreadableLines; }

    // The loaded bytes, followed by one zero byte that the length does not count (so text may
    // be handed on as a C string); never null.
    const char* GetData() const { return reinterpret_cast<const char*>(m_data.get()); }
    uint32_t GetLength() const { return m_length; }
    const std::string& GetName() const { return m_name; }

    // Copies count bytes from the read position and advances it; E_FAIL past the end (dest is
    // then zero-filled).
    HRESULT Read(void* dest, uint32_t count);
    int32_t ReadInt();                           // 4 bytes, little-endian; 0 past the end
    float   ReadFloat();                         // 4 bytes, little-endian; 0 past the end
    // A 32-bit length n and n bytes; the string ends at the first zero byte among them, the
    // position advances by 4 + n. Empty past the end or for a negative length.
    std::string ReadString();

    bool     HasFailed() const { return m_reader.HasFailed(); } // some read passed the end
    uint32_t GetPosition() const { return static_cast<uint32_t>(m_reader.GetPosition()); }

private:
    enum class EPFound { Loaded, Missing, Damaged };
    EPFound LoadLoose(const std::string& path);
    EPFound LoadArchived();
    // A buffer of length bytes plus the zero byte, its bytes not yet set (every one is about to
    // be read over), charged to the builder; false when the heap cannot give it and no builder
    // pays. The builder's refusal (logged), and the heap's while a builder pays, are thrown
    // (std::bad_alloc), with nothing loaded.
    bool    Allocate(uint32_t length);
    bool    IsTooLong(uint64_t length) const;    // past the kind's limit: logged
    void    Attach(uint32_t length);             // takes the buffer as loaded, ends it with 0
    void    Forget();                            // nothing loaded

    CPMemoryCharge       m_charge;               // for m_data, to the script that loaded it
    std::unique_ptr<uint8_t[]> m_data;           // loaded bytes + a zero byte; never null
    uint32_t             m_length = 0;
    uint32_t             m_maxLength = UINT32_MAX; // the kind's limit (SetMaxLength)
    std::string          m_name;                 // lower case
    bool                 m_scrambled;
    int                  m_unreadableLines = 0;
    CPByteReader         m_reader;
};
