// PPathResolver.h - game file names to paths on a case-sensitive file system.
//
// The game names its files the way a case-blind file system allows: "Data\Meshes\car.rdf",
// "data\meshes\car.rdf", "DATA\Saves\save1.sav" and "data/effects/bloom.fx" may all mean files
// in the one folder "Data". Every open, read and write of a loose file goes through here:
// - "\" and "/" both separate components; empty and "." components are skipped;
// - every component is matched against what exists on disk ignoring the case of A to Z (an
//   exact spelling wins; among several other spellings the first in byte order wins);
// - a component that does not exist keeps the case given (new files and folders);
// - a name with a ".." component, a root ("/x", "\x"), a drive prefix ("C:"), an embedded zero
//   byte or nothing at all is refused with a log line, so no game name reaches outside the
//   working directory.
// Answers are paths relative to the working directory, with "/" separators ("Data/Saves/a.sav").
#pragma once
#include <string>
#include <vector>

// True when name may be resolved; otherwise logs why it is refused and answers false.
bool IsAcceptableGamePath(const std::string& name);

// The path of an existing file or folder called name. False when refused (logged) or when
// nothing on disk matches (silent: callers decide whether a missing file is worth a line).
bool ResolveExistingPath(const std::string& name, std::string& path);

// The path under which name is created or replaced: existing folders and an existing file are
// matched as above, the components that do not exist yet keep the case given. False only when
// refused (logged). The folders on the way are not created.
bool ResolveWritePath(const std::string& name, std::string& path);

// True when path (an answer of the resolver) stays inside the working directory with every link
// on it followed; a part that does not exist yet is judged by its nearest existing parent, and a
// link that leads nowhere is refused (writing through it would create its target). Otherwise
// logs and answers false. Links inside the game folder that stay inside are fine.
bool StaysInGameFolder(const std::string& path);

// True when any component of path is a symbolic link.
bool HasLinkOnPath(const std::string& path);

struct SPFolderEntry {
    std::string name;                            // as on disk
    bool        isFolder = false;
    bool        isFile = false;                  // a regular file (or a link to one)
};

// The entries of the existing folder called name (an empty name is the working directory),
// sorted by name in byte order, without "." and "..". False when refused (logged) or when no
// such folder exists.
bool ListFolder(const std::string& name, std::vector<SPFolderEntry>& entries);
