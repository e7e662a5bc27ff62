// The full-screen quad of the deferred light pass: the unit quad spread over the viewport (the
// pixel shaders find their G-buffer texel from the pixel's position in the target, and its place
// in the view's projection from vViewportPosition), on the far plane: a depth test of greater
// against the scene's depth keeps the pixels that have geometry.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec2 vViewportPosition;
void main()
{
    vViewportPosition = aPosition.xy * 2.0 - 1.0;
    gl_Position = vec4(vViewportPosition, 1.0, 1.0);
}
