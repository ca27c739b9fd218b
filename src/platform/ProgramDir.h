#pragma once

#include <string>

namespace zeadc {

// The folder the running program's file is in (files shipped beside the program);
// "." when it cannot be found out.
std::string programDirectory();

// A file or folder shipped with the program: beside it in a build, in the shared data
// folder once installed; the one beside it when neither is there.
std::string shippedPath(const std::string& name);

}  // namespace zeadc
