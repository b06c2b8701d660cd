/*
 * Binds fourteen settings to globals, one dator each, and moves them to and from "key = value"
 * text. The constructor writes each default into its global and registers its dator in m_keys.
 * Load splits the file into lines, ParseLine splits each into sign, key and value, and Set hands
 * the value to the key's dator. HoldToRanges then resets impossible screen sizes, and the
 * resulting Format() text is noted in m_saved for SaveChanged to compare against.
 */
#include "core/PConfig.h"

#include "core/PFile.h"
#include "core/PFileAside.h"
#include "core/PFloatDator.h"
#include "core/PIntDator.h"
#include "core/PTextReader.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PUtilities.h"
#include "platform/PPathResolver.h"

#include <algorithm>
#include <iterator>
#include <locale>
#include <sstream>

int   g_screenWidth = 640;
int   g_screenHeight = 480;
int   g_screenBPP = 16;
int   g_fullScreen = 0;
int   g_statistic = 0;
int   g_bboxes = 0;
int   g_channels = 2;
int   g_frequency = 22050;
int   g_bitrate = 8;
float g_soundVolume = 0.5f;
float g_musicVolume = 0.5f;
float g_mouse = 0.0f;
float g_brightness = 0.5f;
int   g_difficulty = 0;

namespace {

// One setting: its key, its variable (an int or a float) and its default.
struct SPSetting {
    const char* key;
    int*        intVariable;
    float*      floatVariable;
    // A float serves both kinds: an int setting takes static_cast<int> of it, and whole numbers
    // such as 22050 convert back exactly.
    float       defaultValue;
};

// In the order of registration, which decides the order of the saved lines.
const SPSetting kSettings[] = {
    {"screenWidth", &g_screenWidth, nullptr, 640},
    {"screenHeight", &g_screenHeight, nullptr, 480},
    {"screenBPP", &g_screenBPP, nullptr, 16},
    {"fullScreen", &g_fullScreen, nullptr, 0},
    {"statistic", &g_statistic, nullptr, 0},
    {"bboxes", &g_bboxes, nullptr, 0},
    {"channels", &g_channels, nullptr, 2},
    {"frequency", &g_frequency, nullptr, 22050},
    {"bitrate", &g_bitrate, nullptr, 8},
    {"soundVolume", nullptr, &g_soundVolume, 0.5f},
    {"musicVolume", nullptr, &g_musicVolume, 0.5f},
    {"mouse", nullptr, &g_mouse, 0.0f},
    {"brightness", nullptr, &g_brightness, 0.5f},
    {"difficulty", &g_difficulty, nullptr, 0},
};

constexpr size_t kSettingCount = std::size(kSettings);

// Settings whose values the program cannot run with outside a range: a value read outside it
// falls back to the setting's default (logged), so the impossible value is never written back.
struct SPSettingRange {
    const char* key;
    int         low, high;
};
const SPSettingRange kRanges[] = {
    {"screenWidth", 320, 16384},
    {"screenHeight", 200, 16384},
};
// Counts the characters between a line's start and its end mark, the mark excluded, so a line of
// 1024 characters is skipped.
constexpr size_t kMaxLineLength = 1023;

// The registry's own references to the dators of the settings, beside the table's.
CPPtr<CPDator> g_settingDators[kSettingCount];

// A value a setting's dator can read: a number in the "C" locale.
bool IsNumber(const std::string& text)
{
    // Only a leading number is needed, as in CPDator::ParseText: "12abc" passes, so the rejected
    // count agrees with what a dator accepts.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0;
    return static_cast<bool>(stream >> value);
}

CPDator* MakeDator(const SPSetting& setting)
{
    // A null intVariable means a float setting. The default is written into the variable first, so
    // a setting the file never names keeps it.
    if (setting.intVariable) {
        *setting.intVariable = static_cast<int>(setting.defaultValue);
        return new CPIntDator(setting.intVariable);
    }
    *setting.floatVariable = setting.defaultValue;
    return new CPFloatDator(setting.floatVariable);
}

} // namespace

CPConfig::CPConfig() : m_keys(100)
{
    for (size_t i = 0; i < kSettingCount; ++i) {
        g_settingDators[i] = MakeDator(kSettings[i]);
        // Each dator is held twice: by g_settingDators[i] and by the table entry that Register
        // stores.
        Register(kSettings[i].key, g_settingDators[i]);
    }
}

CPConfig::~CPConfig()
{
    ReleaseKeys();
    m_keys.Clear();
}

void CPConfig::Register(const std::string& key, const CPPtr<CPDator>& dator)
{
    m_keys.Set(key, dator);
}

void CPConfig::ReleaseKeys()
{
    for (CPPtr<CPDator>& dator : g_settingDators)
        dator.Reset();
}

void CPConfig::Load(const std::string& fileName)
{
    CPFile file(fileName);
    m_rejectedLines = 0;
    if (file.LoadText() != S_OK) {
        SetAsideUnreadable(fileName);
        // The settings as they stand are noted, so SaveChanged writes nothing until one of them
        // changes.
        m_saved.Note(Format());
        return;
    }
    m_rejectedLines = file.GetUnreadableLineCount();
    const char* text = file.GetData();
    const size_t length = file.GetLength();
    int lineNumber = 0;
    // The scan starts past any byte-order marks; each pass takes one line, up to the first line
    // end mark.
    for (size_t start = ByteOrderMarkLength(text, length); start < length;) {
        size_t end = start;
        while (end < length && !LineEndLength(text, length, end))
            ++end;
        ++lineNumber;
        if (end - start > kMaxLineLength) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Config, "Config: [%s] line %d is longer than %zu characters, skipped",
                            fileName.c_str(), lineNumber, kMaxLineLength);
            ++m_rejectedLines;
        } else {
            ParseLine(std::string(text + start, end - start));
        }
        // Steps past the end mark (2 for CRLF, 1 for LF or CR), or by 1 when the text ends without
        // one, so start passes length and the loop ends.
        start = end + std::max<size_t>(LineEndLength(text, length, end), 1);
    }
    // Checked after every line, so only a key's last value counts: "screenWidth = 100" followed by
    // "screenWidth = 800" leaves 800, with nothing logged.
    HoldToRanges(fileName);
    // Noted after HoldToRanges, so the noted text holds the defaults that replaced out-of-range
    // values.
    m_saved.Note(Format());
}

void CPConfig::SetAsideUnreadable(const std::string& fileName)
{
    std::string path;
    if (!ResolveExistingPath(fileName, path))
        return;                                  // none yet: the defaults, saved at exit
    const std::string aside = SetFileAside(fileName);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Config, "Config: [%s] cannot be read; %s, and the default settings are used",
                    fileName.c_str(), !aside.empty() ? ("it is kept as [" + aside + "]").c_str() : "it is left as it is");
    ++m_rejectedLines;
}

void CPConfig::HoldToRanges(const std::string& fileName)
{
    for (const SPSettingRange& range : kRanges) {
        for (const SPSetting& setting : kSettings) {
            // A range matches only an int setting of the same key; a range with no such setting
            // checks nothing.
            if (std::string(setting.key) != range.key || !setting.intVariable)
                continue;
            const int value = *setting.intVariable;
            if (value >= range.low && value <= range.high)
                continue;
            *setting.intVariable = static_cast<int>(setting.defaultValue);
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Config, "Config: [%s] %s = %d lies outside %d..%d; the default %d is used", fileName.c_str(),
                            setting.key, value, range.low, range.high, *setting.intVariable);
            ++m_rejectedLines;
        }
    }
}

void CPConfig::ParseLine(const std::string& line)
{
    if (line.empty())
        return;
    // A leading '+' gives 1 and '-' gives -1; with anything else the sign is 0 and the whole line
    // is kept.
    const int sign = line[0] == '+' ? 1 : line[0] == '-' ? -1 : 0;
    const std::string rest = sign ? line.substr(1) : line;
    const size_t equals = rest.find('=');
    std::string key = rest.substr(0, equals);
    // Without "=", (sign + 1) / 2 gives "1" for '+', and "0" both for no sign (1 / 2) and for '-'
    // (0 / 2). With it, the value is everything after the first "=".
    std::string value = equals != std::string::npos ? rest.substr(equals + 1) : std::to_string((sign + 1) / 2);
    // A plain dator ignores sign in Set, so "+screenWidth = 800" assigns 800.
    Set(TrimString(key), TrimString(value), sign);
}

void CPConfig::Set(const std::string& key, const std::string& value, int sign)
{
    CPPtr<CPDator>* found = m_keys.Find(key);
    if (!found || !*found) {
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Config, "Config: unknown key [%s] ignored", key.c_str());
        if (!key.empty())                        // a blank line ("\r" alone) is no damage
            ++m_rejectedLines;
        return;
    }
    CPDator& dator = **found;
    if (!dator.IsList()) {
        if (!IsNumber(value))
            ++m_rejectedLines;                   // the dator logs it and keeps its value
        dator.Assign(value);
        return;
    }
    // Using start <= size gives an empty value one empty piece, and "a;b;" yields "a", "b" and "";
    // pieces are passed untrimmed.
    for (size_t start = 0; start <= value.size();) {
        size_t end = value.find(';', start);
        if (end == std::string::npos)
            end = value.size();
        const std::string piece = value.substr(start, end - start);
        if (sign > 0)
            dator.AddAssign(piece);
        else if (sign < 0)
            dator.SubAssign(piece);
        else
            dator.Assign(piece);
        start = end + 1;
    }
}

std::string CPConfig::Format() const
{
    std::string text;
    // Follows m_keys' own iteration order, not kSettings'; a key whose dator pointer is empty
    // writes no line.
    for (const auto& entry : m_keys)
        if (entry.second)
            text += entry.first + " = " + entry.second->ToString() + "\r\n";
    return text;
}

HRESULT CPConfig::Save(const std::string& fileName)
{
    return m_saved.Write(fileName, Format());
}

HRESULT CPConfig::SaveChanged(const std::string& fileName)
{
    return m_saved.WriteChanged(fileName, Format());
}
