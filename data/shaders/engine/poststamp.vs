// A stamp of a ground-cover stamp map: the unit quad placed by the stamp's transform and the
// map's projection (both in gWorldToProjection), its corner coordinates as texture coordinates.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec2 vUv;
void main()
{
    gl_Position = gWorldToProjection * vec4(aPosition, 1.0);
    vUv = aPosition.xy;
}
