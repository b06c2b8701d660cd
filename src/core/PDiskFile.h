// PDiskFile.h - a file on disk at a path that has already been resolved: reads of byte ranges,
// and the safe replacement of a whole file.
//
// Game names reach here only through the path resolver (platform/PPathResolver.h); the archive
// packer passes the paths its user gave.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

class IPDiskWriteObserver;

class CPDiskFile {
public:
    CPDiskFile() = default;
    ~CPDiskFile() { Close(); }
    CPDiskFile(const CPDiskFile&) = delete;
    CPDiskFile& operator=(const CPDiskFile&) = delete;

    // Opens the regular file at path for reading; false when there is none (a folder of that
    // name included) or it cannot be opened. Silent: callers log what matters to them.
    bool Open(const std::string& path);
    void Close();
    uint64_t GetSize() const { return m_size; }  // bytes, taken when opened

    // Reads size bytes from offset into out, which is resized to size + spare bytes; the spare
    // bytes are zero. False when the range passes the end of the file, a seek or read fails, or
    // the memory cannot be had; out is then empty. Nothing is allocated before the range has
    // been checked against the file's size.
    bool ReadAt(uint64_t offset, size_t size, std::vector<uint8_t>& out, size_t spare = 0);
    // Reads size bytes from offset into out, which must hold them; as ReadAt, without a buffer
    // of its own to size. With copyPiece (for bytes that must be changed on the way in, such as
    // unscrambled) the range is read in pieces of at most kPieceSize bytes into one reused buffer
    // that stays in the processor's cache, and copyPiece(to, piece, count, start) moves each one
    // to its place in out (start: its place in the range), changing it as it goes: the bytes
    // then cross memory once, as in a plain read, not once more for a pass of their own. False
    // as ReadAt; out may then hold a part of the range.
    using PieceFn = void (*)(uint8_t* to, const uint8_t* piece, size_t count, size_t start);
    bool ReadInto(uint64_t offset, size_t size, uint8_t* out, PieceFn copyPiece = nullptr);
    bool HasRange(uint64_t offset, size_t size) const  // the range lies inside the open file
    {
        return m_fd >= 0 && offset <= m_size && size <= m_size - offset;
    }
    // Half the processor's second-level cache on the machines measured, so that a piece is still
    // there when it is unscrambled, and large enough that the read calls cost little beside the
    // bytes they move.
    static constexpr size_t kPieceSize = 512 * 1024;

    // The system calls Replace makes on its temporary file; a test passes its own to see their
    // order. Every caller of the game uses the real ones.
    struct SPReplaceCalls {
        ssize_t (*write)(int fd, const void* bytes, size_t count);
        int     (*fsync)(int fd);
        int     (*rename)(const char* from, const char* to);
    };
    static const SPReplaceCalls kSystemCalls;

    // Replaces the file at path with size bytes at data: they are written to a new temporary
    // file beside it (CreateTemporary) and the replacement ends as FinishReplace ends it, which
    // is also how a script's file opened with truncation replaces its file: one path for every
    // file the game replaces. False on any failure, logged here; the previous file at path is
    // then left as it was and the temporary file is removed. A read-only file is not replaced
    // (MayReplaceFile).
    // An observer installed (SetWriteObserver) is asked first and may refuse the write: false
    // then, with nothing written and nothing logged here (the observer logs).
    static bool Replace(const std::string& path, const uint8_t* data, size_t size,
                        const SPReplaceCalls& calls = kSystemCalls);
    // Installs the observer of Replace (null: none); answers the previous one. Not owned.
    static IPDiskWriteObserver* SetWriteObserver(IPDiskWriteObserver* observer);

    // Whether the file at path may be replaced: not when it is read-only (no write permission
    // for anyone, which even root's access() would pass; or none for this process). A refusal
    // is logged ("File - <path> not saved: it is read-only, and stays as it was"), errno EACCES.
    static bool MayReplaceFile(const std::string& path);

    // Creates the new, empty temporary file of a replacement of path, beside it: named by
    // TemporaryName (mkstemp, created exclusively, so nothing planted under a name is followed or
    // overwritten), with the permissions of the file at path (or the usual ones for a new file).
    // Its descriptor (close-on-exec), temporary receiving its name; -1 with errno set when it
    // cannot be made (nothing is left then). The descriptor holds an advisory lock (flock) on the
    // file until FinishReplace or AbandonReplace, and every descriptor that shares it (dup) too:
    // no sweep removes a file while it is written (RemoveAbandonedTemporary). A file a sweep
    // removed before the lock was taken is made again.
    static int CreateTemporary(const std::string& path, std::string& temporary);
    // Ends the replacement of path by temporary, whose bytes were written through fd (written:
    // every write succeeded): flushes them to the disk and, unless path has become read-only
    // (MayReplaceFile), renames temporary over path; then closes fd, whose lock is held until
    // then. False on any failure, logged ("File - <path> not saved: ..."), errno telling why;
    // temporary is removed then and path left as it was.
    static bool FinishReplace(int fd, const std::string& temporary, const std::string& path, bool written,
                              const SPReplaceCalls& calls = kSystemCalls);
    // Drops a replacement that is not to take place: removes temporary, then closes fd (when not
    // -1). errno is kept.
    static void AbandonReplace(int fd, const std::string& temporary);
    // Removes the temporary file at path that no writer is writing, of this process or another:
    // only while it holds the file's lock itself (asked without waiting: a writer holds it), and
    // only when path still names the file it locked. A link is not followed. Whether it removed
    // the file.
    static bool RemoveAbandonedTemporary(const std::string& path);

    // The temporary files of a replacement are named path + ".korsavia-tmp-" + six random
    // letters or digits: a mark no person gives a file, so that what an interrupted save left
    // behind can be told from the player's own copies ("save1.sav.backup", "config.cfg.MyKeys").
    // TemporaryName is the mkstemp pattern for path; IsTemporaryName answers whether name (a
    // file name without folder) has that form.
    static std::string TemporaryName(const std::string& path);
    static bool IsTemporaryName(const std::string& name);

private:
    bool ReadFully(uint64_t offset, size_t size, uint8_t* out); // positioned reads until done

    int      m_fd = -1;
    uint64_t m_size = 0;
};
