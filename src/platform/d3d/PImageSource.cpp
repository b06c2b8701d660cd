/*
 * Keeps a per-thread chain of file names: each object links to the name before it, and its
 * destructor restores that name, so objects must end in reverse order.
 */
#include "platform/d3d/PImageSource.h"

#include <utility>

namespace {

thread_local const CPImageSource* t_innermost = nullptr;

} // namespace

CPImageSource::CPImageSource(std::string name) : m_name(std::move(name)), m_outer(t_innermost)
{
    t_innermost = this;
}

CPImageSource::~CPImageSource()
{
    t_innermost = m_outer;
}

std::string CPImageSource::LogPrefix()
{
    return t_innermost ? "[" + t_innermost->m_name + "] " : std::string();
}
