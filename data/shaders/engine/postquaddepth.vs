// The full-screen quad of a post-effect pass that places the depth under each pixel in the scene:
// besides the quad, the parts of the view-space z and w and of the world-space y and w that do
// not depend on the depth, for the pixel's place in the viewport (its clip-space x and y).
// They are affine in that place, so the rasteriser's interpolation gives each pixel its own; the
// pixel shader adds the depth's part and divides. Four corners do the per-pixel matrix work of
// the passes that read gDepth. The values those passes read the same in every pixel (the
// depth's columns of the matrices, the fog's and the focus's parameters) go down as flat inputs:
// a software rasteriser reads a constant buffer in every pixel for far more than such an input.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) out vec4 vDepthRays;
layout(location = 1) flat out vec4 vDepthColumns;
layout(location = 2) flat out vec4 vFogParams;
layout(location = 3) flat out vec4 vVerticalFogParams;
layout(location = 4) flat out vec4 vFogColour;
layout(location = 5) flat out vec4 vVerticalFogColour;
layout(location = 6) flat out vec4 vTargetDepthValues;
layout(location = 7) flat out vec4 vSaturation;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, 1.0);
    const vec4 place = vec4(gl_Position.xy, 0.0, 1.0);
    const vec4 view = gProjectionToView * place;
    const vec4 world = gProjectionToWorld * place;
    vDepthRays = vec4(view.zw, world.yw);
    vDepthColumns = vec4(gProjectionToView[2].zw, gProjectionToWorld[2].yw);
    vFogParams = gFogParams;
    vVerticalFogParams = gVerticalFogParams;
    vFogColour = vec4(gFogColor, 0.0);
    vVerticalFogColour = vec4(gVerticalFogColor, 0.0);
    vTargetDepthValues = gTargetDepthValues;
    vSaturation = gSaturation;
}
