#pragma once

#include <string>
#include <vector>

// A named series of bar values; index 0 is the oldest bar.
//
// A series behaves like a fixed block of Capacity doubles that starts zero-filled: every
// index below Capacity can be read and written, and a read of a position never written gives
// 0.0, also beyond Count. Only the positions actually written are stored, so a short series
// costs little. Count is the number of values in use; lowering it keeps the stored values,
// and a later run may read them again.
class Tbian final
{
public:
    static constexpr int Capacity = 20000;

    Tbian(std::string name, int count);

    const std::string &Name() const { return m_name; }
    int Count() const { return m_count; }
    void SetCount(int count);

    // Value at index i; 0.0 when nothing was stored there or i lies outside the block.
    double Value(int i) const;
    // Writes index i; writes outside the block are ignored.
    void SetValue(int i, double v);
    // The first n values (n clamped to 0..Capacity) as one writable run, positions never
    // written holding 0.0. Growing the stored part changes no value that can be read.
    double *Span(int n);

    // Copies name, count and the first Count values of source.
    void Assign(const Tbian &source);
    // Copies count and the first Count values of source; the name stays.
    void AssignValues(const Tbian &source);
    // Count becomes n and the n values are copied in.
    void SetValues(const double *values, int n);
    // Index of x in Values[0..Count-1], which must be ascending, found by halving; -1 when
    // x is not there.
    int IndexOf(double x) const;

private:
    std::string m_name;
    int m_count = 0;
    std::vector<double> m_store;
};
