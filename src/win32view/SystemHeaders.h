#pragma once
// <windows.h> for the window's code, which also sees the serial seam's headers: the system
// defines the line-error bits as macros, the seam names them as constants.
#include <windows.h>

#undef CE_RXOVER
#undef CE_OVERRUN
#undef CE_RXPARITY
#undef CE_FRAME
#undef CE_BREAK
#undef CE_IOE
