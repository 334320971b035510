#ifndef KOVA_BASE_BASE_H
#define KOVA_BASE_BASE_H

// Everything in the foundation layer.
#include "base/binding.h"
#include "base/binfile.h"
#include "base/bitset.h"
#include "base/bytarray.h"
#include "base/classid.h"
#include "base/clntset.h"
#include "base/date.h"
#include "base/integer.h"
#include "base/interval.h"
#include "base/map.h"
#include "base/memory.h"
#include "base/object.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/slotfile.h"
#include "base/stream.h"
#include "base/strgset.h"
#include "base/string.h"
#include "base/strsplit.h"
#include "base/timeofday.h"
#include "base/tree.h"
#include "base/version.h"

#endif
