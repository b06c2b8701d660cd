// The game program: takes no arguments, runs in its game folder.
#include "app/PApplication.h"

int main()
{
    return GameMain();
}
