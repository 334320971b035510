#ifndef KOVA_BASE_INTEGER_H
#define KOVA_BASE_INTEGER_H

// A signed 32-bit number with clients: the model of views whose state is one number. The
// arithmetic wraps around in 32 bits; the stored form is the class identifier and the value,
// four little-endian bytes each.

#include <cstdint>

#include "base/object.h"

/// A signed 32-bit number with clients: the model of views whose state is one number.
class CL_Integer : public CL_Object {
public:
    /// The value v, cut to 32 bits.
    CL_Integer(long v = 0);
    /// The same value as i.
    CL_Integer(const CL_Integer& i);

    ~CL_Integer() override;                             // 0
    const char* ClassName() const override;             // 1
    long ClassId() const override;                      // 2
    CL_Object* Clone() const override;                  // 3
    bool operator<(const CL_Object& o) const override;  // 4
    bool operator==(const CL_Object& o) const override; // 5
    bool operator<=(const CL_Object& o) const override; // 6
    bool operator>(const CL_Object& o) const override;  // 7
    bool operator>=(const CL_Object& o) const override; // 8
    bool operator!=(const CL_Object& o) const override; // 9
    short Compare(const CL_Object& o) const override;   // 10
    CL_Integer& operator=(const CL_Object& o) override; // 13
    CL_String AsString() const override;                // 14
    void FromStream(std::istream& s) override;          // 16
    long StorableSize() const override;                 // 17
    bool ReadFrom(CL_Stream& s) override;               // 18
    bool WriteTo(CL_Stream& s) const override;          // 19
    /// Takes v, cut to 32 bits.
    virtual CL_Integer& operator=(long v); // 20

    /// Takes i's value, as the assignment from a long does.
    CL_Integer& operator=(const CL_Integer& i);
    /// Two integers compare by value (an exact match, so `a == b` needs no conversion).
    bool operator==(const CL_Integer& i) const { return value == i.value; }
    /// Different values.
    bool operator!=(const CL_Integer& i) const { return value != i.value; }

    /// The value.
    long Value() const { return value; }

    /// Adds 1 (wrapping) and returns the new value.
    CL_Integer operator++();
    /// Adds 1 (wrapping) and returns the old value.
    CL_Integer operator++(int);
    /// Subtracts 1 (wrapping) and returns the new value.
    CL_Integer operator--();
    /// Subtracts 1 (wrapping) and returns the old value.
    CL_Integer operator--(int);

    /// The value in radix 2..16 (unsigned, upper-case digits); decimal with sign for radix 10
    /// or a zero value; empty for any other radix.
    CL_String InRadix(short radix) const;

private:
    // The object stream moves a whole integer record in one raw transfer.
    friend class CL_Stream;

    // Adds d with 32-bit wrap-around under the change protocol.
    void Step(int32_t d);

    int32_t value = 0;
};

#endif
