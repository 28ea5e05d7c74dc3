// SPDX-License-Identifier: GPL-3.0-or-later
// Shared libraries loaded while the program runs: open by name (the
// system's usual search), look up exported names, close.
#pragma once

#include <string>

namespace platform {

using LibraryHandle = void*;

// nullptr when the library cannot be loaded; the loader's reason is in
// LibraryError.
LibraryHandle OpenLibrary(const std::string& name);
// nullptr when the library does not export the name.
void* LibrarySymbol(LibraryHandle library, const char* name);
void CloseLibrary(LibraryHandle library);
std::string LibraryError();

}  // namespace platform
