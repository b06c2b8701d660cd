// PDefaultActions.h - the key bindings the game ships with, in the text of "Actions.cfg".
//
// A binding that "Actions.cfg" lacks takes its key from here, and a file that yields no binding
// at all is replaced in memory by these. The shipped "Actions.cfg" holds the same lines.
#pragma once

extern const char kDefaultActions[];
