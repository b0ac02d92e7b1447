// Non-negative fixed-point numbers of N 32-bit limbs: one limb of integer
// part and N - 1 limbs of fraction. The slow, exact path of the correctly
// rounded functions works with them; "unit" below is the last limb's
// weight, 2^(-32 (N - 1)). Plain integer arithmetic: the same bits on every
// machine.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace korvale::fixed_point {

template <int N>
struct Fixed {
    // Least significant first: limb[N - 1] is the integer part.
    std::array<std::uint32_t, N> limb{};
};

template <int N, std::size_t M>
Fixed<N> from_limbs(const std::uint32_t (&most_significant_first)[M]) {
    static_assert(N <= M);
    Fixed<N> result;
    for (int i = 0; i < N; ++i) result.limb[N - 1 - i] = most_significant_first[i];
    return result;
}

// value with its lowest bit placed at bit `bit` of the number (counted from
// the lowest bit of limb 0, so value * 2^(bit - 32 (N - 1))); bits that
// would fall below bit 0 are dropped.
template <int N>
Fixed<N> from_integer(std::uint64_t value, int bit) {
    Fixed<N> result;
    for (int i = 0; i < N; ++i) {
        const int offset = 32 * i - bit;  // limb i holds bits offset .. offset + 31 of value
        if (offset >= 64 || offset <= -32) continue;
        const std::uint64_t part = offset >= 0 ? value >> offset : value << -offset;
        result.limb[i] = static_cast<std::uint32_t>(part);
    }
    return result;
}

// A finite double 0 <= x < 2^32, exact when its last bit is not below one unit.
template <int N>
Fixed<N> from_double(double x) {
    if (x == 0.0) return {};
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return from_integer<N>(mantissa, exponent - 53 + 32 * (N - 1));
}

template <int N>
bool less(const Fixed<N>& a, const Fixed<N>& b) {
    for (int i = N - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    return false;
}

template <int N>
Fixed<N> add(const Fixed<N>& a, const Fixed<N>& b) {
    Fixed<N> sum;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t t = std::uint64_t{a.limb[i]} + b.limb[i] + carry;
        sum.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return sum;
}

// a - b for a >= b.
template <int N>
Fixed<N> subtract(const Fixed<N>& a, const Fixed<N>& b) {
    Fixed<N> difference;
    std::uint64_t borrow = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t t = std::uint64_t{a.limb[i]} - b.limb[i] - borrow;
        difference.limb[i] = static_cast<std::uint32_t>(t);
        borrow = (t >> 32) & 1;
    }
    return difference;
}

// a * b cut to whole units (less than one unit low), for a product below 2^32.
template <int N>
Fixed<N> multiply(const Fixed<N>& a, const Fixed<N>& b) {
    std::array<std::uint32_t, 2 * N> product{};
    for (int i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < N; ++j) {
            const std::uint64_t t = std::uint64_t{a.limb[i]} * b.limb[j] + product[i + j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[i + N] = static_cast<std::uint32_t>(carry);
    }
    Fixed<N> result;
    for (int i = 0; i < N; ++i) result.limb[i] = product[i + N - 1];
    return result;
}

// a * factor, for a product below 2^32.
template <int N>
Fixed<N> multiply(const Fixed<N>& a, std::uint32_t factor) {
    Fixed<N> result;
    std::uint64_t carry = 0;
    for (int i = 0; i < N; ++i) {
        const std::uint64_t t = std::uint64_t{a.limb[i]} * factor + carry;
        result.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return result;
}

// a / divisor cut to whole units (less than one unit low); divisor > 0.
template <int N>
Fixed<N> divide(const Fixed<N>& a, std::uint32_t divisor) {
    Fixed<N> quotient;
    std::uint64_t remainder = 0;
    for (int i = N - 1; i >= 0; --i) {
        const std::uint64_t t = (remainder << 32) | a.limb[i];
        quotient.limb[i] = static_cast<std::uint32_t>(t / divisor);
        remainder = t % divisor;
    }
    return quotient;
}

// numerator / denominator cut to whole units; denominator below 2^62 and the
// quotient below 2^32.
template <int N>
Fixed<N> quotient(std::uint64_t numerator, std::uint64_t denominator) {
    Fixed<N> result;
    result.limb[N - 1] = static_cast<std::uint32_t>(numerator / denominator);
    std::uint64_t remainder = numerator % denominator;
    for (int i = N - 2; i >= 0; --i) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 32; ++b) {
            remainder <<= 1;
            bits <<= 1;
            if (remainder >= denominator) {
                remainder -= denominator;
                bits |= 1;
            }
        }
        result.limb[i] = bits;
    }
    return result;
}

// a / 2^bits, cut to whole units.
template <int N>
Fixed<N> shift_right(const Fixed<N>& a, int bits) {
    Fixed<N> result;
    const int limbs = bits / 32;
    const int rest = bits % 32;
    for (int i = 0; i + limbs < N; ++i) {
        std::uint64_t t = a.limb[i + limbs];
        if (i + limbs + 1 < N) t |= std::uint64_t{a.limb[i + limbs + 1]} << 32;
        result.limb[i] = static_cast<std::uint32_t>(t >> rest);
    }
    return result;
}

template <int N>
bool is_zero(const Fixed<N>& a) {
    for (std::uint32_t limb : a.limb)
        if (limb != 0) return false;
    return true;
}

// Bit `bit` alone.
template <int N>
Fixed<N> power_of_two(int bit) {
    Fixed<N> result;
    result.limb[bit / 32] = std::uint32_t{1} << (bit % 32);
    return result;
}

// The exact value of a as a double; a must fit in 53 bits from its first one.
template <int N>
double to_double(const Fixed<N>& a) {
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
        sum += std::ldexp(static_cast<double>(a.limb[i]), 32 * (i - (N - 1)));
    return sum;
}

// a rounded to the nearest double, and whether every value within `error`
// units of a rounds the same: decided is false when a midpoint between two
// doubles is within reach, or a is too small to tell.
struct Rounded {
    bool decided;
    double value;
};

template <int N>
Rounded round_to_double(const Fixed<N>& a, std::uint32_t error) {
    int top = -1;
    for (int i = N - 1; i >= 0 && top < 0; --i)
        if (a.limb[i] != 0) top = 32 * i + 31 - std::countl_zero(a.limb[i]);
    constexpr int kept_bits = 53;
    // One unit of error must stay far below the last kept bit.
    if (top < kept_bits + 40) return {false, to_double(a)};
    const int last_bit = top - (kept_bits - 1);
    Fixed<N> kept = a;
    for (int i = 0; i < last_bit / 32; ++i) kept.limb[i] = 0;
    kept.limb[last_bit / 32] &= ~((std::uint32_t{1} << (last_bit % 32)) - 1);
    const Fixed<N> rest = subtract(a, kept);
    const Fixed<N> half = power_of_two<N>(last_bit - 1);
    Fixed<N> error_units;
    error_units.limb[0] = error;
    const double down = to_double(kept);
    const double up = to_double(add(kept, power_of_two<N>(last_bit)));
    if (less(add(rest, error_units), half)) return {true, down};
    if (less(add(half, error_units), rest)) return {true, up};
    return {false, less(rest, half) ? down : up};
}

}  // namespace korvale::fixed_point
