#pragma once

#include <string>

namespace zeadc {

// The folder the running program's file is in (files shipped beside the program);
// "." when it cannot be found out.
std::string programDirectory();

}  // namespace zeadc
