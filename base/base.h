#ifndef KOVA_BASE_BASE_H
#define KOVA_BASE_BASE_H

// Everything in the foundation layer.
#include "base/version.h"

#endif
