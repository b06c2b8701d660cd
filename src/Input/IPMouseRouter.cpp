/*
 * Holds the one mouse router that the input task asks for; installing a router answers the router
 * it replaced.
 */
#include "Input/IPMouseRouter.h"

namespace {

IPMouseRouter* g_mouseRouter = nullptr;

} // namespace

IPMouseRouter* GetMouseRouter()
{
    return g_mouseRouter;
}

IPMouseRouter* SetMouseRouter(IPMouseRouter* router)
{
    IPMouseRouter* previous = g_mouseRouter;
    g_mouseRouter = router;
    return previous;
}
