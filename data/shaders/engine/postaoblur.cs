// Ambient-occlusion blur along one direction of the viewport (gRgbaTint0.xy: (1, 0) along the
// rows, (0, 1) down the columns; one thread per pixel, groups of 320 along the line): a Gaussian
// of sigma s over the visibility (gSource0.x), where gAmbientOcclusionBlurParams.x =
// log2(e) / (2 s^2), with taps out to 3 s (at most 64 each side, clamped at the viewport's
// edges), each also weighted by exp2(-(dz / gAmbientOcclusionBlurParams.y)^2) for its view
// depth's difference dz (gSource0.y) from the pixel's, so that edges stay sharp; the weights are
// normalised. Writes the result with the pixel's depth.
layout(local_size_x = 320) in;
layout(binding = EKR_UAV0, rg16f) uniform writeonly image2D oOcclusion;

void main()
{
    const ivec2 lo = ivec2(floor(gViewportTLBR.yx * gRenderTargetDims.xy + 0.5));
    const ivec2 hi = ivec2(floor(gViewportTLBR.wz * gRenderTargetDims.xy + 0.5));
    const ivec2 step = ivec2(gRgbaTint0.xy + 0.5);
    const ivec2 p = lo + step * int(gl_WorkGroupID.x * 320u + gl_LocalInvocationID.x) +
                    step.yx * int(gl_WorkGroupID.y);
    if (any(greaterThanEqual(p, hi)))
    {
        return;
    }
    const vec4 blur = gAmbientOcclusionBlurParams;
    const float sigma = sqrt(0.72134752 / max(blur.x, 0.00000001));
    const int taps = min(int(ceil(3.0 * sigma)), 64);
    const vec2 centre = texelFetch(gSource0, p, 0).xy;
    float sum = 0.0;
    float total = 0.0;
    for (int i = -taps; i <= taps; ++i)
    {
        const vec2 v = texelFetch(gSource0, clamp(p + step * i, lo, hi - 1), 0).xy;
        const float dz = v.y - centre.y;
        const float depth = blur.y > 0.0 ? exp2(-(dz / blur.y) * (dz / blur.y)) : (dz == 0.0 ? 1.0 : 0.0);
        const float w = exp2(-float(i * i) * blur.x) * depth;
        sum += v.x * w;
        total += w;
    }
    imageStore(oOcclusion, p, vec4(sum / max(total, 0.00000001), centre.y, 0.0, 0.0));
}
