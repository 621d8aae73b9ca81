#include "platform/shared_library.h"

#include <dlfcn.h>

namespace morventa {

bool OpenSharedLibrary(const char* soname, std::initializer_list<LibrarySymbol> symbols) {
  // RTLD_LOCAL: the library's names stay out of the program's own lookups.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
  for (const LibrarySymbol& symbol : symbols) {
    *symbol.address = dlsym(handle, symbol.name);
    if (*symbol.address == nullptr) {
      for (const LibrarySymbol& filled : symbols) *filled.address = nullptr;
      dlclose(handle);
      return false;
    }
  }
  return true;
}

}  // namespace morventa
