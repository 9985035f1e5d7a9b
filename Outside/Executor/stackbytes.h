// Values in the executor's byte blocks (its stack and static data): read and written at any alignment.
#pragma once

#include <cstring>

namespace Quillomere
{

template <class T>
T Load(const unsigned char* p) noexcept
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <class T>
void Store(unsigned char* p, T value) noexcept
{
    std::memcpy(p, &value, sizeof(T));
}

} // namespace Quillomere
