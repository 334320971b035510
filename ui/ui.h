#ifndef KOVA_UI_UI_H
#define KOVA_UI_UI_H

// The user-interface layer in one include.

#include "ui/application.h"
#include "ui/arc.h"
#include "ui/button.h"
#include "ui/color.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/cursor.h"
#include "ui/dialog.h"
#include "ui/editor.h"
#include "ui/ellipse.h"
#include "ui/evbinding.h"
#include "ui/event.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/label.h"
#include "ui/lineseg.h"
#include "ui/menu.h"
#include "ui/resource.h"
#include "ui/scrollbar.h"
#include "ui/stddialog.h"
#include "ui/strview.h"
#include "ui/surface.h"
#include "ui/vobject.h"

#endif
