// Ambient occlusion: the four compute passes, each along one direction of the viewport
// (gRgbaTint0.xy: (1, 0) along the rows, (0, 1) down the columns; one thread per pixel of the
// occlusion targets, groups of 320 along the line), the first two measuring the occlusion and
// the last two (gRgbaTint0.w = 1) blurring the visibility. The occlusion targets may be smaller
// than the depth (the screen keeps them at half its size): a pixel's depth is the depth texel
// under its centre.
//
// Occlusion: for the pixel's view position P (gDepth through the scene camera's
// projection-to-view matrix) and each side, the steepest rise towards the eye (the sine of its
// angle) of the 8 next pixels' positions Q within the radius (|Q - P|^2 below
// gAmbientOcclusionValues.y), less the surface's own rise that way (the smaller of the two next
// pixels' rises, the one behind turned round) and the bias (gAmbientOcclusionValues.x), weighted
// by 1 - |Q - P|^2 / radius^2; the line's measure is the mean of the two sides. The first pass
// writes it; the second (gRgbaTint0.z = 1) writes the visibility 1 - strength
// (gAmbientOcclusionValues.z) x the mean of the first pass's measure (gSource0.x) and its own,
// clamped to 0..1. Both write P's view depth beside it.
//
// Blur: a Gaussian of sigma s over the visibility (gSource0.x), where
// gAmbientOcclusionBlurParams.x = log2(e) / (2 s^2), out to 3 s each side in at most 8 taps
// (every pixel while 3 s is 8 or less, else every n-th, n = ceil(3 s / 8); clamped at the
// viewport's edges), each also weighted by
// exp2(-(dz / gAmbientOcclusionBlurParams.y)^2) for its view depth's difference dz (gSource0.y)
// from the pixel's, so that edges stay sharp; the weights are normalised. Writes the result with
// the pixel's depth.
layout(local_size_x = 320) in;
layout(binding = EKR_UAV0, rg16f) uniform writeonly image2D oOcclusion;

vec3 fViewPosition(ivec2 p)
{
    const vec2 uv = (vec2(p) + 0.5) * gRenderTargetDims.zw;
    const vec2 local = (uv - gViewportTLBR.yx) / max(gViewportTLBR.wz - gViewportTLBR.yx, vec2(0.000001));
    const ivec2 depthSize = textureSize(gDepth, 0);
    const ivec2 texel = min(ivec2(uv * vec2(depthSize)), depthSize - 1);
    const vec4 view =
        gProjectionToView * vec4(local.x * 2.0 - 1.0, 1.0 - local.y * 2.0, texelFetch(gDepth, texel, 0).r, 1.0);
    return view.xyz / view.w;
}

// The sine of the angle by which the point q rises towards the eye above the pixel's position.
float fRise(ivec2 q, vec3 position, vec3 toEye)
{
    const vec3 d = fViewPosition(q) - position;
    return dot(d, toEye) * inversesqrt(max(dot(d, d), 0.0000001));
}

bool fInside(ivec2 q, ivec2 lo, ivec2 hi)
{
    return all(greaterThanEqual(q, lo)) && all(lessThan(q, hi));
}

float fSide(ivec2 p, ivec2 step, vec3 position, ivec2 lo, ivec2 hi)
{
    const vec3 toEye = normalize(-position);
    // The surface's own rise that way: of the two next pixels, the one with the smaller (a step
    // on one side is not the surface).
    const bool hasAhead = fInside(p + step, lo, hi);
    const float ahead = hasAhead ? fRise(p + step, position, toEye) : 0.0;
    const float behind = fInside(p - step, lo, hi) ? -fRise(p - step, position, toEye) : ahead;
    const float tangent = !hasAhead || abs(behind) < abs(ahead) ? behind : ahead;
    float occlusion = 0.0;
    for (int k = 1; k <= 8 && fInside(p + step * k, lo, hi); ++k)
    {
        const vec3 d = fViewPosition(p + step * k) - position;
        const float d2 = dot(d, d);
        if (d2 > 0.0 && d2 < gAmbientOcclusionValues.y)
        {
            const float rise = dot(d, toEye) * inversesqrt(d2);
            occlusion = max(occlusion, clamp(rise - tangent - gAmbientOcclusionValues.x, 0.0, 1.0) *
                                           (1.0 - d2 / gAmbientOcclusionValues.y));
        }
    }
    return occlusion;
}

vec4 fOcclusion(ivec2 p, ivec2 step, ivec2 lo, ivec2 hi)
{
    const vec3 position = fViewPosition(p);
    const float line = 0.5 * (fSide(p, -step, position, lo, hi) + fSide(p, step, position, lo, hi));
    const float result = gRgbaTint0.z > 0.5
                             ? clamp(1.0 - gAmbientOcclusionValues.z * 0.5 * (texelFetch(gSource0, p, 0).x + line),
                                     0.0, 1.0)
                             : line;
    return vec4(result, position.z, 0.0, 0.0);
}

vec4 fBlur(ivec2 p, ivec2 step, ivec2 lo, ivec2 hi)
{
    const vec4 blur = gAmbientOcclusionBlurParams;
    const float sigma = sqrt(0.72134752 / max(blur.x, 0.00000001));
    const int span = min(int(ceil(3.0 * sigma)), 4096);
    const int stride = max((span + 7) / 8, 1);
    const int taps = span / stride;
    const vec2 centre = texelFetch(gSource0, p, 0).xy;
    float sum = 0.0;
    float total = 0.0;
    for (int t = -taps; t <= taps; ++t)
    {
        const int i = t * stride;
        const vec2 v = texelFetch(gSource0, clamp(p + step * i, lo, hi - 1), 0).xy;
        const float dz = v.y - centre.y;
        const float depth = blur.y > 0.0 ? exp2(-(dz / blur.y) * (dz / blur.y)) : (dz == 0.0 ? 1.0 : 0.0);
        const float w = exp2(-float(i * i) * blur.x) * depth;
        sum += v.x * w;
        total += w;
    }
    return vec4(sum / max(total, 0.00000001), centre.y, 0.0, 0.0);
}

void main()
{
    const ivec2 lo = ivec2(floor(gViewportTLBR.yx * gRenderTargetDims.xy + 0.5));
    const ivec2 hi = ivec2(floor(gViewportTLBR.wz * gRenderTargetDims.xy + 0.5));
    const ivec2 step = ivec2(gRgbaTint0.xy + 0.5);
    const ivec2 p = lo + step * int(gl_WorkGroupID.x * 320u + gl_LocalInvocationID.x) +
                    step.yx * int(gl_WorkGroupID.y);
    if (fInside(p, lo, hi))
    {
        imageStore(oOcclusion, p, gRgbaTint0.w > 0.5 ? fBlur(p, step, lo, hi) : fOcclusion(p, step, lo, hi));
    }
}
