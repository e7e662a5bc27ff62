// The full-screen quad of the tone map, with the tone map's and the bloom's parameters as flat
// inputs: a software rasteriser reads a constant buffer in every pixel for far more than an
// input the vertex stage gives the whole quad.
layout(location = EKR_LOCATION_POSITION0) in vec3 aPosition;
layout(location = 0) flat out vec4 vToneMapParams;
layout(location = 1) flat out vec4 vHdrParams;
void main()
{
    gl_Position = vec4(aPosition.xy * 2.0 - 1.0, 0.0, 1.0);
    vToneMapParams = gToneMapParams;
    vHdrParams = gHDRParams;
}
