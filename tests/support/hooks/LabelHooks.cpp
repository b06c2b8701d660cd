// The points where a test starts a level, runs the program or makes an OpenGL context, seen by
// the label check (support/TestLabel.h). The linker sends every call of these functions from the
// test programs and the engine's libraries here (--wrap, tests/CMakeLists.txt), and each hook
// notes what the real function did:
//   CPLevel::Start when it started the level and GameMain (by their mangled names); popen and
//   system when the command line starts the build's korsavia (any other command is not
//   noted); SDL_GL_CreateContext when it made a context.
// Linked into every test program as objects, not from an archive: the engine's calls reach the
// linker after the test support's archive has been read.
#include "support/TestLabel.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

class CPLevel;

namespace {

void NoteIfTheProgram(const char* command)
{
    if (command && std::strstr(command, KORSAVIA_BINARY_DIR "/korsavia'"))
        NoteTestActivity(kActivityProgram);
}

} // namespace

extern "C" {

bool __real__ZN7CPLevel5StartEv(CPLevel* level);
int __real__Z8GameMainv();
FILE* __real_popen(const char* command, const char* mode);
int __real_system(const char* command);
SDL_GLContext __real_SDL_GL_CreateContext(SDL_Window* window);

bool __wrap__ZN7CPLevel5StartEv(CPLevel* level)
{
    const bool started = __real__ZN7CPLevel5StartEv(level);
    if (started)
        NoteTestActivity(kActivityLevel);
    return started;
}

int __wrap__Z8GameMainv()
{
    NoteTestActivity(kActivityProgram);
    return __real__Z8GameMainv();
}

FILE* __wrap_popen(const char* command, const char* mode)
{
    NoteIfTheProgram(command);
    return __real_popen(command, mode);
}

int __wrap_system(const char* command)
{
    NoteIfTheProgram(command);
    return __real_system(command);
}

SDL_GLContext __wrap_SDL_GL_CreateContext(SDL_Window* window)
{
    SDL_GLContext context = __real_SDL_GL_CreateContext(window);
    if (context)
        NoteTestActivity(kActivityGL);
    return context;
}

} // extern "C"
