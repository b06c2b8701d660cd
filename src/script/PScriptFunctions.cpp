/*
 * Keeps the installed tables in a function-local static, created at first use, which
 * SetScriptFunctionTables replaces whole and GetScriptFunctionTables reads.
 */
#include "script/PScriptFunctions.h"

#include <utility>

namespace {

std::vector<SPLuaFunctionTable>& InstalledTables()
{
    static std::vector<SPLuaFunctionTable> tables;
    return tables;
}

} // namespace

void SetScriptFunctionTables(std::vector<SPLuaFunctionTable> tables)
{
    InstalledTables() = std::move(tables);
}

const std::vector<SPLuaFunctionTable>& GetScriptFunctionTables()
{
    return InstalledTables();
}
