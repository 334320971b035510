#ifndef KOVA_BASE_CLASSID_H
#define KOVA_BASE_CLASSID_H

// The class registry: one program-wide table from class identifier to a function that makes a
// new heap object of that class in its default state. The object stream uses it to rebuild an
// object from a stored class identifier.

#include "base/object.h"

/// Makes a new object in its default state; null when out of memory.
typedef CL_Object* (*CL_Creator)();

/// Enters (identifier, creator) into the registry, creating the registry on first use, so it
/// works from any static initialiser. The library keeps one static registrar per registered
/// class; the last registrar destroyed at exit destroys the whole registry.
class CL_ClassRegistrar : public CL_Object {
public:
    /// Enters creator under id (replacing any earlier one); a null creator is not entered.
    CL_ClassRegistrar(long id, CL_Creator creator);
    ~CL_ClassRegistrar() override;

    CL_ClassRegistrar(const CL_ClassRegistrar&) = delete;
    CL_ClassRegistrar& operator=(const CL_ClassRegistrar&) = delete;

    /// The creator registered under id, or null.
    static CL_Creator Lookup(long id);
};

#endif
