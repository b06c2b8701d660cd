#include "Input/PKeyBindings.h"

#include "Input/PFieldQuote.h"
#include "Input/PKeyNames.h"
#include "core/PFile.h"
#include "core/PFileWriter.h"
#include "base/PLog.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "platform/PPathResolver.h"

#include <cstdio>

namespace {

const char kDelimiter = ';';

bool HasKeyName(const SPKeyBinding& binding, const std::string& keyName) { return binding.keyName == keyName; }
bool HasLabel(const SPKeyBinding& binding, const std::string& label) { return binding.text == label; }

// Renames the loose file aside to "<name>.bad" (replacing an older one); logs what became of it.
void SetAside(const std::string& fileName)
{
    const std::string aside = fileName + ".bad";
    std::string from, to;
    const bool moved = ResolveExistingPath(fileName, from) && ResolveWritePath(aside, to) &&
                       std::rename(from.c_str(), to.c_str()) == 0;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: [%s] holds no key binding; %s, and the default bindings are used",
                    fileName.c_str(), moved ? ("it is kept as [" + aside + "]").c_str() : "it is left as it is");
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
    const HRESULT hr = file.Load();
    if (FAILED(hr)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Input, "Input: key bindings [%s] cannot be read; the bindings stay as they were",
                        fileName.c_str());
        return hr;
    }
    Parse(file.GetData(), static_cast<int>(file.GetLength()), fileName);
    if (m_defaults.empty())
        return S_OK;
    if (m_order.empty()) {
        SetAside(fileName);
        Parse(m_defaults.data(), int(m_defaults.size()), "default bindings");
    }
    AddMissingDefaults(fileName);
    return S_OK;
}

void CPKeyBindings::AddMissingDefaults(const std::string& source)
{
    CPKeyBindings defaults;
    defaults.Parse(m_defaults.data(), int(m_defaults.size()), "default bindings");
    for (const std::string& action : defaults.m_order) {
        if (m_actions.Find(action))
            continue;
        SPKeyBinding binding = *defaults.FindAction(action);
        if (m_slots[binding.code].bound) {
            binding.code = 0;                    // the file gave the key to another action
            binding.keyName = GetKeyName(0);
        } else {
            m_slots[binding.code] = {binding.code, binding.keyName, action, true};
        }
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: [%s] has no binding for \"%s\"; it takes its default key \"%s\"",
                        source.c_str(), action.c_str(), binding.keyName.c_str());
        m_actions[action] = binding;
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
            AddLine(line, source);
    m_loaded = true;
}

void CPKeyBindings::AddLine(const std::string& line, const std::string& source)
{
    CPTokenizer tokens(line, std::string(1, kDelimiter), true);
    std::string action, label, keyName;
    tokens.NextToken(action);
    tokens.NextToken(label);
    tokens.NextToken(keyName);

    const int code = FindKeyCode(keyName);
    if (code >= 0) {
        m_slots[static_cast<size_t>(code)] = {static_cast<uint8_t>(code), keyName, action, true};
    } else {
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Input, "Input: [%s] action \"%s\" names no known key (\"%s\"); no key sends it",
                        source.c_str(), action.c_str(), keyName.c_str());
    }
    m_actions[action] = {static_cast<uint8_t>(code >= 0 ? code : 0), keyName, label, true};
    m_order.push_back(action);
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

HRESULT CPKeyBindings::Save(const std::string& fileName) const
{
    const std::string text = Format();
    CPFileWriter writer(fileName, false);
    if (FAILED(writer.Write(text.data(), static_cast<int>(text.size()))))
        return E_FAIL;
    return writer.Save();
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
