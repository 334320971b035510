#ifndef KOVA_BASE_STRGSET_H
#define KOVA_BASE_STRGSET_H

// CL_StringSet: an ordered set of strings (bytewise order), the shared model that several
// string views follow through the change protocol.

#include "base/set.h"
#include "base/string.h"

/// An ordered set of strings (bytewise order).
class CL_StringSet : public CL_Set<CL_String> {
public:
    /// An empty set.
    CL_StringSet();
    /// The members of s.
    CL_StringSet(const CL_StringSet& s);
    /// The members of a string set of the base instance (the result of the set algebra).
    CL_StringSet(const CL_Set<CL_String>& s);
    ~CL_StringSet() override;

    using CL_Set<CL_String>::operator=;
    /// Takes the members of s.
    CL_StringSet& operator=(const CL_StringSet& s);

    const char* ClassName() const override;
    long ClassId() const override;
};

#endif
