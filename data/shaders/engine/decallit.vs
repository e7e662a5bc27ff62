// Places a decal vertex for the G-buffer: its world normal, its texture coordinates and its
// colour, which the G-buffer pass multiplies the diffuse map by as the colour pass does.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_NORMAL0) in vec3 aNormal;
layout(location = EKR_LOCATION_TEXCOORD0) in vec4 aUv;
layout(location = EKR_LOCATION_COLOR0) in vec4 aColour;
layout(location = 0) out vec4 vNormal;
layout(location = 1) out vec4 vUv;
layout(location = 2) out vec4 vColour;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = gWorldToProjection * vec4(world, 1.0);
    vNormal = vec4(normalize(gModelNormalToWorld * aNormal), 0.0);
    vUv = aUv;
    vColour = aColour;
}
