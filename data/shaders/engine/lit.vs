// Places a vertex and turns its normal into world space.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_NORMAL0) in vec3 aNormal;
layout(location = EKR_LOCATION_TEXCOORD0) in vec4 aUv;
layout(location = 0) out vec4 vNormal;
layout(location = 1) out vec4 vUv;
void main()
{
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0);
    gl_Position = gWorldToProjection * vec4(world, 1.0);
    vNormal = vec4(normalize(gModelNormalToWorld * aNormal), 0.0);
    vUv = aUv;
}
