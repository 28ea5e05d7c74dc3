// SPDX-License-Identifier: GPL-3.0-or-later
// Dynamic library service; stands on the POSIX dynamic loader.
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {
namespace {
// Wraps the dynamic loader, keeping the latest open's error text here; a successful open empties
// it and symbol lookups leave it alone.
std::string g_error;
}

LibraryHandle OpenLibrary(const std::string& name) {
  // Clears any older error, so the text read below belongs to this open.
  dlerror();
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* error = dlerror();
  g_error = handle ? std::string() : std::string(error ? error : "");
  return handle;
}

void* LibrarySymbol(LibraryHandle library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void CloseLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

std::string LibraryError() {
  return g_error;
}

}  // namespace platform
