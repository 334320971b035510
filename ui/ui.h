#ifndef KOVA_UI_UI_H
#define KOVA_UI_UI_H

// The user-interface layer in one include.

#include "ui/application.h"
#include "ui/controller.h"
#include "ui/cursor.h"
#include "ui/evbinding.h"
#include "ui/event.h"
#include "ui/geometry.h"

#endif
