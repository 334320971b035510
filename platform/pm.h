#ifndef KOVA_PLATFORM_PM_H
#define KOVA_PLATFORM_PM_H

// The window-system API used by the user-interface layer: handles, records, constants and the
// Win*, Gpi*, Dev* and Dos* calls.

#include "platform/pm_base.h"
#include "platform/pm_font.h"
#include "platform/pm_gpi.h"
#include "platform/pm_win.h"

#endif
