// PConfig.h - the configuration registry: fourteen settings bound to globals, read from
// "config.cfg" at start-up and written back when they change during the run (SaveChanged, which
// the shell calls at most once a second) and at exit.
//
// "config.cfg" holds one setting a line, "key = value" (blanks around "=" optional). A line
// without "=" sets its key to 1 when it begins with "+", and to 0 when it begins with "-" or has
// no sign. Keys are compared exactly (ScreenWidth is not screenWidth); unknown keys are
// ignored, and so disappear from the file at the next save. Numbers are read and printed in the
// "C" locale. The file is written as "key = value\r\n" lines in the order of the key table
// (the engine's hash map with 193 buckets): fullScreen, screenBPP, musicVolume, mouse,
// brightness, bitrate, channels, statistic, bboxes, soundVolume, difficulty, screenWidth,
// frequency, screenHeight.
#pragma once
#include "core/PDator.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSavedText.h"
#include "core/PSingleton.h"
#include "base/PWinTypes.h"

#include <string>

// The settings, read directly by the subsystems (defaults in brackets).
extern int   g_screenWidth;                      // window and back buffer width, pixels (640)
extern int   g_screenHeight;                     // window and back buffer height, pixels (480)
extern int   g_screenBPP;                        // back buffer colour depth, bits (16)
extern int   g_fullScreen;                       // 1 full screen, 0 a framed window (0)
extern int   g_statistic;                        // 1 shows the statistics line (0)
extern int   g_bboxes;                           // stored and written back only (0)
extern int   g_channels;                         // sound output channels (2)
extern int   g_frequency;                        // sound output rate, Hz (22050)
extern int   g_bitrate;                          // sound output bits per sample (8)
extern float g_soundVolume;                      // 0..1 (0.5)
extern float g_musicVolume;                      // 0..1 (0.5)
extern float g_mouse;                            // mouse setting of the input task (0)
extern float g_brightness;                       // stored, read by scripts (0.5)
extern int   g_difficulty;                       // (0)

class CPConfig : public CPSingleton<CPConfig> {
public:
    CPConfig();                                  // sets the fourteen settings to their defaults
                                                 // and registers them
    virtual ~CPConfig();                         // ReleaseKeys, then releases the table

    // Stores dator under key, replacing an earlier one.
    void Register(const std::string& key, const CPPtr<CPDator>& dator);

    // Applies every line of the file, read as a text file (CPFile::LoadText: a UTF-16 one is
    // converted; a line of it that cannot be read, and a line with a zero byte or a control
    // character, as a crash leaves, is skipped with a log line; a DOS end mark ends it); lines
    // end at LF, CR or CRLF, and the byte-order marks at its start are skipped
    // (base/PStringUtils.h). A missing file changes nothing and reports nothing. A loose file
    // that cannot be read, or that is not text (no line of it good), changes nothing and is
    // renamed aside (core/PFileAside.h; logged), so the defaults saved at exit never replace it. A line longer than 1023 characters is skipped
    // with a log line. A screen size outside 320..16384 x 200..16384 falls back to its default
    // (logged), so the value is not written back.
    void Load(const std::string& fileName);
    // The lines of the last Load that set nothing: unreadable or stray, too long, an unknown key, a value
    // that is not a number; a file that could not be read counts as one. Such a line leaves its setting as
    // it was (its default at start-up); a count above 0 tells the options screen that the file
    // was damaged.
    int GetRejectedLineCount() const { return m_rejectedLines; }
    void ParseLine(const std::string& line);     // one line of the file, as described above

    // Gives value to the dator of key (a list dator takes each ";" piece: added for sign > 0,
    // subtracted for sign < 0, assigned for 0). Unknown keys are ignored.
    void Set(const std::string& key, const std::string& value, int sign);

    // The file's text: "key = value\r\n" for every setting, in the key table's order.
    std::string Format() const;
    // Writes Format() to the file, plain; 0 or E_FAIL (logged; the previous file is then kept).
    HRESULT Save(const std::string& fileName);
    // Save, only when the settings differ from what the file was last read as or written with
    // (a write that failed counts as written); S_FALSE when they do not.
    HRESULT SaveChanged(const std::string& fileName);

    // Drops the registry's global references to the fourteen dators (the table keeps them).
    void ReleaseKeys();

private:
    // After a failed read: an existing loose file is set aside (logged, counted as rejected).
    void SetAsideUnreadable(const std::string& fileName);
    // Settings read outside what the program can run with go back to their defaults (logged).
    void HoldToRanges(const std::string& fileName);

    CPHashMap<CPPtr<CPDator>> m_keys;
    int                       m_rejectedLines = 0;
    CPSavedText               m_saved;          // the text of the last Load or Save
};
