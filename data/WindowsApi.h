#pragma once
// <windows.h> for the few files that call the Windows API, without its min and max macros (they break
// std::min and std::max) and without its rarely used parts. Nothing on other systems.

#ifdef _WIN32
// The toolchain may define these already (MinGW's does); a second definition is a warning.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
