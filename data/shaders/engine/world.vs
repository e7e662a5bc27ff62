// Places a vertex with the object's world matrix and the view's projection, passing its
// colour and texture coordinates on.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_COLOR0) in vec4 aColour;
layout(location = EKR_LOCATION_TEXCOORD0) in vec4 aUv;
layout(location = 0) out vec4 vColour;
layout(location = 1) out vec4 vUv;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = gWorldToProjection * vec4(world, 1.0);
    vColour = aColour;
    vUv = aUv;
}
