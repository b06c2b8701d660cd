// PSavedText.h - what a settings file holds as far as the game knows: the text it was last read
// as or written with. The settings ("config.cfg") and the key bindings ("Actions.cfg") each keep
// one, so the game can write a file as soon as what it would hold differs from it, and not while
// nothing changed.
#pragma once
#include "base/PWinTypes.h"

#include <string>

class CPSavedText {
public:
    // The file holds text now (it was just read, and text is what the game would write of it).
    void Note(std::string text) { m_text = std::move(text); }
    // Whether text differs from what the file holds as far as the game knows.
    bool Differs(const std::string& text) const { return text != m_text; }

    // Writes text to the file, plain, through the safe writer (core/PFileWriter.h: a temporary
    // file beside it, every write checked, then renamed over it), and notes it, also when the
    // write fails (logged): a file that cannot be written, a read-only one say, is tried again
    // only for another text. 0 or E_FAIL.
    HRESULT Write(const std::string& fileName, const std::string& text);
    // Write when text differs from what was noted; S_FALSE, and nothing written, when it does not.
    HRESULT WriteChanged(const std::string& fileName, const std::string& text);

private:
    std::string m_text;
};
