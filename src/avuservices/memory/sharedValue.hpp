#pragma once

// Helpers over counted holders of values and over lists of counted objects.

#include "avuservices/memory/smartPointer.hpp"

namespace avuservices
{

// Null-aware equality of two holders: two nulls are equal, a null and a holder are not, otherwise
// the held values decide (also for one holder compared with itself).
template <class Holder>
bool areSharedValuesEqual(const Holder* left, const Holder* right)
{
    if (!left || !right)
        return left == right;
    return left->getValue() == right->getValue();
}

// Calls `member` on every element of `list` in order with one shared argument. The argument is
// held for the whole call-out and released afterwards (also for an empty list).
template <class List, class Element, class Argument>
void callEach(const List& list, void (Element::*member)(const SmartPointer<Argument>&),
              SmartPointer<Argument> argument)
{
    for (Element* element : list)
        (element->*member)(argument);
    argument.release();
}

} // namespace avuservices
