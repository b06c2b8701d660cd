/*
 * Loads each script the script list names and routes commands to it by name or category. LoadAll
 * reads the list a line at a time, and LoadLine files the loaded script under its name and under
 * each of its categories, both maps sharing the same pointers. Every send turns its targets into
 * raw pointers. Deliver then builds the command once, charges each copy to the paying budget when
 * there is one, and queues it on each target that accepts.
 */
#include "script/PScriptManager.h"

#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"
#include "script/PScriptRound.h"

#include <algorithm>

namespace {

int ScriptType(const std::string& word)
{
    // Maps the list's type word to a script type; an unknown word, or the empty one a short line
    // gets, gives 0.
    if (word == "t_level") return kScriptLevel;
    if (word == "t_interface") return kScriptInterface;
    if (word == "t_system") return kScriptSystem;
    return 0;
}

std::string Normalised(std::string text)
{
    // So "Menu" in the list is stored as "menu"; GetScript does not normalise, so it needs the
    // lower-case name.
    TrimString(text);
    ToLowerString(text);
    return text;
}

// The blanks other than a space that a field can hold: a tab parts no fields, so an editor that
// aligns the list's columns with tabs joins the fields on either side into one.
const struct { char blank; const char* name; } kInnerBlanks[] = {
    {'\t', "tab"}, {'\v', "vertical tab"}, {'\f', "form feed"},
};

// text with each of those blanks written out ("<tab>"), so that a log line shows it.
std::string ShowBlanks(const std::string& text)
{
    std::string shown;
    for (char c : text) {
        // Each character is checked against the three inner blanks; for example a tab in "a\tb"
        // gives "a<tab>b".
        const auto* inner = std::find_if(std::begin(kInnerBlanks), std::end(kInnerBlanks),
                                         [c](const auto& each) { return each.blank == c; });
        shown += inner == std::end(kInnerBlanks) ? std::string(1, c) : std::string("<") + inner->name + ">";
    }
    return shown;
}

// Logs the first field of list line number that holds such a blank.
void WarnOfInnerBlank(const std::vector<std::string>& fields, int number)
{
    // Stops at the first field and the first blank found, so a line gives at most one warning.
    for (const std::string& field : fields)
        for (const auto& inner : kInnerBlanks)
            if (field.find(inner.blank) != std::string::npos) {
                GetLog().Printf(EPLogLevel::Warning, EPLogTag::Script,
                                "Scripts: [%s] line %d: \"%s\" holds a %s, which parts no fields (only a space does): "
                                "it is read as one field",
                                CPScriptManager::kListName, number, ShowBlanks(field).c_str(), inner.name);
                return;
            }
}

} // namespace

CPScriptManager::CPScriptManager() : m_byName(100), m_byCategory(100)
{
    CPScriptBudget::ForgetClose();
    GetScriptRound() = CPScriptRound();          // no turn of a new game's waits for another's
}

CPScriptManager::~CPScriptManager()
{
    // Every script is told to release all while both maps still hold it; the categories are
    // cleared before the names.
    for (auto& entry : m_byName)
        entry.second->ReleaseAll();
    m_byCategory.Clear();
    m_byName.Clear();
}

bool CPScriptManager::LoadAll()
{
    CPFile file(kListName, false);
    if (FAILED(file.LoadText()))
        return false;
    CPTextReader reader(file.GetData(), file.GetLength());
    std::string line;
    bool all = true;
    // The load stands before && so that an earlier failure never short-circuits the loads after
    // it; all only records whether every line succeeded.
    while (reader.ReadLine(line)) {
        // One script that cannot load must not cost the scripts after it (the menu among them).
        all = SUCCEEDED(LoadLine(line, reader.GetLineNumber())) && all;
    }
    return all;
}

HRESULT CPScriptManager::LoadLine(const std::string& line, int number)
{
    // For example "menu t_interface ui hud" gives the name "menu", the type word "t_interface" and
    // the categories "ui" and "hud".
    std::vector<std::string> fields = CPTokenizer::Split(line, " ");
    WarnOfInnerBlank(fields, number);
    fields.resize(std::max<size_t>(fields.size(), 2));   // a missing name or type word is empty
    const std::string name = Normalised(fields[0]);

    CPPtr<CPLuaScript> script(new CPLuaScript);
    script->SetType(ScriptType(fields[1]));
    const HRESULT result = script->Load(name);
    if (FAILED(result)) {
        if (result != E_OUTOFMEMORY)             // the script says that one, with its name
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Script,
                            "Scripts: [%s] line %d names the script \"%s\", whose file %s cannot be read: it is not "
                            "loaded; the other scripts load",
                            kListName, number, ShowBlanks(name).c_str(), ShowBlanks(CPLuaScript::PathOf(name)).c_str());
        return result;
    }
    // A later line with the same name replaces this entry, while any category the earlier one
    // joined keeps the earlier script.
    m_byName[name] = script;
    // Fields from the third on are categories, normalised like the name; naming a category twice
    // lists the script twice in it.
    for (size_t i = 2; i < fields.size(); ++i)
        m_byCategory[Normalised(fields[i])].push_back(script);
    return S_OK;
}

CPPtr<CPLuaScript> CPScriptManager::GetScript(const std::string& name) const
{
    const CPPtr<CPLuaScript>* script = m_byName.Find(name);
    return script ? *script : CPPtr<CPLuaScript>();
}

CPScriptCommand CPScriptManager::MakeCommand(const std::string& command, const std::string& params)
{
    CPScriptCommand result{command, {}};
    // Empty text gives no parameters at all, not one empty parameter; "a,b" gives the parameters
    // "a" and "b".
    if (params.empty())
        return result;
    CPTokenizer tokens(params, ",", true);
    std::string token;
    while (tokens.NextToken(token))
        result.params.push_back(token);
    return result;
}

size_t CPScriptManager::CommandBytes(const CPScriptCommand& command)
{
    // Counts the struct and each string's characters, not capacity or heap overhead: command "go"
    // with parameters "1" and "22" gives sizeof(CPScriptCommand) + 2 + 2 * sizeof(std::string) +
    // 3.
    size_t bytes = sizeof(CPScriptCommand) + command.command.size();
    for (const std::string& param : command.params)
        bytes += sizeof(std::string) + param.size();
    return bytes;
}

std::vector<CPLuaScript*> CPScriptManager::Named(const std::string& script) const
{
    const CPPtr<CPLuaScript>* target = m_byName.Find(script);
    return target ? std::vector<CPLuaScript*>{target->Get()} : std::vector<CPLuaScript*>{};
}

std::vector<CPLuaScript*> CPScriptManager::InCategory(const std::string& category) const
{
    std::vector<CPLuaScript*> targets;
    if (const std::vector<CPPtr<CPLuaScript>>* members = m_byCategory.Find(category))
        for (const CPPtr<CPLuaScript>& script : *members)
            targets.push_back(script.Get());
    return targets;
}

int CPScriptManager::Deliver(const std::vector<CPLuaScript*>& targets, const std::string& command,
                             const std::string& params, const std::shared_ptr<CPScriptBudget>& payer)
{
    // When no target accepts, nothing is built or charged and the answer is 0.
    if (std::none_of(targets.begin(), targets.end(), [](const CPLuaScript* script) { return script->Accepts(); }))
        return 0;
    const CPScriptCommand built = MakeCommand(command, params);
    const size_t bytes = CommandBytes(built);
    int queued = 0;
    for (CPLuaScript* script : targets) {
        if (!script->Accepts())
            continue;
        // Each target takes its own charge of the same bytes; when the payer refuses one, the
        // answer is -1, and the targets already served keep their commands.
        CPMemoryCharge charge;
        if (!charge.Take(payer, bytes))
            return -1;
        if (payer)
            payer->AddWork(int64_t(bytes));
        // The charge goes with the copy, so its bytes stay counted while it waits in the queue.
        queued += script->Deliver(built, std::move(charge));
    }
    return queued;
}

void CPScriptManager::SendCommand(const std::string& script, const std::string& command,
                                  const std::string& params)
{
    Deliver(Named(script), command, params, nullptr);
}

void CPScriptManager::SendCommandToCategory(const std::string& category, const std::string& command,
                                            const std::string& params)
{
    Deliver(InCategory(category), command, params, nullptr);
}

bool CPScriptManager::SendCommandToScript(CPPtr<CPLuaScript> script, const std::string& command,
                                          const std::string& params)
{
    // False for a null pointer or when the script did not take the command.
    return script && Deliver({script.Get()}, command, params, nullptr) > 0;
}

bool CPScriptManager::SendCommandFrom(const std::shared_ptr<CPScriptBudget>& payer, const std::string& script,
                                      const std::string& command, const std::string& params)
{
    // True even when no target took the command; only a refused charge makes it false.
    return Deliver(Named(script), command, params, payer) >= 0;
}

bool CPScriptManager::SendCommandToCategoryFrom(const std::shared_ptr<CPScriptBudget>& payer,
                                                const std::string& category, const std::string& command,
                                                const std::string& params)
{
    return Deliver(InCategory(category), command, params, payer) >= 0;
}

bool CPScriptManager::SendCommandToScriptFrom(const std::shared_ptr<CPScriptBudget>& payer, CPPtr<CPLuaScript> script,
                                              const std::string& command, const std::string& params)
{
    // A null script counts as sent, unlike SendCommandToScript.
    return !script || Deliver({script.Get()}, command, params, payer) >= 0;
}
