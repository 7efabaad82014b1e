#pragma once
// Integers and doubles stored in a fixed byte order, loaded from and stored to bytes at any
// alignment, whatever the machine's own order: the one place the file formats (DBF tables and
// their index tags, price files, the factsheet's records and exchange list, workbook records and
// the workbook reader's answer) turn bytes into numbers and back.
//
// Each load reads exactly sizeof(T) bytes at p and each store writes exactly that many; the caller
// has checked that they are there. The copy through memcpy is one load or store where the machine's
// order is the one asked for, and a byte swap besides where it is not.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace endian {

namespace detail {

template <typename T> constexpr T Swapped(T value) {
    if constexpr (sizeof(T) == 1) {
        return value;
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
    } else {
        static_assert(sizeof(T) == 8, "integers of 1, 2, 4 or 8 bytes");
        return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
    }
}

template <typename T, std::endian order> T Load(const void* p) {
    static_assert(std::is_integral_v<T>, "an integer type; floats and doubles have their own loads");
    T value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native != order) value = Swapped(value);
    return value;
}

template <typename T, std::endian order> void Store(void* p, T value) {
    static_assert(std::is_integral_v<T>, "an integer type; floats and doubles have their own stores");
    if constexpr (std::endian::native != order) value = Swapped(value);
    std::memcpy(p, &value, sizeof value);
}

} // namespace detail

// The integer of type T at p, its least significant byte first.
template <typename T> T LoadLittle(const void* p) {
    return detail::Load<T, std::endian::little>(p);
}

// value at p, its least significant byte first.
template <typename T> void StoreLittle(void* p, T value) {
    detail::Store<T, std::endian::little>(p, value);
}

// The integer of type T at p, its most significant byte first (the keys of DBF index tags).
template <typename T> T LoadBig(const void* p) {
    return detail::Load<T, std::endian::big>(p);
}

template <typename T> void StoreBig(void* p, T value) {
    detail::Store<T, std::endian::big>(p, value);
}

// An IEEE 754 double at p, the least significant byte of its bits first (BIFF numbers, the
// workbook reader's answer).
inline double LoadLittleDouble(const void* p) {
    return std::bit_cast<double>(LoadLittle<uint64_t>(p));
}

inline void StoreLittleDouble(void* p, double value) {
    StoreLittle<uint64_t>(p, std::bit_cast<uint64_t>(value));
}

// An IEEE 754 single at p, the least significant byte of its bits first (the factsheet's float32
// fields).
inline float LoadLittleFloat(const void* p) {
    return std::bit_cast<float>(LoadLittle<uint32_t>(p));
}

inline void StoreLittleFloat(void* p, float value) {
    StoreLittle<uint32_t>(p, std::bit_cast<uint32_t>(value));
}

// The unsigned little-endian integer of `width` bytes (1 to 4) at p: a DBF header's or field's
// integer of the width its format gives.
inline uint32_t LoadLittleOfWidth(const void* p, int width) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    uint32_t value = 0;
    for (int i = width; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace endian
