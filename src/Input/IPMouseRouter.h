// IPMouseRouter.h - where the input task hands mouse presses, releases and moves.
//
// The user interface fills this hook with its routing to the active interfaces (down, up and
// move to every interface); until it does, the input task routes nothing and only sends its
// commands. Coordinates are the input task's cursor, in window pixels from the top left (the
// interface maps them into its own units).
#pragma once

class IPMouseRouter {
public:
    virtual ~IPMouseRouter() = default;

    virtual void OnMouseDownAll(int button, float x, float y) = 0; // button 0 left, 1 right, 2 middle
    virtual void OnMouseUpAll(int button, float x, float y) = 0;
    virtual void OnMouseMove(float x, float y) = 0;                // the cursor moved
};

// The router in use; null while there is none.
IPMouseRouter* GetMouseRouter();
// Installs a router (not owned; null removes it); answers the previous one.
IPMouseRouter* SetMouseRouter(IPMouseRouter* router);
