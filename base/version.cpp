/*
 * Exposes the KOVA_VERSION_TEXT macro's text through a function call.
 */
#include "base/version.h"

const char* KOVA_Version() {
    return KOVA_VERSION_TEXT;
}
