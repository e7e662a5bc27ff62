// The full-screen quad of the deferred light pass: the unit quad spread over the viewport (the
// pixel shaders find their G-buffer texel from the pixel's position), on the far plane: a depth
// test of greater against the scene's depth keeps the pixels that have geometry.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 1.0, 1.0);
}
