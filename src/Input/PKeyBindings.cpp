#include "Input/PKeyBindings.h"

#include "Input/PFieldQuote.h"
#include "Input/PKeyNames.h"
#include "core/PFile.h"
#include "core/PFileAside.h"
#include "base/PLog.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "platform/PPathResolver.h"

#include <unordered_set>

namespace {

const char kDelimiter = ';';

bool HasKeyName(const SPKeyBinding& binding, const std::string& keyName) { return binding.keyName == keyName; }
bool HasLabel(const SPKeyBinding& binding, const std::string& label) { return binding.text == label; }

// Renames the loose file aside (core/PFileAside.h), so the defaults used in its place are never
// saved over it; logs why and what became of it.
void SetAside(const std::string& fileName, const char* why)
{
    const std::string aside = SetFileAside(fileName);
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: [%s] %s; %s, and the default bindings are used",
                    fileName.c_str(), why, !aside.empty() ? ("it is kept as [" + aside + "]").c_str() : "it is left as it is");
}

// Logs, as an error, a line that binds the key of slot again, to another action: the later line
// takes the key, so the earlier action is left without it.
void ReportSharedKey(const SPKeyBinding& slot, const std::string& action, int lineNumber, const std::string& source)
{
    if (!slot.bound || slot.text == action)
        return;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Input,
                    "Input: [%s] line %d: key \"%s\" is bound to \"%s\" and to \"%s\"; the later line wins, so %s sends \"%s\" and not \"%s\"",
                    source.c_str(), lineNumber, slot.keyName.c_str(), slot.text.c_str(), action.c_str(),
                    slot.keyName.c_str(), action.c_str(), slot.text.c_str());
}

// Why a file that did not load gives the defaults: found nowhere, or a loose file that could not
// be read (set aside).
void ReportUnloadedFile(const std::string& fileName)
{
    std::string path;
    if (ResolveExistingPath(fileName, path)) {
        SetAside(fileName, "cannot be read");
        return;
    }
    GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: [%s] is missing; the default bindings are used and saved to it",
                    fileName.c_str());
}

} // namespace

CPKeyBindings::CPKeyBindings() : m_actions(100) {}

void CPKeyBindings::Clear()
{
    m_slots.fill(SPKeyBinding());
    m_actions.Clear();
    m_order.clear();
}

HRESULT CPKeyBindings::Load(const std::string& fileName)
{
    CPFile file(fileName);
    const HRESULT hr = file.LoadText();
    if (FAILED(hr) && m_defaults.empty()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: key bindings [%s] cannot be read; the bindings stay as they were",
                        fileName.c_str());
        return hr;
    }
    if (SUCCEEDED(hr))
        Parse(file.GetData(), static_cast<int>(file.GetLength()), fileName);
    if (!m_defaults.empty())
        SettleOnDefaults(fileName, hr);
    m_saved.Note(Format());
    return S_OK;
}

void CPKeyBindings::SettleOnDefaults(const std::string& fileName, HRESULT loaded)
{
    if (FAILED(loaded))
        ReportUnloadedFile(fileName);
    else if (m_order.empty())
        SetAside(fileName, "holds no key binding");
    if (FAILED(loaded) || m_order.empty())
        ParseDefaults(*this);
    AddMissingDefaults(fileName);
}

void CPKeyBindings::ParseDefaults(CPKeyBindings& into) const
{
    into.Parse(m_defaults.data(), int(m_defaults.size()), "default bindings");
}

bool CPKeyBindings::BindDefaultKey(const std::string& action, const std::string& label, const SPKeyBinding& byDefault)
{
    const bool free = !m_slots[byDefault.code].bound;
    if (free)
        m_slots[byDefault.code] = {byDefault.code, byDefault.keyName, action, true};
    m_actions[action] = {free ? byDefault.code : uint8_t(0), free ? byDefault.keyName : std::string(GetKeyName(0)), label, true};
    return free;
}

void CPKeyBindings::AddMissingDefaults(const std::string& source)
{
    CPKeyBindings defaults;
    ParseDefaults(defaults);
    for (const std::string& action : defaults.m_order) {
        if (m_actions.Find(action))
            continue;
        const SPKeyBinding& byDefault = *defaults.FindAction(action);
        BindDefaultKey(action, byDefault.text, byDefault);
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: [%s] has no binding for \"%s\"; it takes its default key \"%s\"",
                        source.c_str(), action.c_str(), m_actions[action].keyName.c_str());
        m_order.push_back(action);
    }
}

void CPKeyBindings::Parse(const char* text, int length, const std::string& source)
{
    Clear();
    CPTextReader reader(text, length);
    std::string line;
    while (reader.ReadLine(line))
        if (reader.IsDataLine())
            AddLine(line, reader.GetLineNumber(), source);
    m_loaded = true;
    SettleUnknownKeys(source);
}

void CPKeyBindings::AddLine(const std::string& line, int lineNumber, const std::string& source)
{
    CPTokenizer tokens(line, std::string(1, kDelimiter), true);
    std::string action, label, keyName;
    tokens.NextToken(action);
    tokens.NextToken(label);
    tokens.NextToken(keyName);

    const int code = FindKeyCode(keyName);
    if (code > 0)                                // "undefined", code 0, is no key to share
        ReportSharedKey(m_slots[static_cast<size_t>(code)], action, lineNumber, source);
    if (code >= 0)
        m_slots[static_cast<size_t>(code)] = {static_cast<uint8_t>(code), keyName, action, true};
    m_actions[action] = {static_cast<uint8_t>(code >= 0 ? code : 0), keyName, label, true};
    m_order.push_back(action);
}

// After every line is in, so a default key goes only where no line put another action.
void CPKeyBindings::SettleUnknownKeys(const std::string& source)
{
    CPKeyBindings defaults;                      // none: it settles nothing further itself
    if (!m_defaults.empty())
        ParseDefaults(defaults);
    std::unordered_set<std::string> settled;
    for (const std::string& action : m_order) {
        const SPKeyBinding entry = m_actions[action];
        if (FindKeyCode(entry.keyName) >= 0 || !settled.insert(action).second)
            continue;                            // a known key, or an action named again
        const SPKeyBinding* byDefault = defaults.FindAction(action);
        std::string outcome = "no key sends it";
        if (byDefault && BindDefaultKey(action, entry.text, *byDefault))
            outcome = "it takes its default key \"" + byDefault->keyName + "\"";
        else if (byDefault)
            outcome = "its default key \"" + byDefault->keyName + "\" is another action's, so no key sends it";
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: [%s] action \"%s\" names no known key (\"%s\"); %s",
                        source.c_str(), action.c_str(), entry.keyName.c_str(), outcome.c_str());
    }
}

SPKeyBinding* CPKeyBindings::FindFirst(bool (*match)(const SPKeyBinding&, const std::string&),
                                       const std::string& value)
{
    for (auto& entry : m_actions)
        if (match(entry.second, value))
            return &entry.second;
    return nullptr;
}

void CPKeyBindings::SetAction(const std::string& label, const std::string& keyName)
{
    if (SPKeyBinding* holder = FindFirst(HasKeyName, keyName)) {
        holder->code = 0;
        holder->keyName = GetKeyName(0);
    }
    SPKeyBinding* labelled = FindFirst(HasLabel, label);
    const int code = FindKeyCode(keyName);
    if (!labelled || code < 0)
        return;
    labelled->code = static_cast<uint8_t>(code);
    labelled->keyName = keyName;
}

std::string CPKeyBindings::Format() const
{
    const SPKeyBinding empty;
    std::string text;
    for (const std::string& action : m_order) {
        const SPKeyBinding* binding = FindAction(action);
        if (!binding)
            binding = &empty;
        text += FormatFields({action, binding->text, binding->keyName}, kDelimiter) + "\r\n";
    }
    return text;
}

HRESULT CPKeyBindings::Save(const std::string& fileName)
{
    return m_saved.Write(fileName, Format());
}

HRESULT CPKeyBindings::SaveChanged(const std::string& fileName)
{
    return m_saved.WriteChanged(fileName, Format());
}

const SPKeyBinding& CPKeyBindings::GetSlot(int code) const
{
    static const SPKeyBinding unbound;
    if (code < 0 || code >= kSlotCount)
        return unbound;
    return m_slots[static_cast<size_t>(code)];
}

const SPKeyBinding* CPKeyBindings::FindAction(const std::string& action) const
{
    return m_actions.Find(action);
}

SPKeyBinding& CPKeyBindings::GetActionBinding(const std::string& action)
{
    return m_actions[action];
}
