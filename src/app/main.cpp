// The game program: takes no arguments, runs in its game folder.
#include "app/PApplication.h"

int main()
{
    const int result = GameMain();
    DestroyAppWindow();                          // the window outlives the hand-over
    return result;
}
