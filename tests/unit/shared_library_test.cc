// Libraries opened on a backend's first use: a library or a function that is
// missing leaves the backend absent, never half filled.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/shared_library.h"

namespace morventa::testing {
namespace {

#define MATH_FUNCTIONS(X) X(cos) X(sqrt)

struct MathTable {
  MATH_FUNCTIONS(MORVENTA_LIBRARY_POINTER)
};

TEST(SharedLibrary, OpensByItsSonameOnlyWhenEverySymbolIsThere) {
  struct Case {
    const char* soname;
    const char* missing_symbol;  // added to the list when not null
    bool opens;
  };
  const Case cases[] = {
      {"libm.so.6", nullptr, true},
      {"libm.so.6", "morventa_no_such_function", false},
      {"libmorventa-nenhuma.so.0", nullptr, false},
  };
  for (const Case& c : cases) {
    MathTable table;
    void* missing = nullptr;
    const bool opened =
        c.missing_symbol
            ? OpenSharedLibrary(
                  c.soname, {MATH_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL){c.missing_symbol, &missing}})
            : OpenSharedLibrary(c.soname, {MATH_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)});
    EXPECT_EQ(opened, c.opens) << c.soname;
    if (opened) {
      EXPECT_DOUBLE_EQ(table.sqrt(2.25), 1.5);
      EXPECT_DOUBLE_EQ(table.cos(0), 1.0);
    } else {
      EXPECT_EQ(table.cos, nullptr) << c.soname;
      EXPECT_EQ(table.sqrt, nullptr) << c.soname;
    }
  }
}

}  // namespace
}  // namespace morventa::testing
