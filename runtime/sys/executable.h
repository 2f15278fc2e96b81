// Where the running program is: it reads music.xm from its own directory.
#pragma once

#include <string>

// The directory that holds the running executable (its own path resolved, not
// the working directory), with a trailing slash; empty if it cannot be found.
std::string executableDirectory();
