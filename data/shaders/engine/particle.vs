// A particle's corner: the four vertices of a quad share the particle's centre and carry their
// corner (half-extents signed, in the quad's own plane), the spin in radians and the cutout.
// The corner, turned by the spin, opens along the camera's x and y axes, so that the quad
// faces the camera; the centre is placed by the object's matrix (the identity for particles
// simulated in world space).
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = EKR_LOCATION_COLOR0) in vec4 aColour;
layout(location = EKR_LOCATION_TEXCOORD0) in vec4 aCorner;
layout(location = 0) out vec4 vColour;
layout(location = 1) out vec4 vUv;
void main()
{
    const float c = cos(aCorner.z);
    const float s = sin(aCorner.z);
    const vec2 corner = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
    const vec3 right = gViewToWorld * vec4(1.0, 0.0, 0.0, 0.0);
    const vec3 up = gViewToWorld * vec4(0.0, 1.0, 0.0, 0.0);
    const vec3 world = gModelPosToWorld * vec4(aPosition, 1.0) + right * corner.x + up * corner.y;
    gl_Position = gWorldToProjection * vec4(world, 1.0);
    vColour = aColour;
    vUv = aCorner;
}
