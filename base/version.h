#ifndef KOVA_BASE_VERSION_H
#define KOVA_BASE_VERSION_H

/// The library's release, as "major.minor.patch".
const char* KOVA_Version();

#endif
