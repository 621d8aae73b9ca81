// A system library opened on a backend's first use rather than at the
// program's start: the dynamic loader's work for a large library and all it
// links is paid only by the scripts that need it. The library stays open to
// the program's end; its functions are reached through a table of pointers
// the backend declares with the two macros below.
#pragma once

#include <initializer_list>

namespace morventa {

struct LibrarySymbol {
  const char* name;
  void** address;
};

// Opens the library by its soname and fills every address; false when the
// library or any one of the symbols is missing, and then nothing is kept.
bool OpenSharedLibrary(const char* soname, std::initializer_list<LibrarySymbol> symbols);

}  // namespace morventa

// A member of a backend's table, typed from the library's own declaration:
//   struct Fluid { FLUID_FUNCTIONS(MORVENTA_LIBRARY_POINTER) };
#define MORVENTA_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// A row of the symbol list, filling the member of the same name in `table`:
//   OpenSharedLibrary(soname, {FLUID_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)})
#define MORVENTA_LIBRARY_SYMBOL(name) \
  ::morventa::LibrarySymbol{#name, reinterpret_cast<void**>(&table.name)},
// A backend's whole table: the struct `Table`, a member for each function the
// list names, and `const Table* accessor()`, which opens the library on its
// first call and gives the table filled, or null for ever when the library or
// one of the functions is missing:
//   #define FLUID_FUNCTIONS(X) X(new_fluid_settings) X(new_fluid_synth) ...
//   MORVENTA_LIBRARY_TABLE(Fluid, FluidLibrary, FLUID_FUNCTIONS, "libfluidsynth.so.3")
#define MORVENTA_LIBRARY_TABLE(Table, accessor, FUNCTIONS, soname)                           \
  struct Table {                                                                             \
    FUNCTIONS(MORVENTA_LIBRARY_POINTER)                                                      \
  };                                                                                         \
  const Table* accessor() {                                                                  \
    static Table table;                                                                      \
    static const bool loaded =                                                               \
        ::morventa::OpenSharedLibrary(soname, {FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)});         \
    return loaded ? &table : nullptr;                                                        \
  }
