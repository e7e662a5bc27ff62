#pragma once

// The standard containers over the library allocator.

#include "avuservices/memory/containerAllocator.hpp"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace avuservices
{

using NarrowString = std::basic_string<char, std::char_traits<char>, ContainerAllocator<char>>;
using WideString = std::basic_string<char16_t, std::char_traits<char16_t>, ContainerAllocator<char16_t>>;
using OutputStringStream = std::basic_ostringstream<char, std::char_traits<char>, ContainerAllocator<char>>;

template <class T>
using Vector = std::vector<T, ContainerAllocator<T>>;
template <class T>
using List = std::list<T, ContainerAllocator<T>>;
template <class T>
using Deque = std::deque<T, ContainerAllocator<T>>;
template <class K, class V, class Less = std::less<K>>
using Map = std::map<K, V, Less, ContainerAllocator<std::pair<const K, V>>>;
template <class K, class Less = std::less<K>>
using Set = std::set<K, Less, ContainerAllocator<K>>;

} // namespace avuservices
