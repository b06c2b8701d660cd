#include "Render/PRender.h"

#include "core/PKernel.h"
#include "platform/PGLContext.h"

CPRender::CPRender() = default;
CPRender::~CPRender() = default;

bool CPRender::Start()
{
    if (IsRunning())
        return false;
    CPKernel* kernel = CPKernel::GetInstance();
    m_context = CPGLContext::Create(kernel ? kernel->GetWindow() : nullptr);
    if (!m_context)
        return false;
    return IPTask::Start();
}

void CPRender::Execute()
{
    m_context->ClearAndPresent();
}

void CPRender::ResetDevice()
{
}
