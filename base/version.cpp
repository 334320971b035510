#include "base/version.h"

const char* KOVA_Version() {
    return "0.1.0";
}
