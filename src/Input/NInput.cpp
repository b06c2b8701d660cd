#include "Input/NInput.h"

#include <fstream>

bool CNInput::Start()
{
    m_actionsLoaded = std::ifstream("Actions.cfg").good();
    if (!m_actionsLoaded)
        return false;
    return IPTask::Start();
}

void CNInput::Execute()
{
}
