#ifndef KOVA_BASE_INTERVAL_H
#define KOVA_BASE_INTERVAL_H

// A pair of signed 32-bit numbers, a low and a high end, with clients: the selection model of
// the text entry fields and the range and model of a scroll bar. Not storable.

#include <cstdint>

#include "base/object.h"

/// A low and a high end with clients: selections and scroll bar ranges.
class CL_Interval : public CL_Object {
public:
    /// The interval -1 .. -1.
    CL_Interval();
    /// The interval low .. high, taken as given.
    CL_Interval(long low, long high);
    /// The same ends as i.
    CL_Interval(const CL_Interval& i);

    ~CL_Interval() override;                             // 0
    const char* ClassName() const override;              // 1
    CL_Object* Clone() const override;                   // 3
    bool operator==(const CL_Object& o) const override;  // 5
    CL_Interval& operator=(const CL_Object& o) override; // 13
    CL_String AsString() const override;                 // 14
    /// Takes o's ends.
    virtual CL_Interval& operator=(const CL_Interval& o); // 20
    /// Moves both ends up by d.
    virtual CL_Interval& operator+=(long d); // 21
    /// Moves both ends down by d.
    virtual CL_Interval& operator-=(long d); // 22

    /// The low end.
    long Low() const { return low; }
    /// The high end.
    long High() const { return high; }

    /// Both ends moved up by d.
    CL_Interval operator+(long d) const;
    /// Both ends moved down by d.
    CL_Interval operator-(long d) const;
    /// Sets the low end, held no higher than the high end.
    void SetLow(long v);
    /// Sets the high end, held no lower than the low end.
    void SetHigh(long v);

private:
    int32_t low = -1;
    int32_t high = -1;
};

#endif
