// A particle list's values in order, for comparing and indexing in tests.
#pragma once

#include <vector>

#include "particles/ptl_list.h"

template <class T>
std::vector<T*> PtlValues(const PtlList& list) {
    std::vector<T*> values;
    for (T* value : ptl_ListValues<T>(&list)) values.push_back(value);
    return values;
}
