// A point light's volume: the unit sphere placed (scaled to the light's reach) by the object
// matrix and projected by the view.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = gWorldToProjection * vec4(world, 1.0);
}
