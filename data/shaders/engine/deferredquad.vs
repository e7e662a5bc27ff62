// The full-screen quad of the deferred light pass: the unit quad spread over the target, with
// its corner as the G-buffer coordinate.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec2 vUv;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, 1.0);
    vUv = aPosition.xy;
}
