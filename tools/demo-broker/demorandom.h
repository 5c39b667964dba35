#pragma once

#include <QtGlobal>

#include <cmath>
#include <numbers>

// A small, fully deterministic random source (SplitMix64 with Box-Muller normals). The same
// seed gives the same sequence on every platform and standard library, so a generated price
// history never changes between runs of the same broker settings.
class DemoRandom final
{
public:
    explicit DemoRandom(quint64 Seed = 0) : m_state(Seed) {}

    quint64 NextU64()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double NextDouble() { return double(NextU64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform integer in [0, n) for n > 0.
    int NextInt(int n) { return n <= 0 ? 0 : int(NextU64() % quint64(n)); }
    // Standard normal.
    double NextNormal()
    {
        if (m_hasSpare) {
            m_hasSpare = false;
            return m_spare;
        }
        double u = NextDouble();
        while (u <= 0)
            u = NextDouble();
        const double v = NextDouble();
        const double r = std::sqrt(-2.0 * std::log(u));
        m_spare = r * std::sin(2 * std::numbers::pi * v);
        m_hasSpare = true;
        return r * std::cos(2 * std::numbers::pi * v);
    }

    // Mixes several numbers into one seed.
    static quint64 Mix(quint64 a, quint64 b, quint64 c = 0)
    {
        DemoRandom r(a ^ (b * 0x9E3779B97F4A7C15ULL) ^ (c * 0xC2B2AE3D27D4EB4FULL));
        r.NextU64();
        return r.NextU64();
    }
    // A stable number for a text (FNV-1a).
    static quint64 HashText(const char *data, qsizetype len)
    {
        quint64 h = 0xCBF29CE484222325ULL;
        for (qsizetype i = 0; i < len; ++i) {
            h ^= quint8(data[i]);
            h *= 0x100000001B3ULL;
        }
        return h;
    }

private:
    quint64 m_state;
    double m_spare = 0;
    bool m_hasSpare = false;
};
