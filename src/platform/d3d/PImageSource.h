// PImageSource.h - names the file the image decoders speak of. They read bytes in memory, as
// D3DX's in-memory loaders do, and know no file: the caller that read it names it here for the
// time of its decoding, and the decoders' refusals name it.
#pragma once
#include <string>

class CPImageSource {
public:
    // Names the file for this thread until the object's end; an inner name hides an outer one.
    explicit CPImageSource(std::string name);
    ~CPImageSource();
    CPImageSource(const CPImageSource&) = delete;
    CPImageSource& operator=(const CPImageSource&) = delete;

    // "[<name>] " for the innermost name of this thread; "" when none is named.
    static std::string LogPrefix();

private:
    std::string          m_name;
    const CPImageSource* m_outer;
};
