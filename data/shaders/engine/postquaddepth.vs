// The full-screen quad of a post-effect pass that places the depth under each pixel in the scene:
// besides the quad, the parts of the view-space z and w and of the world-space y and w that do
// not depend on the depth, for the pixel's place in the viewport (its clip-space x and y).
// They are affine in that place, so the rasteriser's interpolation gives each pixel its own; the
// pixel shader adds the depth's column (the matrices' third) and divides. Four corners do the
// per-pixel matrix work of the passes that read gDepth.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec4 vDepthRays;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, 1.0);
    const vec4 place = vec4(gl_Position.xy, 0.0, 1.0);
    const vec4 view = gProjectionToView * place;
    const vec4 world = gProjectionToWorld * place;
    vDepthRays = vec4(view.zw, world.yw);
}
