// The full-screen quad of a post-effect pass: the unit quad spread over the viewport (the
// pixel shaders find their source texel from the pixel's position).
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, 1.0);
}
