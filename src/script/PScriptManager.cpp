#include "script/PScriptManager.h"

#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"

namespace {

const char kScriptList[] = "Data\\Scripts\\list.dat";

int ScriptType(const std::string& word)
{
    if (word == "t_level") return kScriptLevel;
    if (word == "t_interface") return kScriptInterface;
    if (word == "t_system") return kScriptSystem;
    return 0;
}

std::string Normalised(std::string text)
{
    TrimString(text);
    ToLowerString(text);
    return text;
}

} // namespace

CPScriptManager::CPScriptManager() : m_byName(100), m_byCategory(100) {}

CPScriptManager::~CPScriptManager()
{
    for (auto& entry : m_byName)
        entry.second->ReleaseAll();
    m_byCategory.Clear();
    m_byName.Clear();
}

bool CPScriptManager::LoadAll()
{
    CPFile file(kScriptList, false);
    if (FAILED(file.Load()))
        return false;
    CPTextReader reader(file.GetData(), file.GetLength());
    std::string line;
    bool all = true;
    while (reader.ReadLine(line)) {
        if (!LoadLine(line)) {
            // One missing script must not cost the scripts after it (the menu among them).
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Script, "Scripts: [%s] names \"%s\", whose file cannot be read; the other scripts load",
                            kScriptList, line.c_str());
            all = false;
        }
    }
    return all;
}

bool CPScriptManager::LoadLine(const std::string& line)
{
    CPTokenizer tokens(line, " ", true);
    std::string name, typeWord, category;
    tokens.NextToken(name);
    tokens.NextToken(typeWord);
    std::vector<std::string> categories;
    while (tokens.NextToken(category))
        categories.push_back(Normalised(category));
    name = Normalised(name);

    CPPtr<CPLuaScript> script(new CPLuaScript);
    script->SetType(ScriptType(typeWord));
    if (FAILED(script->Load(name)))
        return false;
    m_byName[name] = script;
    for (const std::string& each : categories)
        m_byCategory[each].push_back(script);
    return true;
}

CPPtr<CPLuaScript> CPScriptManager::GetScript(const std::string& name) const
{
    const CPPtr<CPLuaScript>* script = m_byName.Find(name);
    return script ? *script : CPPtr<CPLuaScript>();
}

CPScriptCommand CPScriptManager::MakeCommand(const std::string& command, const std::string& params)
{
    CPScriptCommand result{command, {}};
    if (params.empty())
        return result;
    CPTokenizer tokens(params, ",", true);
    std::string token;
    while (tokens.NextToken(token))
        result.params.push_back(token);
    return result;
}

void CPScriptManager::SendCommand(const std::string& script, const std::string& command,
                                  const std::string& params)
{
    if (const CPPtr<CPLuaScript>* target = m_byName.Find(script))
        (*target)->Deliver(MakeCommand(command, params));
}

void CPScriptManager::SendCommandToCategory(const std::string& category, const std::string& command,
                                            const std::string& params)
{
    const std::vector<CPPtr<CPLuaScript>>* members = m_byCategory.Find(category);
    if (!members)
        return;
    const CPScriptCommand built = MakeCommand(command, params);
    for (const CPPtr<CPLuaScript>& script : *members)
        script->Deliver(built);
}

bool CPScriptManager::SendCommandToScript(CPPtr<CPLuaScript> script, const std::string& command,
                                          const std::string& params)
{
    return script && script->Deliver(MakeCommand(command, params));
}
