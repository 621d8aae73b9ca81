// The role numbers QUINTERA scripts compare with (the accessibility role
// constants of the desktop the language was first written for), for the
// roles of the desktop's accessibility bus.
#pragma once

namespace morventa {

// The script's role code for an AT-SPI role; 0 for an invalid one.
int RoleCodeOf(int atspi_role);

}  // namespace morventa
