#pragma once

// The math value templates by name, for headers that refer to them without using them.

namespace Ekr::Math
{
template <class t>
struct tVector1;
template <class t>
struct tVector2;
template <class t>
struct tVector3;
template <class t>
struct tVector4;
template <class t>
struct tQuaternion;
template <class t>
struct tPlane;
template <class t>
struct tSphere;
template <class t>
struct tAabb;
template <class t>
struct tObb;
template <class t>
struct tMatrix3;
template <class t>
struct tMatrix4;
template <class t>
struct tFrustum;
template <class t>
struct tPRSXform;
} // namespace Ekr::Math
