// depth.vs for instanced draws: each instance's world matrix comes as three rows on the
// instance stream.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_OBJTOWORLD1) in vec4 aWorldRow0;
layout(location = EKR_LOCATION_OBJTOWORLD2) in vec4 aWorldRow1;
layout(location = EKR_LOCATION_OBJTOWORLD3) in vec4 aWorldRow2;
void main()
{
    const vec4 p = vec4(aPosition, 1.0);
    const vec3 world = vec3(dot(aWorldRow0, p), dot(aWorldRow1, p), dot(aWorldRow2, p));
    gl_Position = gWorldToProjection * vec4(world, 1.0);
}
